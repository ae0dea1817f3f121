// Writes a random session script for a seed: actions of every kind, in and out of the Assign keys
// dialog, chosen from a model of the session so that nearly every one of them is valid there.
//   random_script SEED ACTIONS      (the script on standard output)
// Each action is preceded by "echo @N", so a transcript shows how far the session came.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <map>
#include <string>
#include <vector>

namespace {

// splitmix64: the same seed gives the same script on every machine.
struct Random {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return (int)(next() % (uint64_t)n); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[below((int)N)];
    }
};

const char loaderKey[] = "HKLM\\Software\\Quintan\\Vorel2000";
const char editorKey[] = "HKLM\\Software\\Quintan\\Vorel";
const char scratchKey[] = "HKLM\\Software\\VorelRandom";

const char* const modules[] = {"Vorel.arx", "fixture.arx", "fixture_locked.arx"};
const char* const words[] = {"HOOKDEF", "hookdef",    "_HOOKDEF", "HOOK",   "UNHOOK", "_unhook",
                             "ADDSNAP", "REMOVESNAP", "SNAP",     "ORTHO",  "SELECT", "PICK",
                             "FXSEND",  "FXREACT",    "FXVARS",   "FXLEAK", "NOSUCH"};
// Bound texts: each one command word and its Space.
const char* const boundTexts[] = {"HOOKDEF ", "UNHOOK ", "HOOK ", "ORTHO ", "SELECT ", "SNAP ", "FXSEND ", "PICK "};
// Chords a binding can have, as the filter names them, with the key press that makes each.
struct Chord {
    const char* name;
    const char* press;
};
const Chord chords[] = {{"CTRL+H", "ctrl+h"}, {"CTRL+U", "ctrl+u"}, {"CTRL+K", "ctrl+k"},
                        {"CTRL+L", "ctrl+l"}, {"F2", "F2"},         {"ALT+S", "alt+s"},
                        {"F7", "F7"},         {"CTRL+Q", "ctrl+q"}, {"CTRL+ALT+X", "ctrl+alt+x"}};
// Other keys, with what they do at the command line: a character typed, or nothing.
struct Key {
    const char* press;
    char typed;  // 0: no character; '\b' removes one; ' ' and '\r' submit
};
const Key otherKeys[] = {{"escape", 0},    {"enter", '\r'},   {"tab", 0},         {"space", ' '}, {"backspace", '\b'},
                         {"alt", 0},       {"F10", 0},        {"F1", 0},          {"q", 'q'},     {"shift+F2", 0},
                         {"up", 0},        {"down", 0},       {"delete", 0},      {"F5", 0},      {"alt+space", 0},
                         {"shift+F10", 0}, {"alt+F4", 0},     {"ctrl+a", 0},      {"m", 'm'},     {"n", 'n'},
                         {"shift+tab", 0}, {"alt+escape", 0}, {"ctrl+escape", 0}, {"alt+-", 0}};
const char* const requests[] = {"getpoint",   "getangle",       "getdistance",  "getorientation",
                                "getcorner",  "getscalefactor", "getstring",    "getkeyword",
                                "getinteger", "getcolor",       "getreal",      "entsel",
                                "nentsel",    "ssget",          "dragsequence", "quiescentstate"};
const int dialogControls[] = {1027, 3100, 2, 1028, 1030, 1031, 1032};

bool same(const std::string& a, const char* b) { return _stricmp(a.c_str(), b) == 0; }

std::string quote(const std::string& text)
{
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            q += '\\';
        if (c == '\n')
            q += "\\n";
        else
            q += c;
    }
    return q + "\"";
}

// What the script has made of the session so far, as far as it can be known.
enum DialogState { kClosed, kOpen, kUnknown };

struct Session {
    Random random;
    std::vector<std::string> lines;
    std::vector<std::string> drawings;  // in opening order
    std::string active;  // "" with none open
    int drawingNumber = 1;
    bool loaded[3] = {false, false, false};
    bool hooked = false;
    std::map<std::string, std::string> loaderValues;  // what the loader key holds
    std::map<std::string, std::string> table;  // what the module's table holds
    bool tableKnown = true;  // false once the dialog may have changed it
    std::string pending;  // the command line's pending input (closed dialog only)
    DialogState dialog = kClosed;
    std::string dialogDrawing;  // where the dialog's command runs
    bool menuOpen = false;

