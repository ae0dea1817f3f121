// Placeholder until the reactor lands.
#include "snap/selection_snap.h"

extern "C" void addSnapCommand() {}
extern "C" void removeSnapCommand() {}
