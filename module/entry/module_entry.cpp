// Placeholder until the entry point lands.
#include "host_interface.h"
