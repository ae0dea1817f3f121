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
long saveAssignment(const char* chord, const char* command);
long deleteAssignment(const char* chord);
}

// An index over the keys, so that a lookup compares only the few entries whose key falls in the
// chord's bucket. Each bucket chains its entries in table order. A link is an entry's index + 1
// and 0 ends a chain, so the all-zero index of a freshly loaded module is the empty table's.
// Kept by the functions above with every change of the table; read only by the lookup below,
// which is inline so that the keyboard filter makes no call for it.
#define INDEX_BUCKETS 256

struct AssignmentIndex {
    unsigned char bucketFirstLink[INDEX_BUCKETS];
    unsigned char nextLink[ASSIGNMENT_SLOTS];
};

extern "C" {
extern AssignmentIndex assignmentIndex;
}

// FNV-1a, folded into a bucket.
static inline unsigned keyBucket(const char* key)
{
    unsigned hash = 2166136261u;
    for (; *key; ++key)
        hash = (hash ^ (unsigned char)*key) * 16777619u;
    return (hash ^ (hash >> 16)) % INDEX_BUCKETS;
}

// Byte-wise, as strcmp, without a call into the C runtime for texts of a few characters.
static inline bool sameKey(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
        if (!*a)
            return true;
    return false;
}

// The first entry from link on along its chain whose key equals chord, or -1.
static inline int matchAlongChain(const char* chord, int link)
{
    for (; link; link = assignmentIndex.nextLink[link - 1])
        if (sameKey(assignmentTable.entries[link - 1].key, chord))
            return link - 1;
    return -1;
}

// The entries whose key equals chord (byte-wise), in table order, as a walk of the table finds
// them but without comparing every entry: the first, or -1 for none; then the next after index,
// an entry holding chord, or -1 after the last.
static inline int firstAssignment(const char* chord)
{
    return matchAlongChain(chord, assignmentIndex.bucketFirstLink[keyBucket(chord)]);
}

static inline int nextAssignment(const char* chord, int index)
{
    if (index < 0 || index >= assignmentTable.count)
        return -1;
    // Entry index holds chord, so the rest of its chain is the rest of chord's bucket.
    return matchAlongChain(chord, assignmentIndex.nextLink[index]);
}
