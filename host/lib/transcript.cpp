// The command-line transcript: where host lines and module text go, and whether its last line is open.
#include "contract_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

HostOutputFn output = 0;
bool lineOpen = false;  // the transcript's last text did not end its line
std::string openLine;  // the text of the line being written
std::string endedLine;  // the last line that was ended

void noteLines(const char* text)
{
    for (const char* c = text; *c; ++c) {
        if (*c != '\n') {
            openLine += *c;
            continue;
        }
        endedLine.swap(openLine);
        openLine.clear();
    }
}

void writeOutput(const char* text)
{
    if (*text)
        lineOpen = text[strlen(text) - 1] != '\n';
    noteLines(text);
    if (output) {
        output(text);
        return;
    }
    fputs(text, stdout);
    fflush(stdout);
}

void printVa(const char* format, va_list args)
{
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return;
    if ((size_t)n < sizeof small) {
        writeOutput(small);
        return;
    }
    std::string big(n + 1, '\0');
    vsnprintf(&big[0], big.size(), format, args);
    big.resize(n);
    writeOutput(big.c_str());
}

}  // namespace

void hostSetOutput(HostOutputFn fn) { output = fn; }

const char* hostLastLine() { return openLine.empty() ? endedLine.c_str() : openLine.c_str(); }

void hostEndOpenLine()
{
    if (lineOpen)
        writeOutput("\n");
}

void hostPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printVa(format, args);
    va_end(args);
}

extern "C" int acutPrintf(const char* format, ...)
{
    CONTRACT_CALL("acutPrintf");
    if (!format)
        return 0;
    va_list args;
    va_start(args, format);
    printVa(format, args);
    va_end(args);
    return RTNORM;
}
