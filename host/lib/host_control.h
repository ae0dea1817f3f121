// What the host program, the window mode and the tests use to drive the stand-in host.
// Modules never see this header: they use host_interface.h only.
#pragma once

#include "host_interface.h"

// ---- output: the command-line transcript
typedef void (*HostOutputFn)(const char* text);
// Every piece of transcript text goes to fn (default: standard output, unbuffered).
CADHOST_API void hostSetOutput(HostOutputFn fn);
// A host line: printed as given; the caller ends it with "\n".
CADHOST_API void hostPrintf(const char* format, ...);
// Ends the transcript's last line when a module's text left it open, so a transcript that is
// over ends with a line break.
CADHOST_API void hostEndOpenLine();
// The last line of the transcript without its line break: the open one when it holds text, else
// the last one ended ("" before anything was printed).
CADHOST_API const char* hostLastLine();

// ---- the host window and its message loop
// Puts the calling thread on a desktop of its own: headless always, a visible window under Wine.
// The window functions below do it themselves; a program calls it first when it asks for keys or
// the screen before (a thread cannot change desktops once it has windows, and under Wine the
// desktop's display driver is fixed by the first request). The desktop's window is ready when it
// returns, however long that takes on a loaded machine.
CADHOST_API void hostUseOwnDesktop(bool visible);
// Under Wine: closes the calling thread's desktop when it is the host's own, and waits for its
// explorer to end, which holds the display open until then.
CADHOST_API void hostCloseOwnDesktop();
// Ends the explorer of the host's own desktop, started or still starting, and waits for it to go
// (at most a few seconds); no explorer starts after. It runs at exit too; a program that ends
// itself without exit handlers calls it first, and names its main thread as stoppedThread: that
// thread is suspended before the explorer ends, so that no window of it makes Wine start another.
CADHOST_API void hostEndDesktopExplorer(DWORD stoppedThread = 0);
// Creates the host main window, which is also the drawing window that takes keys and commands.
CADHOST_API HWND hostCreateMainWindow(bool visible);
CADHOST_API void hostDestroyMainWindow();
// Window mode, instead of hostCreateMainWindow: the main window is a visible frame with that menu
// bar (Alt and F10 open it), and its child, the drawing window, has the keyboard focus whenever
// the frame is active; characters that reach the drawing window are typed into the command line.
// The program places the drawing window and adds panes of its own.
CADHOST_API HWND hostCreateFrameWindow(HMENU menu);
// The window that takes the keys: the drawing window in window mode, else the main window.
CADHOST_API HWND hostDrawingWindow();
// The program's part in the two windows of window mode: every message to either goes to the hook
// first; when it gives true, *result is the answer and the host does nothing more with it.
typedef bool (*HostWindowHook)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
CADHOST_API void hostSetWindowHook(HostWindowHook hook);
// One message through the host: every filter in order, TranslateMessage, DispatchMessage, then
// the command text that filters or commands queued with sendStringToExecute.
CADHOST_API void hostProcessMessage(MSG* msg);
// Processes messages until the queue is empty; gives the number processed.
CADHOST_API int hostPumpMessages();
// Called whenever a modal loop of the host's thread goes idle (WM_ENTERIDLE, to whichever window:
// a dialog's loop, its system menu's, a menu of the host) and no queued key event is left to send,
// with the window the loop names (the dialog, a menu's popup window, or 0); the script runner
// continues from there while the loop runs. It gives true when it did something, and the host then
// wakes the loop (a WM_NULL to that window) so it comes back idle after handling what that caused.
typedef bool (*HostIdleFn)(HWND dialog);
CADHOST_API void hostSetIdleHandler(HostIdleFn fn);

// ---- the command line
CADHOST_API void hostTypeChar(char c);
CADHOST_API const char* hostPendingInput();
// Runs text as typed into the command line of the current drawing.
CADHOST_API void hostTypeText(const char* text);

