// --import and --export: a registration file into the registry or out of it, and the program's
// lines about it.
#include "registry_file_commands.h"

#include "host_control.h"
#include "import_marker.h"
#include "program_messages.h"
#include "quoted_text.h"
#include "reg_exporter.h"
#include "reg_importer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// "FILE:LINE: message" names its place; any other error (the file cannot be read) is the
// program's and starts with its name.
void importError(const char* path, const std::string& error)
{
    std::string place = std::string(path) + ":";
    bool located = error.compare(0, place.size(), place) == 0 && error.size() > place.size() &&
                   error[place.size()] >= '0' && error[place.size()] <= '9';
    if (located)
        fprintf(stderr, "%s\n", error.c_str());
    else
        complain(error);
}

}  // namespace

ExitCode importFile(const char* path)
{
    RegistryImport result;
    std::string error;
    if (!importRegistryFile(path, &result, error)) {
        importError(path, error);
        return kExitFileError;
    }
    for (const std::string& warning : result.warnings)
        fprintf(stderr, "%s\n", warning.c_str());
    printf("%s\n", describeImport(path, result).c_str());
    return kExitOk;
}

ExitCode exportFile(const char* path, const char* key, bool sandbox)
{
    if (sandbox && !hostBeginRegistrySandbox()) {
        complain("cannot make the scratch registry");
        return kExitModuleError;
    }
    std::string error;
    RegistryExport result;
    bool exported = exportRegistryFile(path, key, &result, error);
    hostEndRegistrySandbox();
    if (!exported) {
        complain(escapedControls(error.c_str()));
        return kExitFileError;
    }
    for (const std::string& warning : result.warnings)
        complain("warning: " + escapedControls(warning.c_str()));
    // The file itself is on standard output for "-".
    if (strcmp(path, "-") != 0)
        printf("Exported %s to %s.\n", key, path);
    return kExitOk;
}

void reportUnfinishedImport()
{
    std::string message;
    if (takeUnfinishedImport(message))
        complain(escapedControls(message.c_str()));
}