    bool vorel() const { return loaded[0]; }
    bool fixture() const { return loaded[1] || loaded[2]; }

    void emit(const std::string& line) { lines.push_back(line); }

    void reloadTable()
    {
        table = loaderValues;
        tableKnown = true;
    }

    void opened()
    {
        dialog = kOpen;
        dialogDrawing = active;
        menuOpen = false;
    }

    // A word submitted at the command line, and what it does to what the model keeps.
    void submit()
    {
        std::string word;
        word.swap(pending);
        if (word.empty() || !vorel())
            return;
        if (same(word, "HOOKDEF") || same(word, "_HOOKDEF")) {
            opened();
        } else if ((same(word, "HOOK") || same(word, "_HOOK")) && !hooked) {
            hooked = true;
            reloadTable();
        } else if (same(word, "UNHOOK") || same(word, "_UNHOOK")) {
            hooked = false;
        }
    }

    // A character that reaches the dialog instead; Space and Enter may press a button there.
    void intoDialog(char c)
    {
        if (c == ' ' || c == '\r' || c == '\n')
            lostTrack();
    }

    void typeChar(char c)
    {
        if (dialog != kClosed) {
            intoDialog(c);
            return;
        }
        if (c == '\b') {
            if (!pending.empty())
                pending.erase(pending.size() - 1);
        } else if (c == ' ' || c == '\r' || c == '\n') {
            submit();
        } else if ((unsigned char)c >= 0x20) {
            pending += c;
        }
    }

    void typeText(const std::string& text)
    {
        for (char c : text)
            typeChar(c);
    }

    // The dialog's state is lost: Space and Enter press whichever button has the focus, which may
    // also have been Assign or Delete.
    void lostTrack()
    {
        dialog = kUnknown;
        tableKnown = false;
    }

    // A key press outside the dialog: the filters first, then the character the key makes.
    void pressOutside(const std::string& press, char typed)
    {
        if (vorel() && hooked && !tableKnown && !typed && press != "escape" && press != "tab") {
            dialog = kUnknown;  // the dialog may have bound this key to anything
            return;
        }
        std::string chord = press == "shift+F2" ? "F2" : press;  // Shift is no part of a chord
        for (const Chord& c : chords)
            if (chord == c.press) {
                auto bound = table.find(c.name);
                if (vorel() && hooked && bound != table.end()) {
                    typeChar('\b');
                    if (!active.empty())
                        typeText(bound->second);
                } else if (chord == "ctrl+h") {
                    typeChar('\b');  // Ctrl+H is the backspace character
                }
                return;
            }
        if (press == "F5" && fixture())
            typeChar('\b');  // the fixture's filter turns F5 into a backspace
        else if (typed)
            typeChar(typed);
    }

    void pressInside(const std::string& press)
    {
        if (menuOpen && press != "escape") {
            lostTrack();
        } else if (press == "escape") {
            if (menuOpen)
                menuOpen = false;
            else
                dialog = kClosed;
        } else if (press == "alt" || press == "F10" || press == "alt+space" || press == "shift+F10") {
            menuOpen = true;
        } else if (press == "alt+F4" || press == "enter" || press == "space" || press == "alt+escape" ||
                   press == "ctrl+escape" || press == "alt+-") {
            lostTrack();
        }
    }

    // Three Escapes leave any menu and the dialog, then the pending input is submitted; what was
    // typed while the dialog's state was unknown are letters that form no command.
    void resync()
    {
        for (int i = 0; i < 3; ++i)
            emit("press escape");
        emit("press enter");
        dialog = kClosed;
        menuOpen = false;
        pending.clear();
    }

    std::string junk()
    {
        static const char letters[] = "qxzvjw";
        std::string w;
        for (int n = 1 + random.below(4); n > 0; --n)
            w += letters[random.below(6)];
        return w;
    }

    void addAction();
    bool tryAction();
    void addActionWhileLost();
    void addDialogAction();
    void addRegistryAction();
};

