// The "Assign keys" dialog opened by HOOKDEF.
#pragma once

extern "C" {
void hookDefCommand();
}
