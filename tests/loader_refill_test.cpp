// In-process tests of the loader while another program changes the loader key under it: the
// registry's answers to the loader's reads are scripted, and the key is changed at a chosen read.
// The loader is compiled in here, and Vorel.arx is loaded into the stand-in host and refilled by
// UNHOOK and HOOK.
#include "host_control.h"
#include "import_patch.h"
#include "keys/assignment_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char loaderKey[] = "Software\\Quintan\\Vorel2000";

void setValue(const char* name, const char* text)
{
    HKEY key;
    LONG created = RegCreateKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0);
    ASSERT_EQ(ERROR_SUCCESS, created);
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
    RegCloseKey(key);
}

void deleteValue(const char* name)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, KEY_ALL_ACCESS, &key));
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// The key before each case: F1 to F6, which the registry lists in that order.
const char* const sixNames[] = {"F1", "F2", "F3", "F4", "F5", "F6"};
const char* const sixTexts[] = {"one ", "two ", "three ", "four ", "five ", "six "};

void writeSixBindings()
{
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, loaderKey);
    for (int i = 0; i < 6; ++i)
        setValue(sixNames[i], sixTexts[i]);
}

// What another program does to the key when the loader reads index kChangeAt, before the registry
// answers that read: the moment is the test's, not the scheduler's.
enum KeyChange {
    kNoChange,
    kValueBeforeDeleted,  // F1 goes: F4 moves down past the reader
    kValueBeforeDeletedOneAdded,  // F1 goes and F9 comes: the value count stays
    kChangedAtEveryReading,  // F1 goes, comes back, goes, ...: the key never rests
};
const DWORD kChangeAt = 3;
// Far more reads than the loader needs: one still reading past them has not seen the end.
const int kReadLimit = 200;

typedef LONG(WINAPI* EnumValueFn)(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
// The system's own, reached without going through an import slot that may be patched.
EnumValueFn realEnumValue()
{
    return (EnumValueFn)(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegEnumValueA");
}

struct ScriptedReads {
    KeyChange change;
    int readings;  // readings begun: reads of index 0
    int reads;
    bool f1Present;
};
ScriptedReads scripted;

void changeKey()
{
    ScriptedReads& s = scripted;
    if (s.change == kNoChange || (s.change != kChangedAtEveryReading && s.readings > 1))
        return;
    if (s.f1Present)
        deleteValue("F1");
    else
        setValue("F1", "one ");
    s.f1Present = !s.f1Present;
    if (s.change == kValueBeforeDeletedOneAdded)
        setValue("F9", "nine ");
}

LONG WINAPI scriptedEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                              LPBYTE data, LPDWORD dataSize)
{
    ScriptedReads& s = scripted;
    if (++s.reads > kReadLimit)
        return ERROR_NO_MORE_ITEMS;
    if (index == 0)
        ++s.readings;
    if (index == kChangeAt)
        changeKey();
    return realEnumValue()(key, index, name, nameLength, reserved, type, data, dataSize);
}

struct ChangeCase {
    const char* what;
    KeyChange change;
    std::vector<std::string> loaded;  // KEY=command, in table order
    int readings;
};

const ChangeCase changeCases[] = {
    {"the key left alone", kNoChange, {"F1=one ", "F2=two ", "F3=three ", "F4=four ", "F5=five ", "F6=six "}, 1},
    // Read again, so F4, which never left the key, is bound.
    {"a value before the reader deleted",
     kValueBeforeDeleted,
     {"F2=two ", "F3=three ", "F4=four ", "F5=five ", "F6=six "},
     2},
    {"a value before the reader deleted and another added",
     kValueBeforeDeletedOneAdded,
     {"F2=two ", "F3=three ", "F4=four ", "F5=five ", "F6=six ", "F9=nine "},
     2},
    // Four readings at most; the fourth, which F1 came back in after it was read past, stays.
    {"the key changed at every reading",
     kChangedAtEveryReading,
     {"F2=two ", "F3=three ", "F4=four ", "F5=five ", "F6=six "},
     4},
};

void prepareChange(const ChangeCase& c)
{
    writeSixBindings();
    scripted = ScriptedReads();
    scripted.change = c.change;
    scripted.f1Present = true;
}

std::vector<std::string> tableRows()
{
    std::vector<std::string> rows;
    for (int i = 0; i < assignmentTable.count; ++i) {
        const KeyAssignment& entry = assignmentTable.entries[i];
        rows.push_back(std::string(entry.key) + "=" + entry.command);
    }
    return rows;
}

class LoaderRefillTest : public HostTest {
protected:
    // Keys are named by the system on a desktop of the host's own, as in a headless host.
    static void SetUpTestSuite() { ASSERT_TRUE(hostCreateMainWindow(false)); }
};

TEST_F(LoaderRefillTest, LoaderReadsAKeyThatChangedUnderItAgain)
{
    ImportPatch patch(GetModuleHandleA(0), "RegEnumValueA", (void*)scriptedEnumValue);
    ASSERT_TRUE(patch.applied()) << "the loader compiled in here imports RegEnumValueA";
    for (size_t i = 0; i < sizeof changeCases / sizeof changeCases[0]; ++i) {
        const ChangeCase& c = changeCases[i];
        prepareChange(c);
        loadAssignments();
        EXPECT_LE(scripted.reads, kReadLimit) << "case " << i << ": " << c.what;
        EXPECT_EQ(c.loaded, tableRows()) << "case " << i << ": " << c.what;
        EXPECT_EQ(c.readings, scripted.readings) << "case " << i << ": " << c.what;
    }
}

// What the host prints when a chord's bound text runs: the text is no command it knows.
std::string runs(const std::string& text)
{
    std::string word = text.substr(0, text.size() - 1);
    return "Command: " + word + "\nUnknown command \"" + word + "\".\n";
}

// The host's output when F1 + n is pressed, handed to the module's filter as the host hands it.
std::string press(int n)
{
    MSG msg = {};
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F1 + n;
    msg.lParam = (LPARAM)(MapVirtualKeyA(VK_F1 + n, MAPVK_VK_TO_VSC) << 16) | 1;
    transcript.clear();
    hostFilterAt(0)(&msg);
    hostPumpMessages();
    return transcript;
}

TEST_F(LoaderRefillTest, ModuleBindsWhatTheKeyHeldAfterAChangeUnderIt)
{
    writeSixBindings();
    ASSERT_TRUE(hostNewDrawing("one"));
    char error[256] = "";
    ASSERT_TRUE(hostLoadModule(vorelPath().c_str(), error, sizeof error)) << error;
    ImportPatch patch(GetModuleHandleA(vorelPath().c_str()), "RegEnumValueA", (void*)scriptedEnumValue);
    ASSERT_TRUE(patch.applied()) << "Vorel.arx imports RegEnumValueA";
    for (size_t i = 0; i < sizeof changeCases / sizeof changeCases[0]; ++i) {
        const ChangeCase& c = changeCases[i];
        prepareChange(c);
        hostTypeText("UNHOOK\nHOOK\n");
        EXPECT_EQ(c.readings, scripted.readings) << "case " << i << ": " << c.what;
        // F1 to F9: each bound key runs its text once, and no other key runs anything.
        for (int n = 0; n < 9; ++n) {
            const std::string chord = "F" + std::to_string(n + 1);
            std::string expected;
            for (const std::string& row : c.loaded)
                if (row.compare(0, chord.size() + 1, chord + "=") == 0)
                    expected += runs(row.substr(chord.size() + 1));
            EXPECT_EQ(expected, press(n)) << "case " << i << ": " << c.what << ", " << chord;
        }
    }
}

}  // namespace