void Session::addRegistryAction()
{
    const Chord& chord = random.pick(chords);
    switch (random.below(8)) {
    case 0:
    case 1: {
        const char* text = random.pick(boundTexts);
        emit(std::string("reg set ") + loaderKey + " " + chord.name + " " + quote(text));
        loaderValues[chord.name] = text;
        break;
    }
    case 2:
        emit(std::string("reg delete ") + loaderKey + " " + chord.name);
        loaderValues.erase(chord.name);
        break;
    case 3:
        if (random.chance(30)) {
            emit(std::string("reg delete ") + loaderKey);
            loaderValues.clear();
        } else {
            emit(std::string("reg create ") + loaderKey + "\\Below");
        }
        break;
    case 4: emit(std::string("reg list ") + (random.chance(50) ? loaderKey : editorKey)); break;
    case 5: emit(std::string("reg set ") + editorKey + " " + chord.name + " " + quote(random.pick(boundTexts))); break;
    case 6:
        emit(std::string("reg raw ") + scratchKey + " V" + std::to_string(random.below(4)) +
             (random.chance(50) ? " REG_BINARY 41,42,00" : " REG_DWORD 01,00,00,00"));
        break;
    default: emit(std::string("reg delete ") + (random.chance(50) ? editorKey : scratchKey)); break;
    }
}

void Session::addDialogAction()
{
    // With a menu open, the clicks may land on one of its items, and the keys go to it.
    bool menu = menuOpen;
    switch (random.below(9)) {
    case 0: emit("dialog show"); break;
    case 1:
    case 2: {
        int id = random.pick(dialogControls);
        emit("dialog click " + std::to_string(id));
        if (id == 2 && menuOpen)
            lostTrack();
        else if (id == 2)
            dialog = kClosed;
        if (id == 1030 || id == 1031)
            tableKnown = false;
        break;
    }
    case 3:
        if (tableKnown && !table.empty())
            emit("dialog select " + std::to_string(random.below((int)table.size())));
        else
            emit("dialog show");
        break;
    case 4: {
        emit("dialog click 1027");  // then a chord to capture
        const char* press = random.pick(chords).press;
        emit(std::string("press ") + press);
        pressInside(press);
        break;
    }
    default: {
        int id = random.chance(70) ? 3100 : random.pick(dialogControls);
        std::string text = random.chance(50) ? std::string(random.pick(boundTexts)) : junk();
        if (random.chance(10))
            text += "\n";
        emit("dialog type " + std::to_string(id) + " " + quote(text));
        for (char c : text)
            intoDialog(c);
        break;
    }
    }
    if (menu)
        lostTrack();
}

// The dialog may be open or not: actions that are valid either way and change nothing the model
// keeps, whether they reach the dialog or the command line.
void Session::addActionWhileLost()
{
    switch (random.below(7)) {
    case 0: {
        std::string name = "D" + std::to_string(drawingNumber++);
        emit("new " + name);
        drawings.push_back(name);
        active = name;
        break;
    }
    case 1:
        if (!drawings.empty()) {
            active = drawings[random.below((int)drawings.size())];
            emit("activate " + active);
        } else {
            emit("echo none");
        }
        break;
    case 2:
        if (!active.empty())
            emit(std::string(random.chance(50) ? "begin " : "end ") + random.pick(requests));
        else
            emit("reg list " + std::string(loaderKey));
        break;
    case 3: addRegistryAction(); break;
    case 4: emit("type " + quote(junk())); break;
    case 5: emit(random.chance(50) ? "press q" : "press tab"); break;
    default: emit("echo " + quote(junk())); break;
    }
}

void Session::addAction()
{
    if (dialog == kUnknown && random.chance(60)) {
        resync();
        return;
    }
    if (dialog == kUnknown) {
        addActionWhileLost();
        return;
    }
    // Inside the dialog, the actions that reach into the host while it is open come more often.
    if (dialog == kOpen && random.chance(35)) {
        addDialogAction();
        return;
    }
    while (!tryAction())
        ;
}

