// The unfinished-import mark: values under the host's own key in HKEY_CURRENT_USER, which no
// sandbox redirects, written before an import's first change and removed after its last. It names
// the importing process, so that a run beside an import still writing leaves it be.
#include "import_marker.h"

#include "registry_text.h"

#include <windows.h>

namespace {

const wchar_t kMarkKey[] = L"Software\\VorelHost\\Unfinished import";

HKEY markKey = 0;

void setNumber(const wchar_t* name, int value)
{
    DWORD number = (DWORD)value;
    RegSetValueExW(markKey, name, 0, REG_DWORD, (const BYTE*)&number, sizeof number);
}

int number(HKEY key, const wchar_t* name)
{
    DWORD value = 0, size = sizeof value;
    return RegQueryValueExW(key, name, 0, 0, (BYTE*)&value, &size) == ERROR_SUCCESS ? (int)value : 0;
}

// When the process started: with its id, it names one process, however soon the id is used again.
bool processStart(HANDLE process, ULONGLONG* start)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return false;
    *start = (ULONGLONG)created.dwHighDateTime << 32 | created.dwLowDateTime;
    return true;
}

// The process that wrote the mark is still running: its import is under way, not cut short.
bool importerRunning(DWORD id, ULONGLONG start)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
    if (!process)
        return false;
    ULONGLONG started;
    bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT && processStart(process, &started) &&
                   started == start;
    CloseHandle(process);
    return running;
}

}  // namespace

void markImportStarted(const std::string& name, int lastLine)
{
    clearImportMark();
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kMarkKey, 0, 0, 0, KEY_ALL_ACCESS, 0, &markKey, 0) != ERROR_SUCCESS) {
        markKey = 0;
        return;
    }
    // The importer first: a mark without it is one still being made, before any change.
    ULONGLONG start = 0;
    processStart(GetCurrentProcess(), &start);
    RegSetValueExW(markKey, L"Started", 0, REG_QWORD, (const BYTE*)&start, sizeof start);
    setNumber(L"Process", (int)GetCurrentProcessId());
    // The whole path, as the next run may start in another folder.
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(name.c_str(), sizeof full, full, 0);
    std::wstring file = wideFromAnsi(length && length < sizeof full ? std::string(full) : name);
    RegSetValueExW(markKey, L"File", 0, REG_SZ, (const BYTE*)file.c_str(), (DWORD)(file.size() + 1) * 2);
    setNumber(L"Last line", lastLine);
    setNumber(L"Done to line", 0);
}

void markImportProgress(int line)
{
    if (markKey)
        setNumber(L"Done to line", line);
}

void clearImportMark()
{
    if (markKey)
        RegCloseKey(markKey);
    markKey = 0;
    RegDeleteKeyW(HKEY_CURRENT_USER, kMarkKey);
}

bool takeUnfinishedImport(std::string& message)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMarkKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD importer = 0, size = sizeof importer;
    ULONGLONG start = 0;
    DWORD startSize = sizeof start;
    if (RegQueryValueExW(key, L"Process", 0, 0, (BYTE*)&importer, &size) != ERROR_SUCCESS ||
        RegQueryValueExW(key, L"Started", 0, 0, (BYTE*)&start, &startSize) != ERROR_SUCCESS ||
        importerRunning(importer, start)) {
        RegCloseKey(key);
        return false;
    }
    wchar_t file[1024] = L"";
    size = sizeof file - sizeof file[0];
    RegQueryValueExW(key, L"File", 0, 0, (BYTE*)file, &size);
    int done = number(key, L"Done to line"), last = number(key, L"Last line");
    RegCloseKey(key);
    RegDeleteKeyW(HKEY_CURRENT_USER, kMarkKey);
    message = ansiFromWide(file) + ": an import was cut short: the changes up to line " + std::to_string(done) +
              " of " + std::to_string(last) + " were made and the rest were not; import the file again";
    return true;
}
