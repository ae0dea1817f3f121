// The host's API-version query every module exports; the host refuses modules of another version.
#include "host_interface.h"

extern "C" __declspec(dllexport) int acrxGetApiVersion() { return CADHOST_API_VERSION; }
