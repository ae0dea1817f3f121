// Switches SNAPMODE (and ORTHOMODE for selection sets) off while the host asks for objects.
#pragma once

extern "C" {
void addSnapCommand();
// REMOVESNAP, and a drawing's unload: its open requests give their values back first.
void removeSnapCommand();
// At the module's unload: what is kept of every drawing goes.
void forgetSnapDrawings();
}
