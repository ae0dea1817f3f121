// The session script's "dialog ..." actions: drive an open modal dialog with real input and messages.
#pragma once

#include <windows.h>
#include <string>
#include <vector>

// The modal dialog the host window owns, or 0 when none is open.
HWND findOpenDialog();
// Runs one dialog action; args are the tokens after "dialog", as the script's check lets them
// through: show, click ID, select ROW or type ID TEXT. Gives false with a one-line message in
// error when no dialog is open or it has no such control or row, and then changes nothing.
bool runDialogAction(const std::vector<std::string>& args, std::string& error);
// The state of a control of the open dialog, by its id as the script gives it; false with a
// one-line message in error when no dialog is open or it has no such control.
bool readDialogControl(const std::string& idText, bool* enabled, std::string* text, std::string& error);
