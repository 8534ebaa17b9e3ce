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

// Raises a Failure that carries the caller's address.
[[noreturn]] void RaiseFailure(const std::string& message);
