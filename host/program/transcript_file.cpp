// The --transcript file: a second copy of the transcript, flushed with every piece of it.
#include "transcript_file.h"

#include "host_control.h"
#include "quoted_text.h"
#include "system_text.h"

#include <cstring>

namespace {

FILE* transcript = 0;

void writeBoth(const char* text)
{
    fputs(text, stdout);
    fflush(stdout);
    if (transcript == stdout)
        return;
    fputs(text, transcript);
    fflush(transcript);
}

}  // namespace

bool openTranscript(const char* path, std::string& error)
{
    // "-" is standard output, as for --export; headless the transcript is there already.
    if (strcmp(path, "-") == 0) {
        transcript = stdout;
        return true;
    }
    transcript = fopen(path, "wb");
    if (transcript)
        return true;
    error = escapedControls(path) + ": cannot be written (" + systemText(GetLastError()) + ")";
    return false;
}

FILE* transcriptFile() { return transcript; }

void copyOutputToTranscript() { hostSetOutput(writeBoth); }

void flushTranscript()
{
    if (transcript)
        fflush(transcript);
}
