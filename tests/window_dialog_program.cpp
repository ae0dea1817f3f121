// Opens HOOKDEF in a visible host window for tests/window_dialog_test.sh, which presses real X11
// keys and clicks with xdotool; prints where the controls are and every change of the dialog's
// state, then what the bound key runs after the dialog closed.
#include "host_control.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <cstring>
#include <string>

namespace {

const int controlIds[] = {1027, 3100, 2, 1028, 1030, 1031, 1032};
std::string lastState;
bool placesPrinted = false;
bool commandRan = false;

void print(const char* text)
{
    fputs(text, stdout);
    fflush(stdout);
    if (strncmp(text, "Unknown command", 15) == 0)
        commandRan = true;
}

std::string itemText(HWND dialog, int id)
{
    char text[64] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Each label's text against its control's width in the dialog's own font; a font that stands in
// for a missing one runs wider and cuts the text ("Commanc").
void printCutLabels(HWND dialog)
{
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0));
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[16], text[64];
        GetClassNameA(child, className, sizeof className);
        int length = GetWindowTextA(child, text, sizeof text);
        if (lstrcmpiA(className, "Static") != 0 || length == 0)
            continue;
        RECT r;
        SIZE extent;
        GetClientRect(child, &r);
        GetTextExtentPoint32A(dc, text, length, &extent);
        if (extent.cx > r.right)
            printf("label \"%s\" is cut: %ld pixels wide in a control of %ld\n", text, extent.cx, r.right);
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
}

// The face Wine really uses for a font that the caption buttons or the dialog ask for.
void printFace(const char* face)
{
    HDC dc = GetDC(0);
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    HGDIOBJ old = SelectObject(dc, font);
    char used[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof used, used);
    printf("font %s is %s\n", face, used);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(0, dc);
}

bool watchDialog(HWND dialog)
{
    if (!placesPrinted) {
        placesPrinted = true;
        printFace("Marlett");
        printFace("MS Sans Serif");
        printCutLabels(dialog);
        RECT client, units = {0, 0, 277, 122};
        GetClientRect(dialog, &client);
        MapDialogRect(dialog, &units);
        printf("client %ldx%ld, 277x122 dialog units are %ldx%ld\n", client.right, client.bottom, units.right,
               units.bottom);
        for (int id : controlIds) {
            RECT r;
            GetWindowRect(GetDlgItem(dialog, id), &r);
            printf("control %d at %ld %ld\n", id, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        printf("dialog open\n");
    }
    HWND list = GetDlgItem(dialog, 1032);
    char state[256];
    snprintf(state, sizeof state, "state key=\"%s\" command=\"%s\" next=%d assign=%d delete=%d rows=%d selected=%d\n",
             itemText(dialog, 1028).c_str(), itemText(dialog, 3100).c_str(),
             IsWindowEnabled(GetDlgItem(dialog, 1027)) ? 1 : 0, IsWindowEnabled(GetDlgItem(dialog, 1030)) ? 1 : 0,
             IsWindowEnabled(GetDlgItem(dialog, 1031)) ? 1 : 0, (int)SendMessageA(list, LB_GETCOUNT, 0, 0),
             (int)SendMessageA(list, LB_GETCURSEL, 0, 0));
    if (lastState != state) {
        lastState = state;
        fputs(state, stdout);
        int rows = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (int row = 0; row < rows; ++row) {
            char text[128] = "";
            SendMessageA(list, LB_GETTEXT, row, (LPARAM)text);
            printf("row %d %s\n", row, text);
        }
        fflush(stdout);
    }
    return false;
}

void printEditorKey()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quintan\\Vorel", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        printf("editor key missing\n");
        return;
    }
    for (DWORD i = 0;; ++i) {
        char name[64], data[64];
        DWORD nameLength = sizeof name, dataSize = sizeof data - 1, type;
        if (RegEnumValueA(key, i, name, &nameLength, 0, &type, (BYTE*)data, &dataSize) != ERROR_SUCCESS)
            break;
        data[dataSize] = 0;
        printf("editor key %s = \"%s\"\n", name, data);
    }
    RegCloseKey(key);
}

}  // namespace

int main(int argc, char** argv)
{
    _setmode(_fileno(stdout), _O_BINARY);  // lines end in "\n" alone, as the test script reads them
    // No window manager runs under Xvfb: Wine is to leave no window to one, as vhost has it when
    // scripts/host finds none. It then draws the captions and frames itself, and a window it hides
    // goes at once. Read when the X11 driver starts, which is at the first window.
    HKEY wine;
    const char driverKey[] = "Software\\Wine\\AppDefaults\\window_dialog_program.exe\\X11 Driver";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, driverKey, 0, 0, 0, KEY_SET_VALUE, 0, &wine, 0) == ERROR_SUCCESS) {
        RegSetValueExA(wine, "Managed", 0, REG_SZ, (const BYTE*)"N", 2);
        RegCloseKey(wine);
    }
    const std::string module = std::string(hostProgramFolder()) + "Vorel.arx";

    hostSetOutput(print);
    if (!hostBeginRegistrySandbox()) {
        printf("no registry sandbox\n");
        return 1;
    }
    HKEY key;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quintan\\Vorel", 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0);
    RegCloseKey(key);
    HWND window = hostCreateMainWindow(true);
    hostNewDrawing("one");
    char error[300] = "";
    if (!window || !hostLoadModule(module.c_str(), error, sizeof error)) {
        printf("cannot start: %s\n", error);
        hostEndRegistrySandbox();
        return 1;
    }
    hostSetIdleHandler(watchDialog);

    // HOOKDEF as the user enters it: the dialog's modal loop runs inside this call.
    hostTypeText("HOOKDEF\r");
    hostSetIdleHandler(0);
    printf("dialog closed, host window %s\n", GetActiveWindow() == window ? "active" : "not active");
    printEditorKey();
    fflush(stdout);

    // The bound key, pressed in the host window, runs its command.
    DWORD deadline = GetTickCount() + 60000;
    MSG msg;
    while (!commandRan && GetTickCount() < deadline) {
        if (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            hostProcessMessage(&msg);
        else
            MsgWaitForMultipleObjects(0, 0, FALSE, 100, QS_ALLINPUT);
    }
    hostUnloadAllModules();
    hostEndRegistrySandbox();
    printf(commandRan ? "finished\n" : "no command ran\n");
    // A breach of the host contract, said on standard error, fails the run as it fails a session.
    return commandRan && !hostContractBreaches() ? 0 : 1;
}
