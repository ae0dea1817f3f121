// The installer's custom action that tells it whether the loader key exists, and so whether the
// example bindings go in.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

// Windows Installer's own registry search reads values, not keys: a person's loader key without a
// default value would look absent to it, and the examples would overwrite their bindings. A key
// that cannot be opened for any reason but its absence counts as found, for the same reason.
// The 32-bit view, where the 32-bit module reads it.
extern "C" __declspec(dllexport) UINT __stdcall FindLoaderKey(MSIHANDLE install)
{
    HKEY key;
    LONG result =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quintan\\Vorel2000", 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key);
    if (result == ERROR_SUCCESS)
        RegCloseKey(key);
    if (result != ERROR_FILE_NOT_FOUND)
        MsiSetPropertyW(install, L"LOADERKEYFOUND", L"1");
    return ERROR_SUCCESS;
}
