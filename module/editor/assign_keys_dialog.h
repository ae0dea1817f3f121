// The "Assign keys" dialog opened by HOOKDEF.
#pragma once

#include "editor/modal_dialog.h"
#include "keys/assignment_table.h"

extern "C" {
// 1 while the dialog waits for the next key: kept for the module's life, so a capture armed
// when the dialog closed still waits at the next opening.
extern int captureArmed;

void hookDefCommand();
}

class AssignKeysDialog : public ModalDialog {
public:
    explicit AssignKeysDialog(HWND owner);

protected:
    void DoDataExchange(DataExchange& exchange) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void OnNextKey();
    void OnAssign();
    void OnDelete();
    void OnSelchangeList();
    void fillList();
    void showChord(const char* text);

    DialogButton deleteButton;
    DialogButton assignButton;
    DialogButton nextKeyButton;
    DialogListBox list;
    char commandText[ASSIGNMENT_FIELD_SIZE];
    // The chord Assign binds: as captured, or the key of the row last selected.
    char chord[ASSIGNMENT_FIELD_SIZE];
};
