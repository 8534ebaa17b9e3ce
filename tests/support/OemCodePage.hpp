// A test's own OEM code page (POSIX: a host may choose it), the page in
// use before put back when the test ends.
#pragma once

#include "platform/System.hpp"

class OemCodePage {
 public:
  explicit OemCodePage(unsigned page) : before_(sys::GetOEMCP()) { taken_ = sys::UseOemCodePage(page); }
  ~OemCodePage() { sys::UseOemCodePage(before_); }
  OemCodePage(const OemCodePage&) = delete;
  OemCodePage& operator=(const OemCodePage&) = delete;

  // Whether the page is in use (Windows takes only its own).
  bool Taken() const { return taken_; }

 private:
  unsigned before_;
  bool taken_ = false;
};
