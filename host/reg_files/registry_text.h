// Conversions between the registry's UTF-16 text and the 8-bit text of files, messages and consoles.
#pragma once

#include <cstddef>
#include <string>

// UTF-8 is what messages show registry names in; a lone surrogate becomes U+FFFD.
std::string utf8FromWide(const std::wstring& text);
std::wstring wideFromUtf8(const std::string& text);
// The system's ANSI code page: REGEDIT4 files, the command line and the registry's 8-bit functions.
std::string ansiFromWide(const std::wstring& text);
std::wstring wideFromAnsi(const char* bytes, size_t size);
std::wstring wideFromAnsi(const std::string& text);
// The console's (OEM) code page, which regedit writes its messages in.
std::wstring wideFromOem(const std::string& text);
