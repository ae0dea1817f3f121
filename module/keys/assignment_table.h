// The in-memory table of key bindings and its registry store.
#pragma once

#define ASSIGNMENT_FIELD_SIZE 32
#define ASSIGNMENT_SLOTS 80

struct KeyAssignment {
    char key[ASSIGNMENT_FIELD_SIZE];
    char command[ASSIGNMENT_FIELD_SIZE];
};

struct AssignmentTable {
    KeyAssignment entries[ASSIGNMENT_SLOTS];
    int count;
};

extern "C" {
// Read directly; changed only through the functions below, which keep the lookup's index with it.
extern AssignmentTable assignmentTable;

void loadAssignments();
// Gives the index of the entry holding chord, or -1 when the chord is new and the table is full.
int setAssignment(const char* chord, const char* command);
void removeAssignment(int index);
// The entries whose key equals chord (byte-wise), in table order, as a walk of the table finds
// them but without comparing every entry: the first, or -1 for none; then the next after index,
// an entry holding chord, or -1 after the last.
int firstAssignment(const char* chord);
int nextAssignment(const char* chord, int index);
long saveAssignment(const char* chord, const char* command);
long deleteAssignment(const char* chord);
}
