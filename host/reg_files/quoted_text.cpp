// Quoting of text in transcripts (what "reg list" and "dialog show" print) and in error lines.
#include "quoted_text.h"

#include <cstdio>

namespace {

// What an error line shows of a long text.
const size_t kShownBytes = 64;

void appendHex(std::string& out, unsigned char c)
{
    char hex[8];
    snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
}

// Appends c escaped when it is a control byte; false when it is not one.
bool appendControl(std::string& out, unsigned char c)
{
    switch (c) {
    case '\t': out += "\\t"; return true;
    case '\n': out += "\\n"; return true;
    case '\r': out += "\\r"; return true;
    }
    if (c >= 0x20 && c != 0x7F)
        return false;
    appendHex(out, c);
    return true;
}

std::string shownWith(const std::string& text, const char* quote)
{
    if (text.size() <= kShownBytes)
        return quote + text + quote;
    return quote + text.substr(0, kShownBytes) + "..." + quote + " (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x80) {
            appendHex(out, c);
        } else if (!appendControl(out, c)) {
            out += (char)c;
        }
    }
    return out + "\"";
}

std::string escapedControls(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
        if (!appendControl(out, c))
            out += (char)c;
    return out;
}

std::string shownText(const std::string& text) { return shownWith(text, ""); }

std::string shownQuoted(const std::string& text) { return shownWith(text, "\""); }
