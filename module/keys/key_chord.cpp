// Placeholder.
#include "keys/key_chord.h"
