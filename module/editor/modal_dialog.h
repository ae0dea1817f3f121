// A small dialog toolkit over plain Win32: a modal dialog from a template, its controls and data exchange.
#pragma once

#include <windows.h>

// A control of a dialog, bound to its window during data exchange.
class DialogControl {
public:
    void EnableWindow(BOOL enable) { ::EnableWindow(window, enable); }

protected:
    friend class DataExchange;
    HWND window = 0;
};

class DialogButton : public DialogControl {};

class DialogListBox : public DialogControl {
public:
    void ResetContent() { SendMessageA(window, LB_RESETCONTENT, 0, 0); }
    int AddString(const char* text) { return (int)SendMessageA(window, LB_ADDSTRING, 0, (LPARAM)text); }
    // LB_ERR when no row is selected.
    int GetCurSel() const { return (int)SendMessageA(window, LB_GETCURSEL, 0, 0); }
    void SetCurSel(int row) { SendMessageA(window, LB_SETCURSEL, (WPARAM)row, 0); }
    void SetTabStops(int count, const int* stops)
    {
        SendMessageA(window, LB_SETTABSTOPS, (WPARAM)count, (LPARAM)stops);
    }
};

// Moves values between a dialog's members and its controls: into the controls when the dialog
// opens, out of them when it is accepted.
class DataExchange {
public:
    DataExchange(HWND dialog, bool saveAndValidate) : dialog(dialog), saveAndValidate(saveAndValidate) {}
    void Control(int id, DialogControl& control) { control.window = GetDlgItem(dialog, id); }
    // Text of at most size - 1 characters; longer text in the control is cut.
    void Text(int id, char* value, int size);

private:
    HWND dialog;
    bool saveAndValidate;
};

// A dialog run modally over an owner window, its template taken from the resource instance
// given, the one its opener made current. Every message of its loop passes PreTranslateMessage
// before the dialog's own keyboard handling.
class ModalDialog {
public:
    ModalDialog(int templateId, HINSTANCE resources, HWND owner)
        : templateId(templateId), resources(resources), owner(owner)
    {
    }
    // IDOK or IDCANCEL as the dialog ended; -1 when it could not be created.
    INT_PTR DoModal();

protected:
    virtual void DoDataExchange(DataExchange& exchange) {}
    // TRUE when the message was handled and goes no further.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnInitDialog();
    virtual void OnCancel();
    virtual void OnOK();
    // A WM_COMMAND other than IDOK and IDCANCEL; true when handled.
    virtual bool OnCommand(int id, int code) { return false; }

    void UpdateData(bool saveAndValidate);
    void EndDialog(INT_PTR result);

    HWND window = 0;

private:
    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void runModalLoop();

    int templateId;
    HINSTANCE resources;
    HWND owner;
    bool running = false;
    INT_PTR result = IDCANCEL;
};
