// reg list on an open key, in a sandboxed registry: every value whatever its size, and an end with
// a message, never a silent one nor a loop, when the registry refuses a value.
#include "import_patch.h"
#include "registry_actions.h"
#include "test_support.h"

#include <string>

namespace {

const char kKey[] = "Software\\VorelListTest";

class ListTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(key);
        HostTest::TearDown();
    }
    void set(const char* name, const std::string& data)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)data.c_str(), (DWORD)data.size() + 1),
                  ERROR_SUCCESS);
    }
    HKEY key = 0;
};

// Names sort as the registry enumerates them, so the expected lines are in that order.
struct SizeCase {
    size_t bigData;
    const char* expected;
};
const SizeCase sizeCases[] = {
    {1024, "A = \"%s\"\nF2 = \"ORTHO \"\n"},
    {1025, "A = \"%s\"... (1 more byte)\nF2 = \"ORTHO \"\n"},
    {65536, "A = \"%s\"... (64512 more bytes)\nF2 = \"ORTHO \"\n"},
    {1 << 20, "A = \"%s\"... (1047552 more bytes)\nF2 = \"ORTHO \"\n"},
};

TEST_F(ListTest, ListsEveryValueWhateverItsSize)
{
    for (size_t c = 0; c < sizeof sizeCases / sizeof sizeCases[0]; ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        set("A", std::string(sizeCases[c].bigData, 'a'));
        set("F2", "ORTHO ");
        transcript.clear();
        std::string message;
        EXPECT_TRUE(listRegistryKey(key, message)) << message;
        char expected[2048];
        snprintf(expected, sizeof expected, sizeCases[c].expected, std::string(1024, 'a').c_str());
        EXPECT_EQ(transcript, expected);
    }
}

// A value's name may hold any character: a line break would forge a listing line of its own, an
// escape sequence would reach the terminal; both are escaped.
TEST_F(ListTest, NamesShowTheirControlCharactersEscaped)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"F2\nF3 = \"forged\"", "F2\\nF3 = \"forged\" = \"1\"\n"},
        {"\x1b[2Jclear", "\\x1b[2Jclear = \"1\"\n"},
        {"tab\there", "tab\\there = \"1\"\n"},
    };
    for (const auto& c : cases) {
        set(c.name, "1");
        transcript.clear();
        std::string message;
        EXPECT_TRUE(listRegistryKey(key, message)) << message;
        EXPECT_EQ(transcript, c.expected);
        RegDeleteValueA(key, c.name);
    }
}

// A string stored without its terminating zero reads on past its end in a program that takes it
// whole: the listing marks it, whatever its length, and shows one with its zero as it is.
TEST_F(ListTest, MarksAStringWithoutItsTerminatingZero)
{
    const struct {
        std::wstring text;  // UTF-16 as stored, before the zero if any
        bool zero;
        const char* expected;
    } cases[] = {
        {L"SELECT ", true, "F2 = \"SELECT \"\n"},
        {L"SELECT ", false, "F2 = \"SELECT \" (no terminating zero)\n"},
        {L"", true, "F2 = \"\"\n"},
        {L"", false, "F2 = \"\" (no terminating zero)\n"},
        {std::wstring(L"A\0B", 3), false, "F2 = \"A\\x00B\" (no terminating zero)\n"},
        {std::wstring(L"AB\0", 3), true, "F2 = \"AB\\x00\"\n"},
        {std::wstring(1025, L'a'), false, "F2 = \"%s\"... (1 more byte) (no terminating zero)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A character after the data: the registry counts a zero found just past a string's bytes as
        // the one its writer forgot to count.
        std::wstring stored = c.text + (c.zero ? std::wstring(1, L'\0') : std::wstring()) + L'X';
        ASSERT_EQ(RegSetValueExW(key, L"F2", 0, REG_SZ, (const BYTE*)stored.data(), (DWORD)(stored.size() - 1) * 2),
                  ERROR_SUCCESS);
        transcript.clear();
        std::string message;
        EXPECT_TRUE(listRegistryKey(key, message)) << message;
        char expected[2048];
        snprintf(expected, sizeof expected, c.expected, std::string(1024, 'a').c_str());
        EXPECT_EQ(transcript, expected);
    }
}

TEST_F(ListTest, EndsWithAMessageWhenTheKeyIsDeletedUnderIt)
{
    set("A", "1");
    set("B", "2");
    ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS);
    std::string message;
    EXPECT_FALSE(listRegistryKey(key, message));
    EXPECT_NE(message.find("(error " + std::to_string(ERROR_KEY_DELETED) + ")"), std::string::npos) << message;
    EXPECT_EQ(transcript, "");
}

// The registry refusing the value at one index of the listing, with one code, every time it is asked.
DWORD refusedIndex;
LONG refusal;
decltype(&RegEnumValueW) realEnumValue;

LONG WINAPI refusingEnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                              LPBYTE data, LPDWORD dataSize)
{
    if (index == refusedIndex)
        return refusal;
    return realEnumValue(key, index, name, nameSize, reserved, type, data, dataSize);
}

// A value refused in the middle of the listing ends it there: the values before it are listed,
// none after it, and the script line fails with the index and the code (a script error, exit code
// 2). A value that never fits its buffer ends it as well, after a few tries, rather than looping.
TEST_F(ListTest, EndsWithAMessageWhenAValueIsRefusedMidway)
{
    const struct {
        DWORD index;
        LONG code;
        const char* listed;
        const char* message;
    } cases[] = {
        {0, ERROR_ACCESS_DENIED, "", "cannot list Software\\VorelListTest: the registry refused value 0 (error 5)"},
        {1, ERROR_ACCESS_DENIED, "A = \"1\"\n",
         "cannot list Software\\VorelListTest: the registry refused value 1 (error 5)"},
        {2, ERROR_INVALID_HANDLE, "A = \"1\"\nB = \"2\"\n",
         "cannot list Software\\VorelListTest: the registry refused value 2 (error 6)"},
        {1, ERROR_MORE_DATA, "A = \"1\"\n",
         "cannot list Software\\VorelListTest: the registry refused value 1 (error 234)"},
    };
    set("A", "1");
    set("B", "2");
    set("C", "3");
    realEnumValue = (decltype(&RegEnumValueW))(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegEnumValueW");
    ImportPatch patch(GetModuleHandleA(0), "RegEnumValueW", (void*)refusingEnumValue);
    ASSERT_TRUE(patch.applied());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        refusedIndex = c.index;
        refusal = c.code;
        transcript.clear();
        std::string message;
        EXPECT_FALSE(runRegistryAction({"list", std::string("HKLM\\") + kKey}, message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(transcript, c.listed);
    }
}

}  // namespace
