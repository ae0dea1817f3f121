// Typing benchmark: what a typed key costs as the text it goes into grows, in the host's command
// line and in a single-line edit control like the dialog's command field.
#include "host_control.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Keys per half: the second half is typed onto the first, into a text that long already.
const int kKeysPerHalf = 2000;

double now()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return (double)count.QuadPart / (double)frequency.QuadPart;
}

// Seconds per key for typing kKeysPerHalf keys through the host's key queue, as a script types.
double typeHalf()
{
    std::string text(kKeysPerHalf, 'a');
    double start = now();
    hostTypeKeys(text.c_str());
    hostFlushInput();
    return (now() - start) / kKeysPerHalf;
}

struct Halves {
    double first, second;  // seconds per key into an empty text, and into one kKeysPerHalf long
};

Halves typeTwoHalves()
{
    Halves h;
    h.first = typeHalf();
    h.second = typeHalf();
    return h;
}

// A window with an edit control of the dialog's command field's style and size, focused.
HWND createEditWindow(HWND* edit)
{
    HWND window = CreateWindowExA(0, "STATIC", "typing", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, 0, 0, 0, 0);
    *edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 20, 40, 142, 20,
                            window, 0, 0, 0);
    SendMessageA(*edit, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
    SetForegroundWindow(window);
    SetFocus(*edit);
    hostPumpMessages();
    return window;
}

void printHalves(const char* what, const Halves& h)
{
    printf("%-44s %10.3f %10.3f\n", what, h.first * 1e3, h.second * 1e3);
}

}  // namespace

int main()
{
    hostSetOutput([](const char*) {});
    hostUseOwnDesktop(false);
    hostCreateMainWindow(false);
    hostPumpMessages();

    Halves commandLine = typeTwoHalves();
    size_t typed = strlen(hostPendingInput());
    HWND edit;
    HWND editWindow = createEditWindow(&edit);
    Halves editControl = typeTwoHalves();
    int inEdit = GetWindowTextLengthA(edit);
    if (typed != 2 * kKeysPerHalf || inEdit != 2 * kKeysPerHalf) {
        fprintf(stderr, "typing_bench: %zu keys reached the command line and %d the edit, of %d each\n", typed,
                inEdit, 2 * kKeysPerHalf);
        return 1;
    }

    printf("A typed key, ms: the first %d keys into an empty text, the next %d onto them\n\n", kKeysPerHalf,
           kKeysPerHalf);
    printf("%-44s %10s %10s\n", "into", "first", "next");
    printHalves("the host's command line", commandLine);
    printHalves("a single-line edit control (the system's)", editControl);
    printf("\nRATIO command_line_next_per_first %.3f\n", commandLine.second / commandLine.first);
    printf("INFO edit_control_next_per_first %.3f\n", editControl.second / editControl.first);
    DestroyWindow(editWindow);
    hostDestroyMainWindow();
    return 0;
}
