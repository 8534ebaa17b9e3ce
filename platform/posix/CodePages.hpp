// What the POSIX layer's code pages are made of: for the host stand-in's
// checks of MURVEK_OEMCP / MURVEK_ACP before a run, and for the layer's
// own conversions.
#pragma once

namespace sys::detail {

// Whether the layer can use this code page as the OEM or ANSI one: a
// single-byte page that iconv knows.
bool IsSupportedCodePage(unsigned codePage);

// False for the multi-byte pages (UTF-8 and the East Asian ones).
bool IsSingleByteCodePage(unsigned codePage);

}  // namespace sys::detail
