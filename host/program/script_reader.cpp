// Reads session scripts within their limits and splits each line into tokens.
#include "script_reader.h"

#include "quoted_text.h"
#include "registry_text.h"
#include "script_verbs.h"
#include "system_text.h"

#include <windows.h>

#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace {

// What a script may hold, checked as it is read, so that no script makes the host run out of
// memory. A line has room for any action on a value of 1 MiB (the registry's standard limit)
// written out whole, four characters a byte as \xNN, with the longest path and value name.
const size_t kMaxScriptBytes = 64 << 20;
const size_t kMaxLineBytes = 8 << 20;
const size_t kMaxScriptTokens = 1 << 20;

// The escapes a quoted token may hold besides \xNN.
const struct {
    char name, value;
} kEscapes[] = {{'"', '"'}, {'\\', '\\'}, {'t', '\t'}, {'n', '\n'}, {'r', '\r'}};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int hexValue(char h) { return isdigit((unsigned char)h) ? h - '0' : tolower((unsigned char)h) - 'a' + 10; }

// A line being split: the text and where the next character is.
struct LineCursor {
    const std::string& text;
    size_t at;

    bool atEnd() const { return at >= text.size(); }
    // The next character, or a line break past the end.
    char peek() const { return atEnd() ? '\n' : text[at]; }
    char next() { return text[at++]; }
    bool atBlank() const { return !atEnd() && isBlank(text[at]); }
};

// \xNN: one or two hex digits.
bool readHexEscape(LineCursor& line, std::string& token, std::string& error)
{
    int digits = 0, value = 0;
    for (; digits < 2 && isxdigit((unsigned char)line.peek()); ++digits)
        value = value * 16 + hexValue(line.next());
    if (digits == 0) {
        error = "\\x needs hex digits";
        return false;
    }
    token += (char)value;
    return true;
}

// What follows a backslash in quoted text.
bool readEscape(LineCursor& line, std::string& token, std::string& error)
{
    if (line.atEnd()) {
        error = "unterminated quoted text";
        return false;
    }
    char name = line.next();
    if (name == 'x')
        return readHexEscape(line, token, error);
    for (const auto& escape : kEscapes)
        if (escape.name == name) {
            token += escape.value;
            return true;
        }
    error = std::string("unknown escape \\") + name;
    return false;
}

// A token in double quotes, the cursor on its opening quote; it ends the line or a blank follows.
bool readQuoted(LineCursor& line, std::string& token, std::string& error)
{
    line.next();
    for (;;) {
        if (line.atEnd()) {
            error = "unterminated quoted text";
            return false;
        }
        char c = line.next();
        if (c == '"')
            break;
        if (c != '\\')
            token += c;
        else if (!readEscape(line, token, error))
            return false;
    }
    if (!line.atEnd() && !line.atBlank()) {
        error = "text after a closing quote";
        return false;
    }
    return true;
}

// A token without quotes: up to the next blank, quotes and all.
void readBare(LineCursor& line, std::string& token)
{
    while (!line.atEnd() && !line.atBlank())
        token += line.next();
}

// Splits one line into at most maxTokens tokens; a '#' where a token would start ends the line.
bool tokenize(const std::string& text, size_t maxTokens, ScriptTokens& tokens, std::string& error)
{
    LineCursor line{text, 0};
    for (;;) {
        while (line.atBlank())
            line.next();
        if (line.atEnd() || line.peek() == '#')
            return true;
        if (tokens.size() == maxTokens) {
            error = "more than " + std::to_string(kMaxScriptTokens) + " tokens in the script";
            return false;
        }
        std::string token;
        bool quoted = line.peek() == '"';
        if (!quoted)
            readBare(line, token);
        else if (!readQuoted(line, token, error))
            return false;
        tokens.push_back(token);
        tokens.quoted.push_back(quoted);
    }
}

}  // namespace

std::string scriptErrorLine(const std::string& name, int line, const std::string& message)
{
    return escapedControls(name + ":" + std::to_string(line) + ": " + message);
}

bool ScriptReader::read(std::vector<ScriptAction>& actions, std::string& error)
{
    actions_ = &actions;
    FILE* stream = name_ == "-" ? stdin : _wfopen(wideFromUtf8(name_).c_str(), L"rb");
    if (!stream) {
        unreadable_ = true;
        error = cannotRead();
        return false;
    }
    // The bytes as they are: a text-mode stream would end at a Ctrl+Z byte.
    if (stream == stdin)
        _setmode(_fileno(stdin), _O_BINARY);
    bool read = readStream(stream, error);
    if (stream != stdin)
        fclose(stream);
    return read;
}

// To the stream's end, within the script's size; a last line without a line break counts too.
bool ScriptReader::readStream(FILE* stream, std::string& error)
{
    static char chunk[1 << 16];
    for (;;) {
        size_t count = fread(chunk, 1, sizeof chunk, stream);
        if (count == 0)
            break;
        size_t room = kMaxScriptBytes - bytes_;
        if (!takeBytes(chunk, count < room ? count : room, error))
            return false;
        if (count > room) {
            error = scriptErrorLine(name_, lineNumber_ + 1,
                                    "the script is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB (" +
                                        std::to_string(kMaxScriptBytes) + " bytes)");
            return false;
        }
    }
    if (ferror(stream)) {
        unreadable_ = true;
        error = cannotRead();
        return false;
    }
    return line_.empty() || addLine(error);
}

// Bytes read: each line break adds the line before it.
bool ScriptReader::takeBytes(const char* bytes, size_t count, std::string& error)
{
    bytes_ += count;
    for (const char* end = bytes + count; bytes < end;) {
        const char* lineBreak = (const char*)memchr(bytes, '\n', end - bytes);
        const char* lineEnd = lineBreak ? lineBreak : end;
        if (line_.size() + (lineEnd - bytes) > kMaxLineBytes) {
            error = scriptErrorLine(name_, lineNumber_ + 1,
                                    "a line longer than " + std::to_string(kMaxLineBytes >> 20) + " MiB (" +
                                        std::to_string(kMaxLineBytes) + " bytes)");
            return false;
        }
        line_.append(bytes, lineEnd);
        bytes = lineEnd;
        if (lineBreak) {
            if (!addLine(error))
                return false;
            line_.clear();
            ++bytes;
        }
    }
    return true;
}

bool ScriptReader::addLine(std::string& error)
{
    ++lineNumber_;
    ScriptAction action{lineNumber_, {}, 0};
    std::string message;
    if (!tokenize(line_, kMaxScriptTokens - tokens_, action.tokens, message) ||
        (!action.tokens.empty() && !checkScriptAction(action.tokens, &action.verb, message))) {
        error = scriptErrorLine(name_, lineNumber_, message);
        return false;
    }
    tokens_ += action.tokens.size();
    if (!action.tokens.empty())
        actions_->push_back(std::move(action));
    return true;
}

std::string ScriptReader::cannotRead() const
{
    return escapedControls(name_.c_str()) + ": cannot be read (" + systemText(GetLastError()) + ")";
}
