// Window mode's drawing area: what it paints, and the pick and selection-set requests made with
// the mouse there.
#pragma once

#include "host_control.h"

// The drawing window's messages the drawing area handles (painting, the mouse, Enter and Escape
// during a request); true when handled.
bool drawingAreaMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// From the menu: the next click in the drawing begins the request (kReqEntsel or kReqSSGet) in
// the active drawing; a second click, Enter or Escape ends it.
void armRequest(HostRequest request);
// Ends the request under way, if any (before its drawing stops being the active one).
void endRequest();
// What the status line says of the request: 0 when there is none.
const char* requestPrompt();
