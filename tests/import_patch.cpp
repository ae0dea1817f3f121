// Import slots found through the module's PE import directory, and rewritten in place.
#include "import_patch.h"

#include <cstring>

namespace {

// The slot in dll's part of the import table through which the module calls function, imported
// by name; 0 when that part holds no such import.
void** slotIn(BYTE* base, const IMAGE_IMPORT_DESCRIPTOR* dll, const char* function)
{
    if (!dll->OriginalFirstThunk)
        return 0;
    IMAGE_THUNK_DATA* names = (IMAGE_THUNK_DATA*)(base + dll->OriginalFirstThunk);
    IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + dll->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
            continue;
        const IMAGE_IMPORT_BY_NAME* byName = (const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
        if (strcmp((const char*)byName->Name, function) == 0)
            return (void**)&slots->u1.Function;
    }
    return 0;
}

// The slot through which module calls function, imported by name; 0 when it does not import it.
void** importSlot(HMODULE module, const char* library, const char* function)
{
    BYTE* base = (BYTE*)module;
    IMAGE_NT_HEADERS* headers = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* dll = (IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress); dll->Name; ++dll) {
        if (library && _stricmp((const char*)(base + dll->Name), library) != 0)
            continue;
        if (void** slot = slotIn(base, dll, function))
            return slot;
    }
    return 0;
}

}  // namespace

void* replaceImport(HMODULE module, const char* library, const char* function, void* replacement)
{
    void** slot = importSlot(module, library, function);
    if (!slot)
        return 0;
    void* original = *slot;
    DWORD protection;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = replacement;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return original;
}
