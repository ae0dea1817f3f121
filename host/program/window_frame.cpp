// Window mode: the frame's layout, menu and status line, and the loop that serves the person.
#include "window_frame.h"

#include "exit_codes.h"
#include "host_control.h"
#include "module_loading.h"
#include "reg_exporter.h"
#include "reg_importer.h"
#include "registry_text.h"
#include "script_runner.h"
#include "window_command_pane.h"
#include "window_drawing.h"

#include <windows.h>
#include <commdlg.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What File > Export bindings... writes: the loader's key and the editor's, both under it.
const char kBindingsKey[] = "HKEY_LOCAL_MACHINE\\Software\\Quintan";

enum MenuId {
    kIdImport = 100,
    kIdExport,
    kIdExit,
    kIdNew,
    kIdClose,
    kIdLoad,
    kIdPick,
    kIdSelect,
    kIdSwitchFirst = 200,  // one item per open drawing
    kIdUnloadFirst = 400,  // one item per loaded module
    kIdListEnd = 600
};

HWND pane = 0;
HWND status = 0;
HMENU drawingMenu, switchMenu, moduleMenu, unloadMenu, requestMenu;
bool sandboxed = false;
int drawingNumber = 1;

// What the window shows of the host, to change only what changed.
struct View {
    std::string title, status, drawing;
    int snap = -1, ortho = -1;
};
View shown;

std::string fileName(const char* path)
{
    std::string p(path);
    size_t slash = p.find_last_of("\\/");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

int variable(const char* name)
{
    int value = 0;
    hostGetVar(name, &value);
    return value;
}

std::string statusText()
{
    const char* prompt = requestPrompt();
    std::string text = prompt ? prompt : hostActiveDrawingName() ? "Ready." : "No drawing is open.";
    int drawings = hostDrawingCount();
    text += "     |     " + std::to_string(drawings) + (drawings == 1 ? " drawing" : " drawings") + " open";
    text += "     |     ";
    if (hostModuleCount() == 0)
        text += "no module loaded";
    for (int i = 0; i < hostModuleCount(); ++i)
        text += (i ? ", " : "") + fileName(hostModulePath(i));
    return text;
}

void refreshView()
{
    HWND frame = adsw_acadMainWnd();
    if (!frame || !status)
        return;
    View now;
    const char* name = hostActiveDrawingName();
    now.drawing = name ? name : "";
    now.snap = variable("snapmode");
    now.ortho = variable("orthomode");
    now.title =
        (name ? now.drawing + " - " : std::string()) + "Vorel stand-in host" + (sandboxed ? " (scratch registry)" : "");
    now.status = statusText();
    if (now.title != shown.title)
        SetWindowTextA(frame, now.title.c_str());
    if (now.status != shown.status)
        SetWindowTextA(status, now.status.c_str());
    if (now.drawing != shown.drawing || now.snap != shown.snap || now.ortho != shown.ortho)
        InvalidateRect(hostDrawingWindow(), 0, FALSE);
    shown = now;
    showPendingInput(hostPendingInput());
}

void layout(HWND frame)
{
    if (!pane || !status)
        return;
    RECT client;
    GetClientRect(frame, &client);
    int statusHeight = 22;
    int paneHeight = client.bottom / 3 < 180 ? client.bottom / 3 : 180;
    int drawingHeight = client.bottom - paneHeight - statusHeight;
    MoveWindow(hostDrawingWindow(), 0, 0, client.right, drawingHeight, TRUE);
    MoveWindow(pane, 0, drawingHeight, client.right, paneHeight, TRUE);
    MoveWindow(status, 4, drawingHeight + paneHeight, client.right - 4, statusHeight, TRUE);
}

HMENU buildMenu()
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kIdImport, "&Import bindings...");
    AppendMenuA(file, MF_STRING, kIdExport, "&Export bindings...");
    AppendMenuA(file, MF_SEPARATOR, 0, 0);
    AppendMenuA(file, MF_STRING, kIdExit, "E&xit");
    drawingMenu = CreatePopupMenu();
    switchMenu = CreatePopupMenu();
    AppendMenuA(drawingMenu, MF_STRING, kIdNew, "&New");
    AppendMenuA(drawingMenu, MF_POPUP, (UINT_PTR)switchMenu, "&Switch");
    AppendMenuA(drawingMenu, MF_STRING, kIdClose, "&Close");
    moduleMenu = CreatePopupMenu();
    unloadMenu = CreatePopupMenu();
    AppendMenuA(moduleMenu, MF_STRING, kIdLoad, "&Load...");
    AppendMenuA(moduleMenu, MF_POPUP, (UINT_PTR)unloadMenu, "&Unload");
    requestMenu = CreatePopupMenu();
    AppendMenuA(requestMenu, MF_STRING, kIdPick, "&Pick");
    AppendMenuA(requestMenu, MF_STRING, kIdSelect, "&Selection set");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)drawingMenu, "&Drawing");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)moduleMenu, "&Module");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)requestMenu, "&Request");
    return bar;
}

