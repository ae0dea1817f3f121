// The command-line pane: a read-only edit holding the transcript, then the line being typed.
#include "window_command_pane.h"

#include "host_control.h"
#include "transcript_file.h"

#include <cstring>
#include <string>

namespace {

HWND pane = 0;
WNDPROC editProc = 0;
FILE* transcriptCopy = 0;
size_t transcriptChars = 0;  // the edit's text up to here is transcript, the rest the input line
bool transcriptEndsLine = true;  // false while a module's text waits for the rest of its line
std::string shownPending;
const char kPrompt[] = "Command: ";

// The edit breaks lines at "\r\n"; the host's lines end in "\n" alone.
std::string forEdit(const char* text)
{
    std::string out;
    for (; *text; ++text) {
        if (*text == '\n')
            out += "\r\n";
        else if (*text != '\r')
            out += *text;
    }
    return out;
}

// Replaces everything after the transcript: the new transcript text, then the input line, on a
// line of its own even when a module's text has not ended its line.
void replaceTail(const std::string& transcriptText)
{
    std::string tail = transcriptText;
    std::string inputLine = std::string(transcriptEndsLine ? "" : "\r\n") + kPrompt + shownPending;
    SendMessageA(pane, EM_SETSEL, (WPARAM)transcriptChars, (LPARAM)-1);
    SendMessageA(pane, EM_REPLACESEL, FALSE, (LPARAM)(tail + inputLine).c_str());
    transcriptChars += tail.size();
    SendMessageA(pane, EM_SCROLLCARET, 0, 0);
}

void paneOutput(const char* text)
{
    fputs(text, stdout);
    fflush(stdout);
    if (transcriptCopy)
        writeTranscript(text);
    if (!*text)
        return;
    transcriptEndsLine = text[strlen(text) - 1] == '\n';
    replaceTail(forEdit(text));
}

// Characters typed while the pane has the focus (after a click to select text there) belong to
// the command line, which the drawing window feeds; Ctrl+C (3) still copies.
LRESULT CALLBACK paneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR && wParam != 3) {
        HWND drawing = hostDrawingWindow();
        SetFocus(drawing);
        return SendMessageA(drawing, WM_CHAR, wParam, lParam);
    }
    return CallWindowProcA(editProc, window, message, wParam, lParam);
}

}  // namespace

HWND createCommandPane(HWND frame, FILE* transcript)
{
    transcriptCopy = transcript;
    pane = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0, 0,
                           frame, 0, GetModuleHandleA(0), 0);
    if (!pane)
        return 0;
    SendMessageA(pane, EM_SETLIMITTEXT, 0, 0);
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    SendMessageA(pane, WM_SETFONT, (WPARAM)font, FALSE);
    editProc = (WNDPROC)SetWindowLongPtrA(pane, GWLP_WNDPROC, (LONG_PTR)paneProc);
    replaceTail("");
    hostSetOutput(paneOutput);
    return pane;
}

void showPendingInput(const char* pending)
{
    if (!pane || shownPending == pending)
        return;
    shownPending = pending;
    replaceTail("");
}
