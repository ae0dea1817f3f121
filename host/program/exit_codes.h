// The host program's exit codes, the same headless, in the window and for --import and --export.
#pragma once

enum ExitCode {
    // The script ran to its end, the window was closed, or the import or export was done.
    kExitOk = 0,
    // A module could not be loaded, or the host could not start (its window, the scratch registry,
    // the display).
    kExitModuleError = 1,
    // A script error (FILE:LINE: message) or a usage error on the command line.
    kExitScriptError = 2,
    // The run did not finish within its time limit; nothing else ends with this code.
    kExitTimeout = 3,
    // A file could not be read or written, or an import or export was refused.
    kExitFileError = 4,
    // The run would have ended well, but a module broke the host contract (the breaches are named
    // on standard error).
    kExitContractBreach = 5,
    // An expect action found something else than it states (FILE:LINE: expected ..., found ...).
    kExitExpectFailed = 6,
};