// ---- real keyboard input (SendInput), pumped after each key event so filters see the
// modifier state a keyboard produces
enum HostModifier { kHostShift = 1, kHostCtrl = 2, kHostAlt = 4 };
// Parses "ctrl+alt+x", "shift+F2", "F10", "a"; false for an unknown key or modifier name.
CADHOST_API bool hostParseChord(const char* text, int* modifiers, UINT* virtualKey);
// Modifiers go down, the key goes down and up, the modifiers go up. The events are queued and
// sent one at a time, each after the queue of window messages is empty: from the host's own loop,
// or, when a message started a modal loop (a dialog, a menu), from that loop's idle turns
// (WM_ENTERIDLE), so the keys still go up and that loop handles them.
CADHOST_API void hostPressKey(int modifiers, UINT virtualKey);
// Each character a key press (Shift where needed); false (nothing typed) if a character has no key.
CADHOST_API bool hostTypeKeys(const char* text);
// Sends the next queued key event; false when none is left.
CADHOST_API bool hostSendNextInput();
// Sends every queued key event, each followed by hostPumpMessages.
CADHOST_API void hostFlushInput();
// Releases every modifier key that may still be down.
CADHOST_API void hostReleaseModifiers();
// The key that types a character, as VkKeyScanA gives it, from the keyboard layout; or, while the
// built-in layout is used, from the US layout the host carries (asking the system's layout starts
// Wine's desktop, which a check that runs nothing has no need of).
CADHOST_API SHORT hostKeyScan(char c);
CADHOST_API void hostUseBuiltInKeyboardLayout(bool on);

// ---- modules
// The host program's own file, and its folder with a trailing backslash: bare module names are
// looked for there, after the folders added below.
CADHOST_API const char* hostProgramPath();
CADHOST_API const char* hostProgramFolder();
// The name the host's lines on standard error start with: the program's file name without its
// extension, unless the program gives another (the name it was called by).
CADHOST_API void hostSetProgramName(const char* name);
CADHOST_API const char* hostProgramName();
// A folder a bare module name is looked for in, after those added before it and before the
// program's folder; where is how the error line on a missing module names it ("beside the script").
CADHOST_API void hostAddModuleFolder(const char* folder, const char* where);
// Room for the one-line reason the two functions below give: it names the path as given (the
// file functions take at most MAX_PATH characters), and a command's name or an error number. A
// reason that does not fit is cut.
typedef char HostModuleError[4096];
// Loads a module file; on failure writes a one-line reason to error (of errorSize bytes, as many
// as a HostModuleError holds) and loads nothing. A module is known by its handle: another spelling
// of a loaded module's path is "already loaded".
CADHOST_API bool hostLoadModule(const char* path, char* error, int errorSize);
// Refused (the host says why on the command line) while the module is locked or one of its
// commands is running; the reason goes to error as above.
CADHOST_API bool hostUnloadModule(const char* path, char* error, int errorSize);
CADHOST_API void hostUnloadAllModules();
CADHOST_API int hostModuleCount();
// The path a loaded module was loaded with, in loading order; 0 past the end.
CADHOST_API const char* hostModulePath(int index);
// What the host recorded of a loaded module (by the path it was loaded with).
CADHOST_API bool hostModuleInfo(const char* path, bool* unlocked, bool* mdiAware);
// Prints each loaded module, in loading order, with what it registered: the file it was loaded
// from, its commands (global and local name, group), its window-message filters (their place in
// the order the host calls filters) and the drawings its input-context reactors are attached to.
CADHOST_API void hostPrintModules();

// ---- drawings
CADHOST_API bool hostNewDrawing(const char* name);
// Closes the active drawing; false when none is open, or (the host says so on the command line)
// while a command started in it is running.
CADHOST_API bool hostCloseDrawing();
CADHOST_API bool hostActivateDrawing(const char* name);
CADHOST_API int hostDrawingCount();
// The name of an open drawing, in opening order; 0 past the end.
CADHOST_API const char* hostDrawingName(int index);
// The active drawing's name, or 0 when none is open.
CADHOST_API const char* hostActiveDrawingName();
// The name of a drawing the document manager handed out.
CADHOST_API const char* hostDocumentName(AcApDocument* document);

