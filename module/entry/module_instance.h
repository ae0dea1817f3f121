// The module's own instance, recorded when the file attaches to the host's process.
#pragma once

#include <windows.h>

extern "C" {
extern HINSTANCE moduleInstance;
}