// Fills a submenu with one item per entry, numbered for the keyboard, or says there is none.
void fillList(HMENU menu, int firstId, int count, const char* (*entry)(int), const char* active, const char* none)
{
    while (GetMenuItemCount(menu) > 0)
        DeleteMenu(menu, 0, MF_BYPOSITION);
    for (int i = 0; i < count && firstId + i < kIdListEnd; ++i) {
        std::string label = (i < 9 ? "&" + std::to_string(i + 1) + " " : std::string()) + fileName(entry(i));
        bool checked = active && strcmp(entry(i), active) == 0;
        AppendMenuA(menu, MF_STRING | (checked ? MF_CHECKED : 0), firstId + i, label.c_str());
    }
    if (count == 0)
        AppendMenuA(menu, MF_STRING | MF_GRAYED, 0, none);
}

void prepareMenu(HMENU popup)
{
    UINT noDrawing = hostActiveDrawingName() ? MF_ENABLED : MF_GRAYED;
    if (popup == drawingMenu) {
        fillList(switchMenu, kIdSwitchFirst, hostDrawingCount(), hostDrawingName, hostActiveDrawingName(),
                 "(no drawing open)");
        EnableMenuItem(drawingMenu, kIdClose, MF_BYCOMMAND | noDrawing);
    } else if (popup == moduleMenu) {
        fillList(unloadMenu, kIdUnloadFirst, hostModuleCount(), hostModulePath, 0, "(no module loaded)");
    } else if (popup == requestMenu) {
        EnableMenuItem(requestMenu, kIdPick, MF_BYCOMMAND | noDrawing);
        EnableMenuItem(requestMenu, kIdSelect, MF_BYCOMMAND | noDrawing);
    }
}

// comdlg32 is loaded when a file dialog is first wanted, not with the program: it brings comctl32,
// whose start-up starts the display driver, and that must wait until followWindowManager has set
// how the driver treats the windows.
BOOL fileDialog(OPENFILENAMEA* ofn, bool save)
{
    typedef BOOL(WINAPI * FileDialogFunction)(OPENFILENAMEA*);
    static FileDialogFunction getOpenFileName = 0, getSaveFileName = 0;
    if (!getOpenFileName) {
        HMODULE comdlg = LoadLibraryA("comdlg32.dll");
        getOpenFileName = comdlg ? (FileDialogFunction)(void*)GetProcAddress(comdlg, "GetOpenFileNameA") : 0;
        getSaveFileName = comdlg ? (FileDialogFunction)(void*)GetProcAddress(comdlg, "GetSaveFileNameA") : 0;
    }
    FileDialogFunction dialog = save ? getSaveFileName : getOpenFileName;
    return dialog && dialog(ofn);
}

// An open dialog for a file that exists; with save, a save dialog that asks before replacing one.
// A name in path (save only) is offered first.
bool chooseFile(const char* title, const char* filter, const char* folder, char* path, DWORD size, bool save = false)
{
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = adsw_acadMainWnd();
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = size;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (save)
        ofn.lpstrDefExt = "reg";
    else
        path[0] = 0;
    return fileDialog(&ofn, save) != 0;
}

