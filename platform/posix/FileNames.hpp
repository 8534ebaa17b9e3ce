// Names between the product and the file system: inside the product every
// name is text of the OEM code page in use; the file system names things in
// UTF-8. Only characters that go both ways unchanged pass, so a name never
// reaches the disk as a look-alike or as '?'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sys::detail {

// A product name or path (the OEM code page of this moment) as the file
// system writes it; nullopt when a byte has no character that converts back
// to it (a byte the page leaves undefined).
std::optional<std::string> FileSystemName(std::string_view productName);

// A file system name or path as product text; nullopt when it is no UTF-8
// or holds a character the OEM code page lacks.
std::optional<std::string> ProductName(std::string_view fileSystemName);

// The same name for a message only: what the code page lacks (and bytes of
// no UTF-8) shown as '?'.
std::string ProductNameShown(std::string_view fileSystemName);

// Whether two product names are alike ignoring the letter case of the OEM
// code page (national letters included).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace sys::detail
