// The --transcript file: a second copy of the transcript, flushed with every piece of it.
#include "transcript_file.h"

#include "host_control.h"
#include "quoted_text.h"
#include "system_text.h"

namespace {

FILE* transcript = 0;

void writeBoth(const char* text)
{
    fputs(text, stdout);
    fflush(stdout);
    fputs(text, transcript);
    fflush(transcript);
}

}  // namespace

bool openTranscript(const char* path, std::string& error)
{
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
