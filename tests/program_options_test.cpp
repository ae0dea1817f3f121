// The run's time limit as the host program's command line gives it: 30 s unless --timeout says
// otherwise, for a session, an import and an export alike; none for the window unless given.
#include "program_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct LimitCase {
    const char* arguments;
    unsigned long seconds;  // 0: no limit
};
const LimitCase limitCases[] = {
    {"--script s.vsh", 30},
    {"--sandbox --script -", 30},
    {"--import f.reg", 30},
    {"--export f.reg HKEY_CURRENT_USER\\Software", 30},
    {"--sandbox --export f.reg HKEY_CURRENT_USER\\Software", 30},
    {"--script s.vsh --timeout 5", 5},
    {"--import f.reg --timeout=2", 2},
    {"--timeout 86400 --export f.reg HKEY_CURRENT_USER", 86400},
    {"--gui", 0},
    {"--gui --script s.vsh", 0},
    {"--gui --timeout 5", 5},
    {"--timeout 1 --gui --script s.vsh", 1},
};

CommandLine parse(const std::string& arguments)
{
    std::vector<std::string> words{"vhost"};
    std::istringstream in(arguments);
    for (std::string word; in >> word;)
        words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(0);
    return parseCommandLine((int)words.size(), argv.data());
}

TEST(ProgramOptions, TimeLimitOfEachKindOfRun)
{
    for (const LimitCase& c : limitCases) {
        CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.request, CommandLine::kRun) << c.arguments << ": " << line.error;
        EXPECT_EQ(line.options.timeoutSeconds, c.seconds) << c.arguments;
    }
}

}  // namespace
