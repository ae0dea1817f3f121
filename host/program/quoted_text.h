// Text as a session script writes it: in double quotes, with C escapes.
#pragma once

#include <string>

// Quotes, backslashes, tab, newline and carriage return escaped by name; other control and
// non-ASCII bytes as \xNN.
std::string quoted(const std::string& text);