// One action of a kind drawn at random; false when that kind has none valid now.
bool Session::tryAction()
{
    bool drawing = !active.empty();
    switch (random.below(20)) {
    case 0:
    case 1: {  // load
        int m = random.chance(70) ? 0 : 1 + random.below(2);
        if (loaded[m])
            return false;
        emit(std::string("load ") + modules[m]);
        loaded[m] = true;
        if (m == 0) {
            hooked = true;
            reloadTable();
        }
        return true;
    }
    case 2:
    case 3: {  // unload: the locked one and the one whose command runs stay
        int m = random.chance(70) ? 0 : 1 + random.below(2);
        if (!loaded[m])
            return false;
        emit(std::string("unload ") + modules[m]);
        if (m == 1 || (m == 0 && dialog == kClosed)) {
            loaded[m] = false;
            if (m == 0)
                hooked = false;
        }
        return true;
    }
    case 4:
    case 5: {  // new
        std::string name = "D" + std::to_string(drawingNumber++);
        emit("new " + name);
        drawings.push_back(name);
        active = name;
        return true;
    }
    case 6: {  // close: the drawing of the dialog's command stays
        if (!drawing)
            return false;
        emit("close");
        if (dialog == kOpen && active == dialogDrawing)
            return true;
        for (size_t i = 0; i < drawings.size(); ++i)
            if (drawings[i] == active)
                drawings.erase(drawings.begin() + i);
        active = drawings.empty() ? "" : drawings.back();
        return true;
    }
    case 7:  // activate
        if (drawings.empty())
            return false;
        active = drawings[random.below((int)drawings.size())];
        emit("activate " + active);
        return true;
    case 8:
    case 9: {  // command
        std::string text = random.pick(words);
        if (random.chance(15))
            text += std::string(" ") + random.pick(words);
        if (dialog == kOpen) {
            if (random.chance(70))
                return false;
            emit("command " + quote(text));
            lostTrack();
            return true;
        }
        // Pending letters would run into the word.
        if (!pending.empty())
            emit("press enter");
        pending.clear();
        emit("command " + quote(text));
        typeText(text + "\n");
        return true;
    }
    case 10: {  // type: letters that form no command, now and then with a Space
        std::string text = junk();
        if (random.chance(25))
            text += ' ';
        emit("type " + quote(text));
        typeText(text);
        return true;
    }
    case 11:
    case 12: {  // press
        bool chord = random.chance(50);
        std::string press;
        char typed = 0;
        if (chord) {
            press = random.pick(chords).press;
        } else {
            const Key& k = random.pick(otherKeys);
            press = k.press;
            typed = k.typed;
        }
        emit("press " + press);
        if (dialog == kClosed)
            pressOutside(press, typed);
        else if (dialog == kOpen)
            pressInside(press);
        return true;
    }
    case 13:  // getvar / setvar
        if (!drawing)
            return false;
        if (random.chance(50))
            emit(std::string("getvar ") + (random.chance(50) ? "snapmode" : "ORTHOMODE"));
        else
            emit(std::string("setvar ") + (random.chance(50) ? "snapmode" : "orthomode") + " " +
                 std::to_string(random.below(3) - 1));
        return true;
    case 14:
    case 15:  // begin / end
        if (!drawing)
            return false;
        emit(std::string(random.chance(50) ? "begin " : "end ") + random.pick(requests));
        return true;
    case 16:
    case 17: addRegistryAction(); return true;
    case 18:  // the dialog, opened by its command or by a key bound to it
        if (dialog == kOpen) {
            addDialogAction();
            return true;
        }
        if (!vorel())
            return false;
        if (!pending.empty())
            emit("press enter");
        pending.clear();
        if (hooked && tableKnown && drawing && table.count("CTRL+H") && table["CTRL+H"] == "HOOKDEF ") {
            emit("press ctrl+h");
        } else {
            emit("command HOOKDEF");
        }
        opened();
        return true;
    default: emit("echo " + quote(junk())); return true;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: random_script SEED ACTIONS\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    Session s;
    s.random.state = strtoull(argv[1], 0, 10);
    int count = atoi(argv[2]);
    s.emit("# random session, seed " + std::string(argv[1]));
    // Keys bound from the start; the actions bind and unbind more.
    const char* const start[][2] = {
        {"CTRL+H", "HOOKDEF "}, {"CTRL+U", "UNHOOK "}, {"CTRL+K", "HOOK "}, {"F2", "ORTHO "}, {"ALT+S", "SELECT "}};
    for (const auto& binding : start) {
        s.emit(std::string("reg set ") + loaderKey + " " + binding[0] + " " + quote(binding[1]));
        s.loaderValues[binding[0]] = binding[1];
    }
    int inDialog = 0, maybe = 0;
    for (int i = 0; i < count; ++i) {
        s.emit("echo @" + std::to_string(i));
        inDialog += s.dialog == kOpen;
        maybe += s.dialog == kUnknown;
        s.addAction();
    }
    if (s.dialog != kClosed)
        s.resync();
    s.emit("echo @end");
    for (const std::string& line : s.lines)
        printf("%s\n", line.c_str());
    fprintf(stderr, "%d actions with the dialog open, %d with it maybe open\n", inDialog, maybe);
    return 0;
}
