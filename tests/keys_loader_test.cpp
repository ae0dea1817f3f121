// Vorel's loader, which fills the assignment table from the loader key: through the DLL and its
// filter, and compiled in here, directly, with names and data of every length and type, names the
// registry gives twice, and more values than the table's 80 slots.
#include "keys_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- the loader key, through the DLL

TEST_F(VorelTest, ANameTheRegistryGivesTwiceIsBoundOnce)
{
    // The registry gives a name in the system's 8-bit code page, so a full-width "F1" stored
    // beside the ordinary one is read as a second "F1". The first binding stays and runs once.
    writeValues(loaderKey, {text("F1", "ORTHO ")});
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, KEY_ALL_ACCESS, &key));
    const wchar_t wideName[] = L"\xFF26\x0031", wideData[] = L"SNAP ";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, wideName, 0, REG_SZ, (const BYTE*)wideData, sizeof wideData));
    char name[80];
    DWORD nameLength = sizeof name;
    LONG result = RegEnumValueA(key, 1, name, &nameLength, 0, 0, 0, 0);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || strcmp(name, "F1") != 0)
        GTEST_SKIP() << "this system does not read the full-width name as F1";
    loadAssignments();
    EXPECT_EQ(Rows{"F1=ORTHO "}, tableRows());
    start({});
    EXPECT_EQ("Command: ORTHO\northomode = 1\n", press("F1"));
    MSG msg = {};
    msg.message = WM_KEYDOWN;
    msg.lParam = 1 | (MapVirtualKeyA(VK_F1, MAPVK_VK_TO_VSC) << 16);
    hostFilterAt(0)(&msg);
    EXPECT_EQ((UINT)WM_CHAR, msg.message);
    EXPECT_EQ((WPARAM)8, msg.wParam);
}

struct LoaderCase {
    const char* what;
    std::vector<Value> values;
    const char* chord;
    std::string runs;  // the transcript the key press gives
};

TEST_F(VorelTest, LoaderKeyEdgeCasesThroughTheFilter)
{
    std::vector<Value> eighty = fillers(79), eightyOne = fillers(80);
    eighty.push_back(text("F1", "SNAP "));
    eightyOne.push_back(text("F1", "SNAP "));
    // 85 values, of which the first five are skipped: F1 still fills the 80th slot.
    std::vector<Value> eightyAfterSkipped;
    for (const char* name : {"0", "1", "2", "3", "4"})
        eightyAfterSkipped.push_back(text(name, ""));
    for (const Value& filler : eighty)
        eightyAfterSkipped.push_back(filler);
    const std::string z25(25, 'Z'), z27(27, 'Z');
    const LoaderCase cases[] = {
        {"no loader key", {}, "F1", ""},
        {"31 characters of data",
         {text("F1", "SNAP " + z25 + " ")},
         "F1",
         "Command: SNAP\nsnapmode = 1\n" + unknown(z25)},
        // Cut to 31, it would still run SNAP.
        {"32 characters of data", {text("F1", "SNAP " + z27)}, "F1", ""},
        // Taken by its raw size, it would run on into the next entry's key.
        {"32 bytes of data without a terminating zero",
         {{"F1", REG_SZ, "SNAP " + z27}, text("F2", "ORTHO ")},
         "F1",
         ""},
        {"data of another type, no terminating zero, after longer data",
         {text("E", std::string(30, 'Q')), {"F1", REG_BINARY, "SNAP "}},
         "F1",
         "Command: SNAP\nsnapmode = 1\n"},
        {"REG_SZ stored without its zero", {{"F1", REG_SZ, "ORTHO "}}, "F1", "Command: ORTHO\northomode = 1\n"},
        {"empty data between good values", {text("E", "ORTHO "), text("F1", ""), text("F2", "SNAP ")}, "F1", ""},
        {"the value after empty data",
         {text("E", "ORTHO "), text("F1", ""), text("F2", "SNAP ")},
         "F2",
         "Command: SNAP\nsnapmode = 1\n"},
        {"the 80th value", eighty, "F1", "Command: SNAP\nsnapmode = 1\n"},
        {"the 81st value", eightyOne, "F1", ""},
        {"the 80th binding after five skipped values", eightyAfterSkipped, "F1", "Command: SNAP\nsnapmode = 1\n"},
    };
    start({});
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const LoaderCase& c = cases[i];
        deleteKey(loaderKey);
        if (!c.values.empty())
            writeValues(loaderKey, c.values);
        hostSetVar("snapmode", 0);
        hostSetVar("orthomode", 0);
        refill();
        EXPECT_EQ(c.runs, press(c.chord)) << "case " << i << ": " << c.what;
        EXPECT_STREQ("", hostPendingInput()) << "case " << i << ": " << c.what;
        while (*hostPendingInput())
            hostTypeChar('\b');
    }
    EXPECT_FALSE(keyExists(editorKey)) << "the module never creates its keys";
}

