// Vorel's keyboard filter on window-message records: only a bound key-down is rewritten, into one
// backspace, and its command text runs in the active drawing; on every kind of record, with every
// scan code, the filter forms exactly the chords of the naming rules.
#include "keys_support.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- bound keys on window-message records

struct RecordCase {
    UINT message;
    WPARAM wParam;
    UINT virtualKey;  // its scan code goes into lParam
    LPARAM flags;
    bool rewritten;
};

TEST_F(VorelTest, FilterRewritesOnlyBoundKeyDowns)
{
    start({text("F2", "ORTHO ")});
    AcedFilterWinMsgFn filter = hostFilterAt(0);
    const LPARAM up = (LPARAM)0xC0000001;
    // Records other than key-downs carry F2's scan code too, so a filter that looked at lParam
    // first would find the binding in them.
    const RecordCase cases[] = {
        {WM_KEYDOWN, VK_F2, VK_F2, 1, true},          {WM_SYSKEYDOWN, VK_F2, VK_F2, 1, true},
        {WM_KEYDOWN, VK_F2, VK_F2, 0x40000001, true},  // auto-repeat
        {WM_KEYDOWN, VK_F1, VK_F1, 1, false},         {WM_KEYUP, VK_F2, VK_F2, up, false},
        {WM_SYSKEYUP, VK_F2, VK_F2, up, false},       {WM_CHAR, 'x', VK_F2, 1, false},
        {WM_SYSCHAR, 'x', VK_F2, 1, false},           {WM_DEADCHAR, 'x', VK_F2, 1, false},
        {WM_MOUSEMOVE, 0, VK_F2, 0, false},           {WM_NULL, 0, VK_F2, 1, false},
        {WM_KEYDOWN - 1, VK_F2, VK_F2, 1, false},     {WM_KEYLAST, VK_F2, VK_F2, 1, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const RecordCase& c = cases[i];
        MSG before;
        memset(&before, 0xA5, sizeof before);  // every field set, none of it zero
        before.message = c.message;
        before.wParam = c.wParam;
        before.lParam = c.flags | (LPARAM)(MapVirtualKeyA(c.virtualKey, MAPVK_VK_TO_VSC) << 16);
        MSG after = before;
        transcript.clear();
        EXPECT_EQ(0, filter(&after)) << "case " << i;
        MSG expected = before;
        if (c.rewritten) {
            expected.message = WM_CHAR;
            expected.wParam = 8;
        }
        EXPECT_EQ(expected.message, after.message) << "case " << i;
        EXPECT_EQ(expected.wParam, after.wParam) << "case " << i;
        EXPECT_EQ(0, memcmp(&expected, &after, sizeof after))
            << "case " << i << ": a field other than message/wParam changed";
        // The command text went to the drawing, to run once the record has been handled.
        hostPumpMessages();
        int orthomode = -1;
        hostGetVar("orthomode", &orthomode);
        EXPECT_EQ(c.rewritten ? "Command: ORTHO\northomode = " + std::to_string(orthomode) + "\n" : "", transcript)
            << "case " << i;
    }
}

TEST_F(VorelTest, BoundKeyReachesTheHostAsOneBackspace)
{
    // The command line holds "ab" when F2 goes down: the host gets a backspace in place of the
    // key, then the bound text typed as stored, nothing added.
    start({text("F2", "ORTHO ")});
    hostTypeText("ab");
    EXPECT_EQ(unknown("aORTHO"), press("F2"));
    EXPECT_STREQ("", hostPendingInput());
}

TEST_F(VorelTest, BoundTextRunsInTheActiveDrawing)
{
    start({text("F2", "SNAP ")});
    ASSERT_TRUE(hostNewDrawing("two"));
    transcript.clear();
    EXPECT_EQ("Command: SNAP\nsnapmode = 1\n", press("F2"));
    int snap = -1;
    hostGetVar("snapmode", &snap);
    EXPECT_EQ(1, snap);
    ASSERT_TRUE(hostActivateDrawing("one"));
    hostGetVar("snapmode", &snap);
    EXPECT_EQ(0, snap);
}

// ---- the filter's chords on every kind of record, against the naming rules

// The chord the naming rules give for a key-down with these modifiers, or "" for none: the key's
// name; none past two characters; "CTRL+" then "ALT+" before it; none under two characters.
std::string ruleChord(const char* name, bool control, bool alt)
{
    if (strlen(name) > 2)
        return "";
    char chord[76];
    snprintf(chord, sizeof chord, "%s%s%s", control ? "CTRL+" : "", alt ? "ALT+" : "", name);
    return strlen(chord) >= 2 ? chord : "";
}

// Holds or releases modifier keys as a keyboard does. The key messages this queues are taken off
// the queue unhandled: Alt going up alone would open the window's menu.
void sendModifiers(bool control, bool alt, bool up)
{
    const UINT keys[] = {VK_CONTROL, VK_MENU};
    const bool wanted[] = {control, alt};
    for (int k = 0; k < 2; ++k) {
        if (!wanted[k])
            continue;
        INPUT in = keyEvent(keys[k], up);
        SendInput(1, &in, sizeof in);
    }
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    }
}

