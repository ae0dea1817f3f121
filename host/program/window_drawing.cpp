// The drawing area: the active drawing's name and live SNAPMODE and ORTHOMODE (with the snap grid
// while snap is on), and the pick and selection-set requests that two clicks make.
#include "window_drawing.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum Phase { kIdle, kArmed, kRunning };

Phase phase = kIdle;
HostRequest request = kReqSSGet;
POINT corner = {0, 0};  // where the request began
POINT pointer = {0, 0};

const int kGridStep = 20;

const char* requestName() { return request == kReqSSGet ? "Selection set" : "Pick"; }

int variable(const char* name)
{
    int value = 0;
    hostGetVar(name, &value);
    return value;
}

void printVariables(const char* what)
{
    hostPrintf("%s: snapmode = %d, orthomode = %d\n", what, variable("snapmode"), variable("orthomode"));
}

void redraw() { InvalidateRect(hostDrawingWindow(), 0, FALSE); }

void begin(POINT at)
{
    phase = kRunning;
    corner = pointer = at;
    hostBeginRequest(request);
    printVariables(requestName());
    redraw();
}

HFONT font(int height, int weight)
{
    return CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
}

// A drawing aid's state as the toggles of a status bar show it: filled when on.
void drawToggle(HDC dc, int x, int y, const char* label, int value)
{
    char text[32];
    snprintf(text, sizeof text, "%s %d", label, value);
    SIZE size;
    GetTextExtentPoint32A(dc, text, (int)strlen(text), &size);
    RECT box = {x, y, x + size.cx + 20, y + size.cy + 8};
    HBRUSH fill = CreateSolidBrush(value ? RGB(40, 110, 190) : RGB(225, 225, 225));
    FillRect(dc, &box, fill);
    DeleteObject(fill);
    FrameRect(dc, &box, (HBRUSH)GetStockObject(GRAY_BRUSH));
    SetTextColor(dc, value ? RGB(255, 255, 255) : RGB(90, 90, 90));
    DrawTextA(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void paintDrawing(HDC dc, const RECT& client, const char* name)
{
    FillRect(dc, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
    int snap = variable("snapmode"), ortho = variable("orthomode");
    if (snap)
        for (int y = kGridStep; y < client.bottom; y += kGridStep)
            for (int x = kGridStep; x < client.right; x += kGridStep)
                SetPixel(dc, x, y, RGB(150, 150, 150));
    SetBkMode(dc, TRANSPARENT);
    HFONT big = font(26, FW_BOLD), small = font(14, FW_NORMAL);
    // Bottom left: a dialog opens over the top left of its owner.
    HGDIOBJ old = SelectObject(dc, big);
    SetTextColor(dc, RGB(30, 30, 30));
    TextOutA(dc, 16, client.bottom - 84, name, (int)strlen(name));
    SelectObject(dc, small);
    drawToggle(dc, 16, client.bottom - 44, "SNAPMODE", snap);
    drawToggle(dc, 146, client.bottom - 44, "ORTHOMODE", ortho);
    if (phase == kRunning) {
        HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 90, 200));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        if (request == kReqSSGet)
            Rectangle(dc, corner.x, corner.y, pointer.x, pointer.y);
        else
            Rectangle(dc, corner.x - 6, corner.y - 6, corner.x + 7, corner.y + 7);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    SelectObject(dc, old);
    DeleteObject(big);
    DeleteObject(small);
}

void paintEmpty(HDC dc, const RECT& client)
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    HFONT f = font(16, FW_NORMAL);
    HGDIOBJ old = SelectObject(dc, f);
    RECT r = client;
    DrawTextA(dc, "No drawing is open: Drawing > New opens one.", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteObject(f);
}

// Painted off screen, then copied: the grid and the selection frame follow the mouse unflickered.
void paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap =
        CreateCompatibleBitmap(dc, client.right > 0 ? client.right : 1, client.bottom > 0 ? client.bottom : 1);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    const char* name = hostActiveDrawingName();
    if (name)
        paintDrawing(memory, client, name);
    else
        paintEmpty(memory, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(window, &ps);
}

POINT pointOf(LPARAM lParam)
{
    POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    return p;
}

}  // namespace

void armRequest(HostRequest kind)
{
    endRequest();
    if (!hostActiveDrawingName())
        return;
    request = kind;
    phase = kArmed;
}

void endRequest()
{
    if (phase == kRunning) {
        hostEndRequest(request);
        printVariables((std::string(requestName()) + " ended").c_str());
    }
    phase = kIdle;
    redraw();
}

const char* requestPrompt()
{
    if (phase == kArmed)
        return request == kReqSSGet ? "Selection set: click in the drawing to begin (Escape cancels)."
                                    : "Pick: click in the drawing to begin (Escape cancels).";
    if (phase == kRunning)
        return request == kReqSSGet ? "Selecting: click again, or press Enter or Escape, to end the selection set."
                                    : "Picking: click again, or press Enter or Escape, to end the pick.";
    return 0;
}

bool drawingAreaMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    switch (message) {
    case WM_PAINT: paint(window); return true;
    case WM_ERASEBKGND:  // painting covers it all
        *result = 1;
        return true;
    case WM_LBUTTONDOWN:
        if (phase == kArmed)
            begin(pointOf(lParam));
        else if (phase == kRunning)
            endRequest();
        return true;
    case WM_MOUSEMOVE:
        if (phase == kRunning && request == kReqSSGet) {
            pointer = pointOf(lParam);
            redraw();
        }
        return false;
    case WM_CHAR:
        // The request takes Enter and Escape; everything else goes on to the command line.
        if (phase != kIdle && (wParam == '\r' || wParam == 27)) {
            endRequest();
            return true;
        }
        return false;
    case WM_SETCURSOR:
        if (phase != kIdle && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursor(0, IDC_CROSS));
            *result = TRUE;
            return true;
        }
        return false;
    }
    return false;
}
