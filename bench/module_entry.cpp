// The benchmark modules' entry point: only what any module must do to be loaded and unloaded.
// Alone it is the empty module that Vorel's load time is set beside.
#include "host_interface.h"

extern "C" __declspec(dllexport) int acrxEntryPoint(int msg, void* appId)
{
    if (msg == AcRx::kInitAppMsg) {
        AcRxObject* linker = acrxSysRegistry()->at("DynamicLinker");
        if (linker)
            static_cast<AcRxDynamicLinker*>(linker)->unlockApplication(appId);
    }
    return AcRx::kRetOK;
}
