// Writing a registry key and everything under it to a registration (.reg) file, as regedit exports it.
#pragma once

#include <windows.h>

#include <string>

// Writes KEY and everything under it to the file at path (UTF-8), as regedit's export writes it; on a
// failure gives false with a one-line message (no program prefix) in error.
bool exportRegistryFile(const char* path, const char* key, std::string& error);

// The text of the file for a key already open, shown in it as shownPath: the file's bytes
// (UTF-16LE with a byte-order mark) in out. On a failure, such as the key deleted while it is
// read, gives false with a one-line message in error and out is to be thrown away.
bool exportRegistryText(HKEY key, const std::wstring& shownPath, std::string& out, std::string& error);
