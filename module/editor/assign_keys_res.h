// Ids of the Assign keys dialog, shared by its resource script and its code.
#define IDD_ASSIGN_KEYS 131

#define IDC_NEXT_KEY 1027
#define IDC_KEY 1028
#define IDC_ASSIGN 1030
#define IDC_DELETE 1031
#define IDC_LIST 1032
#define IDC_COMMAND 3100
