// Reading session scripts: one action a line, split into tokens and checked before anything runs.
#pragma once

#include "script_verbs.h"

#include <cstdio>
#include <string>
#include <vector>

struct ScriptAction {
    int line;
    ScriptTokens tokens;
    const ScriptVerb* verb;
};

// An error line of a script: "FILE:LINE: message", with what it quotes of the script showing its
// control bytes escaped, never raw.
std::string scriptErrorLine(const std::string& name, int line, const std::string& message);

// Reads the script file name ("-": standard input) whole, checking each action as it comes. It
// reads within limits (64 MiB a script, 8 MiB a line, 1,048,576 tokens) and no further than the
// first fault.
class ScriptReader {
public:
    explicit ScriptReader(const std::string& name) : name_(name) {}

    // False at the first fault, with "FILE:LINE: message", or with "FILE: cannot be read (the
    // system's reason)" when the file could not be read (then unreadable() is true).
    bool read(std::vector<ScriptAction>& actions, std::string& error);
    bool unreadable() const { return unreadable_; }

private:
    bool readStream(FILE* stream, std::string& error);
    bool takeBytes(const char* bytes, size_t count, std::string& error);
    bool addLine(std::string& error);
    std::string cannotRead() const;

    const std::string name_;
    std::vector<ScriptAction>* actions_ = 0;
    std::string line_;  // the line being read, up to its line break
    int lineNumber_ = 0;  // of the last line added
    size_t bytes_ = 0;
    size_t tokens_ = 0;
    bool unreadable_ = false;
};