void openNewDrawing()
{
    endRequest();
    std::string name;
    do
        name = "Drawing" + std::to_string(drawingNumber++);
    while (!hostNewDrawing(name.c_str()));
    hostPrintf("%s opened.\n", name.c_str());
}

void closeDrawing()
{
    endRequest();
    std::string name = hostActiveDrawingName() ? hostActiveDrawingName() : "";
    if (hostCloseDrawing())
        hostPrintf("%s closed.\n", name.c_str());
}

void switchDrawing(int index)
{
    const char* name = hostDrawingName(index);
    if (!name)
        return;
    std::string chosen = name;
    endRequest();
    if (hostActivateDrawing(chosen.c_str()))
        hostPrintf("%s is the active drawing.\n", chosen.c_str());
}

void loadChosenModule()
{
    char path[MAX_PATH];
    if (!chooseFile("Load module", "Modules (*.arx)\0*.arx\0All files (*.*)\0*.*\0", hostProgramFolder(), path,
                    sizeof path))
        return;
    std::string error;
    if (loadModule(path, error))
        hostPrintf("%s loaded.\n", fileName(path).c_str());
    else
        hostPrintf("Cannot load %s\n", error.c_str());
}

void unloadListedModule(int index)
{
    const char* path = hostModulePath(index);
    if (!path)
        return;
    std::string chosen = path;
    // The request ends first, so the module's reactor hears its end before it goes.
    endRequest();
    std::string error;
    if (unloadModule(chosen, error))
        hostPrintf("%s unloaded.\n", fileName(chosen.c_str()).c_str());
    else if (!hostModuleInfo(chosen.c_str(), 0, 0))
        hostPrintf("Cannot unload %s\n", error.c_str());
}

void importBindings()
{
    char path[MAX_PATH];
    if (!chooseFile("Import bindings", "Registration files (*.reg)\0*.reg\0All files (*.*)\0*.*\0", 0, path,
                    sizeof path))
        return;
    RegistryImport result;
    std::string error;
    // The file functions take names in UTF-8; the dialog gives the ANSI code page's text.
    bool imported = importRegistryFile(utf8FromWide(wideFromAnsi(path)).c_str(), &result, error);
    for (const std::string& warning : result.warnings)
        hostPrintf("%s\n", warning.c_str());
    if (imported)
        hostPrintf("%s\n", describeImport(path, result).c_str());
    else
        hostPrintf("Cannot import: %s\n", error.c_str());
}

void exportBindings()
{
    char path[MAX_PATH] = "bindings.reg";
    if (!chooseFile("Export bindings", "Registration files (*.reg)\0*.reg\0All files (*.*)\0*.*\0", 0, path,
                    sizeof path, true))
        return;
    std::string error;
    RegistryExport result;
    if (exportRegistryFile(utf8FromWide(wideFromAnsi(path)).c_str(), kBindingsKey, &result, error)) {
        for (const std::string& warning : result.warnings)
            hostPrintf("Warning: %s\n", warning.c_str());
        hostPrintf("Exported %s to %s.\n", kBindingsKey, path);
    } else {
        hostPrintf("Cannot export: %s\n", error.c_str());
    }
}

void runMenuCommand(int id)
{
    switch (id) {
    case kIdImport: importBindings(); break;
    case kIdExport: exportBindings(); break;
    case kIdExit: PostMessageA(adsw_acadMainWnd(), WM_CLOSE, 0, 0); break;
    case kIdNew: openNewDrawing(); break;
    case kIdClose: closeDrawing(); break;
    case kIdLoad: loadChosenModule(); break;
    case kIdPick: armRequest(kReqEntsel); break;
    case kIdSelect: armRequest(kReqSSGet); break;
    default:
        if (id >= kIdSwitchFirst && id < kIdUnloadFirst)
            switchDrawing(id - kIdSwitchFirst);
        else if (id >= kIdUnloadFirst && id < kIdListEnd)
            unloadListedModule(id - kIdUnloadFirst);
    }
}

