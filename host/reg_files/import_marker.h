// A mark in the registry while an import writes, so that one cut short (the program killed, the
// time limit) is known at the next start for what it is: part of a file, not the whole.
#pragma once

#include <string>

// Before the first change: the file (named as it was given) and the line of its last change.
void markImportStarted(const std::string& name, int lastLine);
// After each change: the line it came from.
void markImportProgress(int line);
// The import ended, whole or refused with what it had written said.
void clearImportMark();
// An import left unfinished since the last start: true with one line saying which file and how far
// it got ("FILE: an import was cut short after line N of M; ..."), the mark then gone. An import
// whose process still runs is not unfinished: its mark stays.
bool takeUnfinishedImport(std::string& message);