// ---- system variables of the active drawing ("snapmode", "orthomode"; any case)
CADHOST_API bool hostGetVar(const char* name, int* value);
CADHOST_API bool hostSetVar(const char* name, int value);

// ---- input requests in the active drawing
enum HostRequest {
    kReqGetPoint,
    kReqGetAngle,
    kReqGetDistance,
    kReqGetOrientation,
    kReqGetCorner,
    kReqGetScaleFactor,
    kReqGetString,
    kReqGetKeyword,
    kReqGetInteger,
    kReqGetColor,
    kReqGetReal,
    kReqEntsel,
    kReqNentsel,
    kReqSSGet,
    kReqDragSequence,
    kReqQuiescentState,
    kReqCount
};
// "getpoint" ... "quiescentstate"; false for an unknown name.
CADHOST_API bool hostRequestFromName(const char* name, HostRequest* request);
CADHOST_API void hostBeginRequest(HostRequest request);
CADHOST_API void hostEndRequest(HostRequest request);
// Number of attachments of input-context reactors in the active drawing.
CADHOST_API int hostReactorCount();

// ---- what modules registered
CADHOST_API int hostFilterCount();
CADHOST_API AcedFilterWinMsgFn hostFilterAt(int index);
CADHOST_API int hostCommandCount();
CADHOST_API bool hostCommandExists(const char* name);
// The group a command (by either name) was added under, as given; 0 when there is none.
CADHOST_API const char* hostCommandGroup(const char* name);
// Puts object under name in the system registry in place of what was there, which it gives back
// (0 for none; a 0 object removes the entry): shows what a module does with an object of another
// class where it expects one.
CADHOST_API AcRxObject* hostReplaceRegistryEntry(const char* name, AcRxObject* object);
// While set, acedRegisterFilterWinMsg refuses every filter (to show a module's failure path).
CADHOST_API void hostRefuseFilters(bool refuse);
// Result-buffer lists made by acutBuildList and not yet released with acutRelRb.
CADHOST_API int hostLiveResultBufferCount();

// ---- the contract check: what modules did that the host contract forbids. Each breach is said
// once (for its rule, module and call) on standard error as it happens, as
// "PROGRAM: contract breach: RULE: MODULE: CALL".
CADHOST_API int hostContractBreaches();
// "RULE: MODULE: CALL" of a breach, in the order they happened; 0 past the end.
CADHOST_API const char* hostContractBreach(int index);
// Forgets the breaches so far (a test that breaks a rule on purpose, once it has checked it).
CADHOST_API void hostForgetContractBreaches();

// ---- the host's own choices where the contract leaves it free, read from the environment once
// VOREL_HOST_ATTACH=twice: a reactor attached again to the same drawing is attached a second time
// (and needs a second remove); once (the default): it stays one attachment.
CADHOST_API bool hostAttachesTwice();
// VOREL_HOST_REGISTRY=subclass: the system registry's class is a class derived from the
// dictionary class; dictionary (the default): it is the dictionary class.
CADHOST_API bool hostRegistryIsSubclass();

// ---- resources
// The instance resources are found in: the top of the pushResourceHandle stack, or the host
// program's own instance when nothing is pushed.
CADHOST_API HINSTANCE hostCurrentResourceInstance();
CADHOST_API int hostResourceDepth();

// ---- registry sandbox: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER of this process redirected to
// fresh scratch keys
CADHOST_API bool hostBeginRegistrySandbox();
CADHOST_API void hostEndRegistrySandbox();
// For a program about to end while another of its threads may still write: the scratch keys are
// deleted and the roots stay redirected to them, so that a later write fails where it would
// otherwise reach the real registry.
CADHOST_API void hostDiscardRegistrySandbox();
