// The system's text for a Windows error code, as the program's messages give a reason.
#pragma once

#include <string>

// "error 2: The system cannot find the file specified" (the text as FormatMessage gives it).
std::string systemText(unsigned long code);
