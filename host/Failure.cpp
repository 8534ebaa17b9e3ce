#include "host/Failure.hpp"

// Kept out of line so that the return address is the raising caller's.
__attribute__((noinline)) void RaiseFailure(const std::string& message) {
  throw Failure(message, __builtin_return_address(0));
}

__attribute__((noinline)) void RaiseExpectedFault(const std::string& message) {
  throw ExpectedFault(message, __builtin_return_address(0));
}
