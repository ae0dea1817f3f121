// Vorel's assignment table, compiled in here: setting and removing entries, the editor key it
// saves to, and its lookup against a walk of the table over random tables.
#include "import_patch.h"
#include "keys_support.h"

#include <cwchar>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- table operations

TEST_F(VorelTest, SetAssignmentReplacesInPlaceOrAppends)
{
    loadAssignments();  // no loader key: empty
    EXPECT_EQ(0, setAssignment("CTRL+A", "one "));
    EXPECT_EQ(1, setAssignment("F2", "two "));
    EXPECT_EQ(2, setAssignment("ALT+Q", "three "));
    EXPECT_EQ(1, setAssignment("F2", "TWO "));
    EXPECT_EQ((Rows{"CTRL+A=one ", "F2=TWO ", "ALT+Q=three "}), tableRows());
    EXPECT_EQ(3, setAssignment("f2", "four ")) << "keys compare case-sensitively";
    EXPECT_EQ(4, (int)tableRows().size());
    EXPECT_EQ(0, setAssignment("CTRL+A", std::string(40, 'L').c_str()));
    EXPECT_STREQ(std::string(31, 'L').c_str(), assignmentTable.entries[0].command) << "cut to the field";
    EXPECT_STREQ("F2", assignmentTable.entries[1].key) << "the next entry is untouched";
}

TEST_F(VorelTest, SetAssignmentRefusesAnEightyFirstChord)
{
    loadAssignments();
    for (int i = 0; i < ASSIGNMENT_SLOTS; ++i) {
        char chord[16];
        snprintf(chord, sizeof chord, "K%02d", i);
        ASSERT_EQ(i, setAssignment(chord, "SNAP ")) << chord;
    }
    EXPECT_EQ(-1, setAssignment("F1", "ORTHO "));
    EXPECT_EQ(ASSIGNMENT_SLOTS, assignmentTable.count);
    EXPECT_STREQ("K79", assignmentTable.entries[79].key);
    EXPECT_EQ(42, setAssignment("K42", "ORTHO ")) << "a bound chord is still replaced in a full table";
    EXPECT_STREQ("ORTHO ", assignmentTable.entries[42].command);
}

TEST_F(VorelTest, RemoveAssignmentKeepsTheOrder)
{
    loadAssignments();
    setAssignment("CTRL+A", "one ");
    setAssignment("F2", "two ");
    setAssignment("ALT+Q", "three ");
    removeAssignment(0);
    EXPECT_EQ((Rows{"F2=two ", "ALT+Q=three "}), tableRows());
    removeAssignment(-1);
    removeAssignment(2);
    EXPECT_EQ((Rows{"F2=two ", "ALT+Q=three "}), tableRows()) << "no entry at that index";
    removeAssignment(1);
    EXPECT_EQ((Rows{"F2=two "}), tableRows());
    removeAssignment(0);
    EXPECT_EQ(Rows{}, tableRows());
}

// ---- the editor key

typedef LONG(WINAPI* SetValueFn)(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD);

// The registry counts a zero just past a string's bytes as a terminating zero its writer forgot,
// which would hide a save that leaves it out: here the bytes counted are followed by one that is
// not zero, so the registry stores exactly what the table counted.
LONG WINAPI setValueAsCounted(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    std::string followed = std::string((const char*)data, size) + '\x01';
    auto real = (SetValueFn)(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegSetValueExA");
    return real(key, name, reserved, type, (const BYTE*)followed.data(), size);
}

TEST_F(VorelTest, SaveAndDeleteWriteOnlyAnExistingEditorKey)
{
    EXPECT_NE(ERROR_SUCCESS, saveAssignment("F1", "SNAP "));
    EXPECT_NE(ERROR_SUCCESS, deleteAssignment("F1"));
    EXPECT_FALSE(keyExists(editorKey)) << "the module never creates its keys";

    writeValues(editorKey, {});
    {
        ImportPatch patch(GetModuleHandleA(0), "RegSetValueExA", (void*)setValueAsCounted);
        ASSERT_TRUE(patch.applied()) << "the table compiled in here imports RegSetValueExA";
        EXPECT_EQ(ERROR_SUCCESS, saveAssignment("CTRL+L", "SNAP "));
    }
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, editorKey, 0, KEY_READ, &key));
    // Read as stored: the 8-bit query supplies a missing terminating zero itself.
    wchar_t data[16];
    wmemset(data, 0x5555, 16);
    DWORD type = 0, size = sizeof data;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"CTRL+L", 0, &type, (BYTE*)data, &size));
    EXPECT_EQ((DWORD)REG_SZ, type);
    EXPECT_EQ(6 * sizeof(wchar_t), size) << "the command and its terminating zero";
    EXPECT_EQ(0, wmemcmp(L"SNAP \0", data, 6));
    EXPECT_EQ(ERROR_SUCCESS, deleteAssignment("CTRL+L"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "CTRL+L", 0, 0, 0, 0));
    EXPECT_NE(ERROR_SUCCESS, deleteAssignment("CTRL+L"));
    RegCloseKey(key);
    EXPECT_FALSE(keyExists(loaderKey)) << "writes go to the editor key only";
}

