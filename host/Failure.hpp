// The plug-in's own failures: a message for the user and the code address
// that raised it, which the failure report shows.
#pragma once

#include <stdexcept>
#include <string>

class Failure : public std::runtime_error {
 public:
  Failure(const std::string& message, const void* address) : std::runtime_error(message), address_(address) {}
  const void* Address() const { return address_; }

 private:
  const void* address_;
};

// A fault the product foresees (a file that is missing, damaged, no regular
// file or cannot be written): its text names the file and the reason, and
// the user sees it as a plain message, not as a failure report.
class ExpectedFault : public Failure {
 public:
  using Failure::Failure;
};

// Raises a Failure that carries the caller's address.
[[noreturn]] void RaiseFailure(const std::string& message);
// Raises an ExpectedFault.
[[noreturn]] void RaiseExpectedFault(const std::string& message);
