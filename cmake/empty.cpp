// The suites bring all the tests; the program needs one source of its own.
