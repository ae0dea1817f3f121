// reg list on an open key, in a sandboxed registry: every value whatever its size, and an end with
// a message, never a silent one nor a loop, when the registry refuses a value.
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

}  // namespace