// ---- the lookup, against a walk of the table

// Keys as chords are made, others that share their first bytes or their last, and texts of up to
// 31 bytes, so that buckets hold several entries and keys differ in one byte only.
std::string randomKey(std::mt19937& rng)
{
    static const char* const prefixes[] = {"", "CTRL+", "ALT+", "CTRL+ALT+"};
    static const char* const names[] = {"A", "B", "Z", "5", "F1", "F9", "Up", "", "\xE9", "a", "F", "1"};
    switch (rng() % 3) {
    case 0: return std::string(prefixes[rng() % 4]) + names[rng() % 12];
    case 1: return std::string(prefixes[rng() % 4]) + names[rng() % 12] + names[rng() % 12];
    default: {
        std::string key(1 + rng() % 31, 'x');
        for (char& c : key)
            c = "CTRL+AF9\x80\xFF"[rng() % 10];
        return key;
    }
    }
}

// The live keys, each with one byte changed, cut short or made longer, and fresh random keys.
std::vector<std::string> probes(std::mt19937& rng)
{
    std::vector<std::string> chords = {""};
    for (int i = 0; i < assignmentTable.count; ++i) {
        std::string key = assignmentTable.entries[i].key;
        chords.push_back(key);
        if (!key.empty()) {
            std::string changed = key;
            changed[rng() % key.size()] ^= 1 << (rng() % 8);
            chords.push_back(changed);
            chords.push_back(key.substr(0, key.size() - 1));
        }
        chords.push_back(key + "A");
    }
    for (int i = 0; i < 10; ++i)
        chords.push_back(randomKey(rng));
    return chords;
}

// From every entry, the next one holding the same key.
::testing::AssertionResult nextSameAsWalk()
{
    for (int i = 0; i < assignmentTable.count; ++i) {
        const char* key = assignmentTable.entries[i].key;
        if (nextAssignment(key, i) != walkFind(key, i + 1))
            return ::testing::AssertionFailure()
                   << "after entry " << i << " \"" << key << "\": " << nextAssignment(key, i) << ", the walk gives "
                   << walkFind(key, i + 1);
    }
    return ::testing::AssertionSuccess();
}

bool hasEqualKeys()
{
    for (int i = 0; i < assignmentTable.count; ++i)
        if (walkFind(assignmentTable.entries[i].key, i + 1) >= 0)
            return true;
    return false;
}

TEST_F(VorelTest, LookupFindsWhatAWalkOfTheTableFinds)
{
    const unsigned kSeed = 20240611;
    std::mt19937 rng(kSeed);
    int tablesWithEqualKeys = 0;
    for (int table = 0; table < 120; ++table) {
        // Some tables start from the loader key, the rest from an empty table.
        deleteKey(loaderKey);
        if (table % 4 == 0) {
            std::vector<Value> values;
            for (int n = rng() % 90; n > 0; --n)
                values.push_back(text(randomKey(rng), "SNAP "));
            writeValues(loaderKey, values);
        }
        loadAssignments();
        bool equalKeys = false;
        for (int step = 0; step < 100; ++step) {
            unsigned action = rng() % 10;
            if (action < 6) {
                setAssignment(randomKey(rng).c_str(), "ORTHO ");
            } else if (action < 8) {
                removeAssignment((int)(rng() % (assignmentTable.count + 1)));
            } else if (action < 9 && assignmentTable.count > 0) {
                // A chord longer than a field is cut when stored, so the table can come to hold
                // two equal keys: the lookup must give both, in order.
                std::string key = assignmentTable.entries[rng() % assignmentTable.count].key;
                setAssignment(
                    (key + std::string(ASSIGNMENT_FIELD_SIZE, 'L')).substr(0, ASSIGNMENT_FIELD_SIZE + 8).c_str(),
                    "SNAP ");
            } else {
                setAssignment(assignmentTable.count ? assignmentTable.entries[0].key : "F1", "PICK ");
            }
            equalKeys = equalKeys || hasEqualKeys();
            for (const std::string& chord : probes(rng))
                ASSERT_TRUE(sameAsWalk(chord)) << "seed " << kSeed << ", table " << table << ", step " << step;
            ASSERT_TRUE(nextSameAsWalk()) << "seed " << kSeed << ", table " << table << ", step " << step;
        }
        tablesWithEqualKeys += equalKeys;
    }
    EXPECT_GT(tablesWithEqualKeys, 10) << "the tables must cover keys bound twice";
}

}  // namespace
