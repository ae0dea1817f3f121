// Placeholder until the dialog lands.
#include "editor/assign_keys_dialog.h"

extern "C" void hookDefCommand() {}
