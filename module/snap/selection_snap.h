// Switches SNAPMODE (and ORTHOMODE for selection sets) off while the host asks for objects.
#pragma once

extern "C" {
void addSnapCommand();
void removeSnapCommand();
}
