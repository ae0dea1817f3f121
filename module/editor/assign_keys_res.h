// Ids of the Assign keys dialog, shared by its resource script and its code. The numbers are the
// dialog's own since its first release (template 131, controls 1027-1032 and 3100): session scripts
// and tests name the controls by them (`dialog click 1030`), so they never change.
#define IDD_ASSIGN_KEYS 131

#define IDC_NEXT_KEY 1027
#define IDC_KEY 1028
#define IDC_ASSIGN 1030
#define IDC_DELETE 1031
#define IDC_LIST 1032
#define IDC_COMMAND 3100
