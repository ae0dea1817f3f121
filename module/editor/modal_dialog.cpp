// The modal loop, window procedure and data exchange behind ModalDialog.
#include "editor/modal_dialog.h"

#include "host_interface.h"

void DataExchange::Text(int id, char* value, int size)
{
    if (saveAndValidate)
        GetDlgItemTextA(dialog, id, value, size);
    else
        SetDlgItemTextA(dialog, id, value);
}

INT_PTR ModalDialog::DoModal()
{
    // The owner takes no input while the dialog runs; disabled before the dialog exists so no
    // click slips in between.
    bool ownerDisabled = owner && IsWindowEnabled(owner);
    if (ownerDisabled)
        ::EnableWindow(owner, FALSE);
    // The template comes from the instance the opener made current with pushResourceHandle.
    HWND created = CreateDialogParamA(resources, MAKEINTRESOURCEA(templateId), owner, dialogProc, (LPARAM)this);
    if (created) {
        runModalLoop();
        // Hidden first and the owner enabled before the window goes, so activation returns
        // to the owner and not to some other application.
        SetWindowPos(created, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (ownerDisabled)
        ::EnableWindow(owner, TRUE);
    if (!created)
        return -1;
    if (owner && GetActiveWindow() == created)
        SetActiveWindow(owner);
    DestroyWindow(created);
    window = 0;
    return result;
}

void ModalDialog::runModalLoop()
{
    running = true;
    MSG msg;
    while (running) {
        // The owner hears when the queue runs dry, as it does from every modal loop: the host
        // goes on with its own work (queued input, scripted actions) in that turn.
        if (!PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE) && owner)
            SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)window);
        if (!running)
            break;
        BOOL got = GetMessageA(&msg, 0, 0, 0);
        if (got == -1)
            break;
        if (got == 0) {
            // WM_QUIT belongs to the outer loop.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

BOOL ModalDialog::PreTranslateMessage(MSG* msg)
{
    // The dialog's keyboard handling: Tab, Enter, Escape and the rest.
    return IsDialogMessageA(window, msg);
}

BOOL ModalDialog::OnInitDialog()
{
    UpdateData(false);
    return TRUE;
}

void ModalDialog::OnCancel() { EndDialog(IDCANCEL); }

void ModalDialog::OnOK()
{
    UpdateData(true);
    EndDialog(IDOK);
}

void ModalDialog::UpdateData(bool saveAndValidate)
{
    DataExchange exchange(window, saveAndValidate);
    DoDataExchange(exchange);
}

void ModalDialog::EndDialog(INT_PTR value)
{
    result = value;
    running = false;
}

INT_PTR CALLBACK ModalDialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        ModalDialog* dialog = (ModalDialog*)lParam;
        SetWindowLongPtrA(window, DWLP_USER, (LONG_PTR)dialog);
        dialog->window = window;
        return dialog->OnInitDialog();
    }
    ModalDialog* dialog = (ModalDialog*)GetWindowLongPtrA(window, DWLP_USER);
    if (!dialog || message != WM_COMMAND)
        return FALSE;
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    // Enter, Escape, Close and the caption's close box all arrive as clicks of IDOK or IDCANCEL.
    if (id == IDOK && code == BN_CLICKED) {
        dialog->OnOK();
        return TRUE;
    }
    if (id == IDCANCEL && code == BN_CLICKED) {
        dialog->OnCancel();
        return TRUE;
    }
    return dialog->OnCommand(id, code) ? TRUE : FALSE;
}
