// A library for the loading tests.
#ifdef _WIN32
#define MURVEK_TEST_EXPORT extern "C" __declspec(dllexport)
#else
#define MURVEK_TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

MURVEK_TEST_EXPORT int MurvekTestAnswer() { return 42; }
