// Placeholder.
#include "keys/assignment_table.h"
