// Text as a session script writes it: in double quotes, with C escapes.
#pragma once

#include <string>

// Quotes, backslashes, tab, newline and carriage return escaped by name; other control and
// non-ASCII bytes as \xNN.
std::string quoted(const std::string& text);
// The same escapes for control bytes only (tab, newline and carriage return by name, others as
// \xNN); everything else stays as it is. For error lines, which name what a script held.
std::string escapedControls(const std::string& text);
// A text as an error line names it: whole when short; a long one by its first bytes, "..." and
// its length in bytes, so that a token of a megabyte still gives a line one can read.
std::string shownText(const std::string& text);
// The same in double quotes: "abc", or "abc..." (1048576 bytes).
std::string shownQuoted(const std::string& text);
