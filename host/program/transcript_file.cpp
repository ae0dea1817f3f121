// The --transcript file: a second copy of the transcript, flushed with every piece of it.
#include "transcript_file.h"

#include "host_control.h"
#include "quoted_text.h"
#include "registry_text.h"
#include "system_text.h"

#include <cstring>

namespace {

FILE* transcript = 0;
std::string transcriptPath;
DWORD writeError = 0;  // the system's reason for the first piece that was not written; 0 while all were

void writeBoth(const char* text)
{
    fputs(text, stdout);
    fflush(stdout);
    if (transcript == stdout)
        return;
    writeTranscript(text);
}

std::string cannotBeWritten(const char* path, DWORD reason)
{
    return escapedControls(path) + ": cannot be written (" + systemText(reason) + ")";
}

}  // namespace

bool openTranscript(const char* path, std::string& error)
{
    // "-" is standard output, as for --export; headless the transcript is there already.
    if (strcmp(path, "-") == 0) {
        transcript = stdout;
        transcriptPath = path;
        return true;
    }
    transcript = _wfopen(wideFromUtf8(path).c_str(), L"wb");
    if (transcript) {
        transcriptPath = path;
        return true;
    }
    error = cannotBeWritten(path, GetLastError());
    return false;
}

FILE* transcriptFile() { return transcript; }

void copyOutputToTranscript() { hostSetOutput(writeBoth); }

void writeTranscript(const char* text)
{
    SetLastError(0);
    if ((fputs(text, transcript) < 0 || fflush(transcript) != 0) && !writeError)
        writeError = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
}

void flushTranscript()
{
    if (transcript)
        fflush(transcript);
}

bool transcriptWritten(std::string& error)
{
    if (transcript && fflush(transcript) != 0 && !writeError)
        writeError = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    if (!writeError)
        return true;
    error = cannotBeWritten(transcriptPath.c_str(), writeError);
    return false;
}
