// Conversions between UTF-16 and the 8-bit code pages, one pair of system calls for each direction.
#include "registry_text.h"

#include <windows.h>

namespace {

std::string narrowText(const std::wstring& text, UINT codePage)
{
    if (text.empty())
        return std::string();
    int n = WideCharToMultiByte(codePage, 0, text.data(), (int)text.size(), 0, 0, 0, 0);
    std::string out(n, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), (int)text.size(), &out[0], n, 0, 0);
    return out;
}

std::wstring wideText(const char* bytes, size_t size, UINT codePage)
{
    if (!size)
        return std::wstring();
    int n = MultiByteToWideChar(codePage, 0, bytes, (int)size, 0, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(codePage, 0, bytes, (int)size, &out[0], n);
    return out;
}

}  // namespace

std::string utf8FromWide(const std::wstring& text) { return narrowText(text, CP_UTF8); }

std::wstring wideFromUtf8(const std::string& text) { return wideText(text.data(), text.size(), CP_UTF8); }

std::string ansiFromWide(const std::wstring& text) { return narrowText(text, CP_ACP); }

std::wstring wideFromAnsi(const char* bytes, size_t size) { return wideText(bytes, size, CP_ACP); }

std::wstring wideFromAnsi(const std::string& text) { return wideText(text.data(), text.size(), CP_ACP); }

std::wstring wideFromOem(const std::string& text) { return wideText(text.data(), text.size(), CP_OEMCP); }
