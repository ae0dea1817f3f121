// The 80-slot table of key bindings, filled from the loader key and written to the editor key.
#include "keys/assignment_table.h"

#include <string.h>
#include <windows.h>

// The loader key holds the bindings read at HOOK; the dialog writes to the editor key, so its
// changes last until the next refill. Neither key is ever created here.
static const char loaderKey[] = "Software\\Quintan\\Vorel2000";
static const char editorKey[] = "Software\\Quintan\\Vorel";

// Registry names and data of up to 79 characters fit the loader's buffers.
#define LOADER_BUFFER_SIZE 80

extern "C" {
AssignmentTable assignmentTable;
AssignmentIndex assignmentIndex;
}

static void indexAssignments()
{
    memset(assignmentIndex.bucketFirstLink, 0, sizeof assignmentIndex.bucketFirstLink);
    // From the last entry back, each going to the front of its chain: chains run in table order.
    for (int i = assignmentTable.count - 1; i >= 0; --i) {
        unsigned bucket = keyBucket(assignmentTable.entries[i].key);
        assignmentIndex.nextLink[i] = assignmentIndex.bucketFirstLink[bucket];
        assignmentIndex.bucketFirstLink[bucket] = (unsigned char)(i + 1);
    }
}

// Copies length bytes of text into a field and ends it; callers keep length below the field size.
static void storeField(char* field, const char* text, size_t length)
{
    memcpy(field, text, length);
    field[length] = 0;
}

// Cuts rather than overruns: the dialog's buffers already hold no more than a field does.
static void copyField(char* field, const char* text)
{
    storeField(field, text, strnlen(text, ASSIGNMENT_FIELD_SIZE - 1));
}

// Values added to the loader key while it is read shift the enumeration, so a name can come round
// twice; the first reading stays.
static bool loadedBefore(const char* key)
{
    for (int i = 0; i < assignmentTable.count; ++i)
        if (sameKey(assignmentTable.entries[i].key, key))
            return true;
    return false;
}

static void readLoaderValues(HKEY key)
{
    assignmentTable.count = 0;
    for (DWORD index = 0; assignmentTable.count < ASSIGNMENT_SLOTS; ++index) {
        char name[LOADER_BUFFER_SIZE];
        char data[LOADER_BUFFER_SIZE];
        DWORD nameLength = sizeof name;
        DWORD dataSize = sizeof data;
        DWORD type;
        LONG result = RegEnumValueA(key, index, name, &nameLength, 0, &type, (BYTE*)data, &dataSize);
        // A value too long for the buffers is too long for a field: the next one may fit.
        if (result == ERROR_MORE_DATA)
            continue;
        // The end of the values, or none can be read any more (the key deleted under its handle,
        // access lost): each further index would fail alike. What was read stays.
        if (result != ERROR_SUCCESS)
            break;
        // Data need not end in a zero (REG_SZ stored without one, other types): only the
        // dataSize bytes the registry returned are looked at.
        size_t commandLength = strnlen(data, dataSize);
        // A cut name or command would bind or run something other than what was stored.
        if (nameLength == 0 || commandLength == 0 || nameLength >= ASSIGNMENT_FIELD_SIZE ||
            commandLength >= ASSIGNMENT_FIELD_SIZE)
            continue;
        KeyAssignment& entry = assignmentTable.entries[assignmentTable.count];
        storeField(entry.key, name, nameLength);
        if (loadedBefore(entry.key))
            continue;
        storeField(entry.command, data, commandLength);
        ++assignmentTable.count;
    }
}

// What tells that the key changed: any write moves its last-write time, and the value count
// shows a change within one tick of the clock.
struct LoaderKeyState {
    DWORD valueCount;
    FILETIME lastWrite;
};

static bool readKeyState(HKEY key, LoaderKeyState& state)
{
    LONG result = RegQueryInfoKeyA(key, 0, 0, 0, 0, 0, 0, &state.valueCount, 0, 0, 0, &state.lastWrite);
    return result == ERROR_SUCCESS;
}

static bool sameKeyState(const LoaderKeyState& a, const LoaderKeyState& b)
{
    return a.valueCount == b.valueCount && CompareFileTime(&a.lastWrite, &b.lastWrite) == 0;
}

// Values are read by index, so a value deleted by another program while the key is read moves
// the ones after it down past the reader, which never sees them. A reading during which the key
// did not change holds the key as it was; one during which it did is done again, a few times at
// most, so that a key that never rests cannot hold the loader: the last reading then stays.
#define LOADER_READINGS 4

static void fillFromLoaderKey()
{
    assignmentTable.count = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (int reading = 0; reading < LOADER_READINGS; ++reading) {
        LoaderKeyState before, after;
        bool known = readKeyState(key, before);
        readLoaderValues(key);
        // A key whose state cannot be asked for (deleted under its handle) is read no further.
        if (!known || !readKeyState(key, after) || sameKeyState(before, after))
            break;
    }
    RegCloseKey(key);
}

extern "C" void loadAssignments()
{
    fillFromLoaderKey();
    indexAssignments();
}

extern "C" int setAssignment(const char* chord, const char* command)
{
    for (int i = 0; i < assignmentTable.count; ++i) {
        if (strcmp(assignmentTable.entries[i].key, chord) == 0) {
            copyField(assignmentTable.entries[i].command, command);
            indexAssignments();
            return i;
        }
    }
    if (assignmentTable.count >= ASSIGNMENT_SLOTS)
        return -1;
    KeyAssignment& entry = assignmentTable.entries[assignmentTable.count];
    copyField(entry.key, chord);
    copyField(entry.command, command);
    ++assignmentTable.count;
    indexAssignments();
    return assignmentTable.count - 1;
}

extern "C" void removeAssignment(int index)
{
    if (index < 0 || index >= assignmentTable.count)
        return;
    for (int i = index + 1; i < assignmentTable.count; ++i) {
        strcpy(assignmentTable.entries[i - 1].key, assignmentTable.entries[i].key);
        strcpy(assignmentTable.entries[i - 1].command, assignmentTable.entries[i].command);
    }
    --assignmentTable.count;
    indexAssignments();
}

extern "C" long saveAssignment(const char* chord, const char* command)
{
    HKEY key;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, editorKey, 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS)
        return result;
    result = RegSetValueExA(key, chord, 0, REG_SZ, (const BYTE*)command, (DWORD)strlen(command) + 1);
    RegCloseKey(key);
    return result;
}

extern "C" long deleteAssignment(const char* chord)
{
    HKEY key;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, editorKey, 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS)
        return result;
    result = RegDeleteValueA(key, chord);
    RegCloseKey(key);
    return result;
}
