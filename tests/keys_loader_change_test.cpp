// Vorel's loader while the registry changes under it: the registry's answers scripted through
// the loader's import of RegEnumValueA, both for the loader compiled in here and in Vorel.arx;
// and the access the loader and the editor ask for when they open their keys.
#include "import_patch.h"
#include "keys_support.h"

#include <string>
#include <vector>

namespace {

typedef LONG(WINAPI* EnumValueFn)(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
// The system's own, reached without going through an import slot that may be patched.
EnumValueFn realEnumValue()
{
    return (EnumValueFn)(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegEnumValueA");
}

// What happens to the loader key at the loader's read of index kChangeAt, before the registry
// answers that read: the moment is the test's, not the scheduler's.
enum RegistryChange {
    kKeyDeleted,
    kKeyDeletedAndCreated,
    kValueAddedBefore,
    kValueAddedAfter,
    kReadsFail,
    kValueTooLong
};
const DWORD kChangeAt = 2;
// Far more reads than the key ever holds values: a loader still reading has not seen the end.
const int kReadLimit = 200;

struct ScriptedReads {
    RegistryChange change;
    LONG error;  // kReadsFail: what every read gives from kChangeAt on
    bool changed;
    int reads;
    LONG failure;  // the first result that was neither a value nor the end, or 0
    int readsAfterFailure;
    std::string nameAtChange;  // the name the registry gave at kChangeAt, after the change
};
ScriptedReads scripted;

const std::vector<Value> fiveBindings = {text("F1", "one "), text("F2", "two "), text("F3", "three "),
                                         text("F4", "four "), text("F5", "five ")};

LONG WINAPI scriptedEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                              LPBYTE data, LPDWORD dataSize)
{
    ScriptedReads& s = scripted;
    if (++s.reads > kReadLimit)
        return ERROR_NO_MORE_ITEMS;
    if (s.failure)
        ++s.readsAfterFailure;
    bool atChange = index == kChangeAt && !s.changed;
    if (atChange) {
        s.changed = true;
        switch (s.change) {
        case kKeyDeleted: deleteKey(loaderKey); break;
        case kKeyDeletedAndCreated:
            deleteKey(loaderKey);
            writeValues(loaderKey, {text("F1", "new "), text("F3", "new "), text("F9", "new ")});
            break;
        case kValueAddedBefore:
            // Sorted before F1, so every value from there on moves one index up and F2 comes
            // round again, now with other data.
            writeValues(loaderKey, {text("A0", "added "), text("F2", "changed ")});
            break;
        case kValueAddedAfter: writeValues(loaderKey, {text("F9", "added ")}); break;
        case kReadsFail:
        case kValueTooLong: break;
        }
    }
    LONG result;
    if (s.change == kReadsFail && s.changed)
        result = s.error;
    else if (s.change == kValueTooLong && atChange)
        result = ERROR_MORE_DATA;
    else
        result = realEnumValue()(key, index, name, nameLength, reserved, type, data, dataSize);
    if (atChange && result == ERROR_SUCCESS)
        s.nameAtChange = name;
    if (!s.failure && result != ERROR_SUCCESS && result != ERROR_NO_MORE_ITEMS && result != ERROR_MORE_DATA)
        s.failure = result;
    return result;
}

struct ChangeCase {
    const char* what;
    RegistryChange change;
    LONG error;  // kReadsFail only
    LONG failure;  // the failure the loader must stop at, or 0 for none
    std::vector<std::string> loaded;
};

const ChangeCase changeCases[] = {
    {"the key deleted", kKeyDeleted, 0, ERROR_KEY_DELETED, {"F1=one ", "F2=two "}},
    {"the key deleted and created again", kKeyDeletedAndCreated, 0, ERROR_KEY_DELETED, {"F1=one ", "F2=two "}},
    // The key changed during the reading, so it is read again as it now stands.
    {"a value added before the current index",
     kValueAddedBefore,
     0,
     0,
     {"A0=added ", "F1=one ", "F2=changed ", "F3=three ", "F4=four ", "F5=five "}},
    {"a value added after the current index",
     kValueAddedAfter,
     0,
     0,
     {"F1=one ", "F2=two ", "F3=three ", "F4=four ", "F5=five ", "F9=added "}},
    {"access lost", kReadsFail, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, {"F1=one ", "F2=two "}},
    {"the handle no longer valid", kReadsFail, ERROR_INVALID_HANDLE, ERROR_INVALID_HANDLE, {"F1=one ", "F2=two "}},
    {"the registry out of memory", kReadsFail, ERROR_OUTOFMEMORY, ERROR_OUTOFMEMORY, {"F1=one ", "F2=two "}},
    {"a value too long for the buffers", kValueTooLong, 0, 0, {"F1=one ", "F2=two ", "F4=four ", "F5=five "}},
};

// Sets the loader key to the five bindings and the scripted change for one case.
void prepareChange(const ChangeCase& c)
{
    deleteKey(loaderKey);
    writeValues(loaderKey, fiveBindings);
    scripted = ScriptedReads();
    scripted.change = c.change;
    scripted.error = c.error;
}

// How the loader's reads went, against what the case needs of them.
::testing::AssertionResult readsEnded(const ChangeCase& c)
{
    const ScriptedReads& s = scripted;
    if (s.reads > kReadLimit)
        return ::testing::AssertionFailure() << "the loader was still reading after " << kReadLimit << " reads";
    if (s.failure != c.failure)
        return ::testing::AssertionFailure()
               << "the registry failed with " << s.failure << ", the case needs " << c.failure;
    if (s.readsAfterFailure)
        return ::testing::AssertionFailure()
               << s.readsAfterFailure << " reads after the registry failed with " << s.failure;
    if (c.change == kValueAddedBefore && s.nameAtChange != "F2")
        return ::testing::AssertionFailure()
               << "the registry gave \"" << s.nameAtChange << "\" after the added value, not F2 again";
    return ::testing::AssertionSuccess();
}

TEST_F(VorelTest, LoaderKeepsWhatItReadWhenTheKeyChangesUnderIt)
{
    ImportPatch patch(GetModuleHandleA(0), "RegEnumValueA", (void*)scriptedEnumValue);
    ASSERT_TRUE(patch.applied()) << "the loader compiled in here imports RegEnumValueA";
    for (size_t i = 0; i < sizeof changeCases / sizeof changeCases[0]; ++i) {
        const ChangeCase& c = changeCases[i];
        prepareChange(c);
        loadAssignments();
        EXPECT_TRUE(readsEnded(c)) << "case " << i << ": " << c.what;
        EXPECT_EQ(c.loaded, tableRows()) << "case " << i << ": " << c.what;
        // The lookup's index is the table's: each chord finds its one entry.
        for (const char* chord : {"F1", "F2", "F3", "F4", "F5", "F9", "A0"})
            EXPECT_TRUE(sameAsWalk(chord)) << "case " << i << ": " << c.what;
    }
}

TEST_F(VorelTest, ModuleKeepsWhatItReadWhenTheKeyChangesUnderIt)
{
    start({});
    ImportPatch patch(GetModuleHandleA(vorelPath().c_str()), "RegEnumValueA", (void*)scriptedEnumValue);
    ASSERT_TRUE(patch.applied()) << "Vorel.arx imports RegEnumValueA";
    for (size_t i = 0; i < sizeof changeCases / sizeof changeCases[0]; ++i) {
        const ChangeCase& c = changeCases[i];
        prepareChange(c);
        refill();
        EXPECT_TRUE(readsEnded(c)) << "case " << i << ": " << c.what;
        // Each bound key runs its command once: a name read twice would run twice.
        for (const char* chord : {"F1", "F2", "F3", "F4", "F5", "F9"}) {
            std::string runs;
            for (const std::string& row : c.loaded)
                if (row.substr(0, row.find('=')) == chord)
                    runs += unknown(row.substr(row.find('=') + 1, row.size() - row.find('=') - 2));
            EXPECT_EQ(runs, press(chord)) << "case " << i << ": " << c.what << ", " << chord;
        }
    }
}

// ---- the access asked for: the sandbox grants any, so only the request itself shows it

typedef LONG(WINAPI* OpenKeyFn)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
std::vector<std::string> opened;  // "subkey access" for each open

LONG WINAPI recordedOpenKey(HKEY root, LPCSTR subkey, DWORD options, REGSAM access, PHKEY key)
{
    opened.push_back(std::string(subkey ? subkey : "") + " " + std::to_string(access));
    auto real = (OpenKeyFn)(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegOpenKeyExA");
    return real(root, subkey, options, access, key);
}

TEST_F(VorelTest, LoaderOpensForReadingAndEditorForWriting)
{
    writeValues(loaderKey, fiveBindings);
    writeValues(editorKey, {});
    opened.clear();
    {
        ImportPatch patch(GetModuleHandleA(0), "RegOpenKeyExA", (void*)recordedOpenKey);
        ASSERT_TRUE(patch.applied()) << "the table compiled in here imports RegOpenKeyExA";
        loadAssignments();
        EXPECT_EQ(0, saveAssignment("F1", "one "));
        EXPECT_EQ(0, deleteAssignment("F1"));
    }
    const std::string read = std::to_string(KEY_READ), all = std::to_string(KEY_ALL_ACCESS);
    const std::vector<std::string> expected = {std::string(loaderKey) + " " + read, std::string(editorKey) + " " + all,
                                               std::string(editorKey) + " " + all};
    EXPECT_EQ(expected, opened);
    deleteKey(editorKey);
    deleteKey(loaderKey);
}

}  // namespace