// 1024 lParam patterns: every scan code, with and without the extended-key bit and the bit that
// tells left and right keys alike, as a first press and as an auto-repeat.
std::vector<LPARAM> keyRecordPatterns()
{
    std::vector<LPARAM> patterns;
    for (LPARAM scan = 0; scan < 256; ++scan)
        for (LPARAM bits : {0L, 1L << 24, 1L << 25, (1L << 24) | (1L << 25)})
            patterns.push_back((scan << 16) | bits | (scan & 1 ? 1 : 0x40000001));
    return patterns;
}

// The keyboard layout's name of the key in each pattern.
std::vector<std::string> keyNames(const std::vector<LPARAM>& patterns)
{
    std::vector<std::string> names;
    for (LPARAM lParam : patterns) {
        char name[60] = "";
        GetKeyNameTextA((LONG)lParam, name, sizeof name);
        names.push_back(name);
    }
    return names;
}

// Every chord the rules can give, and beside them the decoys that the rules never give: a plain
// one-character name, a name longer than two characters with its modifiers, Alt before Ctrl.
std::vector<std::string> chordsAndDecoys(const std::vector<std::string>& names)
{
    std::vector<std::string> chords;
    for (int modifiers = 0; modifiers < 4; ++modifiers)
        for (const std::string& name : names) {
            bool control = modifiers & 1, alt = modifiers & 2;
            const std::string texts[] = {std::string(control ? "CTRL+" : "") + (alt ? "ALT+" : "") + name,
                                         std::string(alt ? "ALT+" : "") + (control ? "CTRL+" : "") + name};
            for (const std::string& t : texts)
                if (!t.empty() && t.size() < ASSIGNMENT_FIELD_SIZE &&
                    std::find(chords.begin(), chords.end(), t) == chords.end())
                    chords.push_back(t);
        }
    return chords;
}

// The chords' indexes in batches of at most 80 that the loader key can hold at once: the registry
// folds case in value names, so texts equal but for case go to different batches.
std::vector<std::vector<int>> loaderKeyBatches(const std::vector<std::string>& chords)
{
    std::vector<std::vector<int>> batches;
    for (int c = 0; c < (int)chords.size(); ++c) {
        size_t b = 0;
        for (; b < batches.size(); ++b) {
            bool fits = batches[b].size() < ASSIGNMENT_SLOTS;
            for (int other : batches[b])
                fits = fits && _stricmp(chords[other].c_str(), chords[c].c_str()) != 0;
            if (fits)
                break;
        }
        if (b == batches.size())
            batches.push_back({});
        batches[b].push_back(c);
    }
    return batches;
}

TEST_F(VorelTest, FilterFormsTheChordsOfTheNamingRulesOnEveryRecord)
{
    const std::vector<LPARAM> patterns = keyRecordPatterns();
    const UINT messages[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP, WM_CHAR,
                             WM_SYSCHAR, WM_DEADCHAR,   WM_NULL,  WM_MOUSEMOVE};
    const std::vector<std::string> names = keyNames(patterns);
    // Every chord and decoy is bound, each to a command of its own, one batch at a time.
    const std::vector<std::string> chords = chordsAndDecoys(names);
    const std::vector<std::vector<int>> batches = loaderKeyBatches(chords);
    ASSERT_GT(chords.size(), 300u) << "the layout names letters, digits, F1 to F9 and many longer keys";

    start({});
    AcedFilterWinMsgFn filter = hostFilterAt(0);
    for (size_t b = 0; b < batches.size(); ++b) {
        std::vector<Value> values;
        for (int c : batches[b])
            values.push_back(text(chords[c], "K" + std::to_string(c) + " "));
        deleteKey(loaderKey);
        writeValues(loaderKey, values);
        refill();
        for (int modifiers = 0; modifiers < 4; ++modifiers) {
            bool control = modifiers & 1, alt = modifiers & 2;
            sendModifiers(control, alt, false);
            ASSERT_EQ(control, GetAsyncKeyState(VK_CONTROL) < 0) << "batch " << b << ", modifiers " << modifiers;
            ASSERT_EQ(alt, GetAsyncKeyState(VK_MENU) < 0) << "batch " << b << ", modifiers " << modifiers;
            std::string runs;
            for (size_t p = 0; p < patterns.size(); ++p) {
                std::string chord = ruleChord(names[p].c_str(), control, alt);
                int boundInBatch = -1;
                for (int c : batches[b])
                    if (chords[c] == chord)
                        boundInBatch = c;
                for (UINT message : messages) {
                    int bound = message == WM_KEYDOWN || message == WM_SYSKEYDOWN ? boundInBatch : -1;
                    MSG before;
                    memset(&before, 0xA5, sizeof before);
                    before.message = message;
                    before.lParam = patterns[p];
                    MSG after = before;
                    filter(&after);
                    if (bound >= 0) {
                        before.message = WM_CHAR;
                        before.wParam = 8;
                        runs += unknown("K" + std::to_string(bound));
                    }
                    ASSERT_EQ(0, memcmp(&before, &after, sizeof after))
                        << "batch " << b << ", modifiers " << modifiers << ", lParam " << std::hex << patterns[p]
                        << ", message " << message << ", chord \"" << chord << "\"";
                }
            }
            sendModifiers(control, alt, true);
            // The text the matches sent runs now, in the order it was sent.
            transcript.clear();
            hostPumpMessages();
            EXPECT_EQ(runs, transcript) << "batch " << b << ", modifiers " << modifiers;
        }
    }
}

}  // namespace
