// The key-binding suites' registry writes, table rows, table walk and fixture actions.
#include "keys_support.h"

#include <cstdio>
#include <cstring>

void writeValues(const char* path, const std::vector<Value>& values)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0));
    for (const Value& v : values) {
        // A non-zero byte after the data: the registry adds a terminating zero to string data
        // that lacks one only when the caller's buffer has one right after it.
        std::string buffer = v.data + '\x7F';
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, v.name.empty() ? 0 : v.name.c_str(), 0, v.type,
                                                (const BYTE*)buffer.data(), (DWORD)v.data.size()))
            << v.name;
    }
    RegCloseKey(key);
}

bool keyExists(const char* path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::vector<Value> fillers(int count)
{
    std::vector<Value> values;
    for (int i = 0; i < count; ++i) {
        char name[16];
        snprintf(name, sizeof name, "A%02d", i);
        values.push_back(text(name, "SNAP "));
    }
    return values;
}

Rows tableRows()
{
    Rows rows;
    for (int i = 0; i < assignmentTable.count; ++i)
        rows.push_back(std::string(assignmentTable.entries[i].key) + "=" + assignmentTable.entries[i].command);
    return rows;
}

int walkFind(const char* chord, int from)
{
    for (int i = from; i < assignmentTable.count; ++i)
        if (strcmp(assignmentTable.entries[i].key, chord) == 0)
            return i;
    return -1;
}

::testing::AssertionResult sameAsWalk(const std::string& chord)
{
    const char* c = chord.c_str();
    int found = firstAssignment(c), walked = walkFind(c, 0);
    while (found == walked && found >= 0) {
        int previous = found;
        found = nextAssignment(c, previous);
        walked = walkFind(c, previous + 1);
    }
    if (found == walked)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << chord << "\": " << found << ", the walk gives " << walked;
}

void VorelTest::load()
{
    char error[300] = "";
    ASSERT_TRUE(hostLoadModule(vorelPath().c_str(), error, sizeof error)) << error;
}

void VorelTest::start(const std::vector<Value>& loaderValues)
{
    if (!loaderValues.empty())
        writeValues(loaderKey, loaderValues);
    ASSERT_TRUE(hostNewDrawing("one"));
    load();
    ASSERT_EQ(1, hostFilterCount());
    transcript.clear();
}

std::string VorelTest::command(const char* word)
{
    return during([&] {
        hostTypeText(word);
        hostTypeChar('\r');
    });
}

std::string VorelTest::press(int modifiers, UINT virtualKey)
{
    return during([&] { hostPressKey(modifiers, virtualKey); });
}

std::string VorelTest::press(const char* chord)
{
    int modifiers = 0;
    UINT virtualKey = 0;
    EXPECT_TRUE(hostParseChord(chord, &modifiers, &virtualKey)) << chord;
    return press(modifiers, virtualKey);
}

void VorelTest::refill()
{
    command("UNHOOK");
    ASSERT_EQ("Command: HOOK\nLoading Vorel... done\n", command("HOOK"));
}