bool frameMessage(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    switch (message) {
    case WM_SIZE: layout(frame); return true;
    case WM_COMMAND:
        if (lParam != 0)  // from a control, not the menu
            return false;
        runMenuCommand(LOWORD(wParam));
        refreshView();
        return true;
    case WM_INITMENUPOPUP: prepareMenu((HMENU)wParam); return true;
    case WM_TIMER:  // also while a modal loop runs: the window follows what its actions change
        refreshView();
        return true;
    case WM_CTLCOLORSTATIC:  // the read-only pane reads like a command line, not like a grey label
        if ((HWND)lParam != pane)
            return false;
        SetBkColor((HDC)wParam, GetSysColor(COLOR_WINDOW));
        *result = (LRESULT)GetSysColorBrush(COLOR_WINDOW);
        return true;
    case WM_CLOSE:
        endRequest();
        PostQuitMessage(kExitOk);
        return true;
    }
    return false;
}

bool windowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The drawing window is the frame's only child of the host's own.
    if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)
        return drawingAreaMessage(window, message, wParam, lParam, result);
    return frameMessage(window, message, wParam, lParam, result);
}

// The command-line pane and the status line below the drawing window, and the timer that keeps
// them up to date.
void addPanes(HWND frame, FILE* transcript)
{
    pane = createCommandPane(frame, transcript);
    status = CreateWindowA("Static", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, 0, 0, 0, 0, frame,
                           0, GetModuleHandleA(0), 0);
    SendMessageA(status, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    layout(frame);
    SetTimer(frame, 1, 100, 0);
}

}  // namespace

// Under Wine with no window manager on the display (scripts/host says so in
// VOREL_WINDOW_MANAGER), the X11 driver is told not to leave the windows to one: it then draws
// their captions and frames itself, and a window it hides goes at once instead of after its 2 s
// wait for the manager that never answers. The driver reads this when it starts, at the first
// window, from the real HKEY_CURRENT_USER: this is written before a scratch registry redirects it.
void followWindowManager()
{
    const char* manager = getenv("VOREL_WINDOW_MANAGER");
    if (!manager || (strcmp(manager, "none") != 0 && strcmp(manager, "running") != 0))
        return;
    std::string key = "Software\\Wine\\AppDefaults\\" + fileName(hostProgramPath()) + "\\X11 Driver";
    HKEY driver;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, 0, 0, KEY_SET_VALUE, 0, &driver, 0) != ERROR_SUCCESS)
        return;
    const char* managed = strcmp(manager, "none") == 0 ? "N" : "Y";
    RegSetValueExA(driver, "Managed", 0, REG_SZ, (const BYTE*)managed, 2);
    RegCloseKey(driver);
}

ExitCode runWindowMode(const WindowModeOptions& options)
{
    sandboxed = options.sandbox;
    hostSetWindowHook(windowHook);
    HWND frame = hostCreateFrameWindow(buildMenu());
    if (!frame) {
        const char* display = getenv("DISPLAY");
        fprintf(stderr, "%s: cannot open the window (DISPLAY is %s)\n", options.programName,
                display ? display : "not set");
        return kExitModuleError;
    }
    addPanes(frame, options.transcript);
    refreshView();

    if (options.script) {
        ExitCode code = runSessionScriptThenStay(*options.scriptName, *options.script);
        if (code != kExitOk)
            return code;
    } else {
        hostNewDrawing("Drawing1");
        drawingNumber = 2;
    }
    refreshView();

    // The host's loop: every message through the registered filters first.
    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        hostProcessMessage(&msg);
        refreshView();
    }
    endRequest();
    hostUnloadAllModules();
    hostEndOpenLine();
    KillTimer(frame, 1);
    hostSetOutput(0);
    hostDestroyMainWindow();
    hostCloseOwnDesktop();
    return kExitOk;
}
