// The --transcript file: a second copy of the transcript, flushed with every piece of it. It stays
// open to the program's end, which closes it: text may come up to the last moment, and the time
// limit flushes it from a thread of its own.
#pragma once

#include <cstdio>
#include <string>

// "-" is standard output. False with "FILE: cannot be written (the system's reason)".
bool openTranscript(const char* path, std::string& error);
// The open file, or 0.
FILE* transcriptFile();
// Headless: every piece of transcript text goes to standard output and to the file.
void copyOutputToTranscript();
// A piece of transcript text into the open file; a piece that cannot be written is remembered.
void writeTranscript(const char* text);
void flushTranscript();
// False, with the line openTranscript gives, when a piece of the transcript was not written: a
// session whose transcript is lost does not end as if it had been kept.
bool transcriptWritten(std::string& error);
