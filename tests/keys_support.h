// What the key-binding suites share: the module's two registry keys and values written to them as
// raw bytes, the compiled-in table's rows and the lookup a walk of it gives, and the fixture that
// loads Vorel.arx and gives the transcript of a command or a key press.
#pragma once

#include "keys/assignment_table.h"
#include "test_support.h"

#include <string>
#include <vector>

inline const char loaderKey[] = "Software\\Quintan\\Vorel2000";
inline const char editorKey[] = "Software\\Quintan\\Vorel";

// What the host prints when it runs a word the user typed that names no command.
inline std::string unknown(const std::string& word)
{
    return "Command: " + word + "\nUnknown command \"" + word + "\".\n";
}

// One registry value as raw bytes, so values without a terminating zero and of other types can
// be written.
struct Value {
    std::string name;
    DWORD type;
    std::string data;  // stored exactly, size included
};

inline Value text(const std::string& name, const std::string& data) { return {name, REG_SZ, data + '\0'}; }

// Under HKEY_LOCAL_MACHINE: the key at path created (with its parents) and the values set in it.
void writeValues(const char* path, const std::vector<Value>& values);
inline void deleteKey(const char* path) { RegDeleteKeyA(HKEY_LOCAL_MACHINE, path); }
bool keyExists(const char* path);
// count values A00, A01, ... all bound to "SNAP ": created in name order, which is also the order
// in which the registry lists them.
std::vector<Value> fillers(int count);

// The compiled-in table's entries as KEY=command.
typedef std::vector<std::string> Rows;
Rows tableRows();

// What a walk of the table from entry from finds: the answer the lookup must give.
int walkFind(const char* chord, int from);
// Every match of chord in turn, as the filter asks for them, the same as the walk's.
::testing::AssertionResult sameAsWalk(const std::string& chord);

// Vorel.arx in the host's main window.
class VorelTest : public HostWindowTest {
protected:
    void load();
    // Opens a drawing and loads the module with the loader key as it stands, then starts a
    // fresh transcript.
    void start(const std::vector<Value>& loaderValues);

    // The transcript that one action produced.
    template <typename Action>
    std::string during(Action action)
    {
        transcript.clear();
        action();
        std::string text = transcript;
        transcript.clear();
        return text;
    }

    std::string command(const char* word);
    std::string press(int modifiers, UINT virtualKey);
    std::string press(const char* chord);
    // UNHOOK and HOOK: the filter goes off and on again, so the table is read afresh.
    void refill();
};