// ---- the loader, directly

struct Entry {
    const char* key;
    const char* command;
};

struct DirectLoaderCase {
    const char* what;
    bool createKey;
    std::vector<Value> values;
    std::vector<Entry> loaded;
};

std::string padded(const char* head, size_t length) { return (head + std::string(length, '.')).substr(0, length); }

TEST_F(VorelTest, LoaderFillsTheTableFromTheRegistry)
{
    const std::string q(200, 'q');
    const std::string n31 = padded("N31", 31), n32 = padded("N32", 32), n79 = padded("N79", 79),
                      n80 = padded("N80", 80), n200 = padded("N200", 200);
    const std::string d31 = padded("d31", 31), q30(30, 'Q');
    const DirectLoaderCase cases[] = {
        {"no key", false, {}, {}},
        {"empty key", true, {}, {}},
        {"empty data between good values",
         true,
         {text("A", "one "), text("B", ""), {"C", REG_SZ, ""}, text("D", "four ")},
         {{"A", "one "}, {"D", "four "}}},
        {"the unnamed value", true, {text("", "zero "), text("A", "one ")}, {{"A", "one "}}},
        {"names of 31, 32, 79, 80 and 200 characters",
         true,
         {text("A", "first "), text(n200, "x"), text(n31, "x"), text(n32, "x"), text(n79, "x"), text(n80, "x"),
          text("Z", "last ")},
         {{"A", "first "}, {n31.c_str(), "x"}, {"Z", "last "}}},
        {"data of 31, 32, 79, 80 and 200 characters",
         true,
         {text("A", d31), text("B", padded("d32", 32)), text("C", padded("d79", 79)), text("D", padded("d80", 80)),
          text("E", q), text("F", "last ")},
         {{"A", d31.c_str()}, {"F", "last "}}},
        {"data without a terminating zero",
         true,
         {text("A", q30), {"B", REG_BINARY, "SNAP "}, {"C", REG_SZ, "ORTHO"}, {"D", REG_BINARY, padded("b80", 80)}},
         {{"A", q30.c_str()}, {"B", "SNAP "}, {"C", "ORTHO"}}},
        {"32 bytes without a terminating zero",
         true,
         {{"A", REG_BINARY, padded("b32", 32)}, text("B", "next ")},
         {{"B", "next "}}},
        {"other types",
         true,
         {{"A", REG_DWORD, std::string("AB \0", 4)},
          {"B", REG_DWORD, std::string(4, '\0')},
          {"C", REG_EXPAND_SZ, std::string("PICK \0", 6)},
          {"D", REG_MULTI_SZ, std::string("SELECT \0ORTHO \0\0", 16)},
          {"E", REG_BINARY, ""}},
         {{"A", "AB "}, {"C", "PICK "}, {"D", "SELECT "}}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const DirectLoaderCase& c = cases[i];
        deleteKey(loaderKey);
        if (c.createKey)
            writeValues(loaderKey, c.values);
        // Leftovers from an earlier fill must go.
        setAssignment("F9", "stale ");
        loadAssignments();
        ASSERT_EQ((int)c.loaded.size(), assignmentTable.count) << "case " << i << ": " << c.what;
        for (size_t e = 0; e < c.loaded.size(); ++e) {
            EXPECT_STREQ(c.loaded[e].key, assignmentTable.entries[e].key) << "case " << i << " entry " << e;
            EXPECT_STREQ(c.loaded[e].command, assignmentTable.entries[e].command) << "case " << i << " entry " << e;
        }
        EXPECT_EQ(c.createKey, keyExists(loaderKey)) << "case " << i << ": the loader never creates its key";
    }
}

TEST_F(VorelTest, LoaderStopsAtEightySlots)
{
    for (int extra : {0, 1, 20}) {
        deleteKey(loaderKey);
        writeValues(loaderKey, fillers(ASSIGNMENT_SLOTS + extra));
        loadAssignments();
        // count lies right after the slots: a write past them would show here first.
        ASSERT_EQ(ASSIGNMENT_SLOTS, assignmentTable.count) << extra << " beyond 80";
        EXPECT_STREQ("A00", assignmentTable.entries[0].key) << extra << " beyond 80";
        EXPECT_STREQ("A79", assignmentTable.entries[79].key) << extra << " beyond 80";
    }
}

}  // namespace
