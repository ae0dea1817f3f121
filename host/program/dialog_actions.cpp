// Placeholder until the dialog actions land.
#include "dialog_actions.h"

HWND findOpenDialog() { return 0; }

bool runDialogAction(const std::vector<std::string>& args, std::string& error)
{
    error = "dialog actions are not available yet";
    return false;
}
