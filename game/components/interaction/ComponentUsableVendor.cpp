#include "game/components/interaction/ComponentUsableVendor.h"

#include "game/components/ComponentDefBlocks.h"

using DefBlocks::EResource;

// Everything is tried, so that the release gives back exactly what was taken.
bool CComponentUsableVendorDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    bool ok = DefBlocks::AcquireDefResource(manager, EResource::GUI, kLayout, layoutHandle);
    for (const char* name : kStock)
        ok = DefBlocks::AcquireArchetypes(manager, {name}) && ok;
    return ok;
}

void CComponentUsableVendorDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    for (auto it = kStock.rbegin(); it != kStock.rend(); ++it)
        DefBlocks::ReleaseArchetypes(manager, {*it});
    DefBlocks::ReleaseDefResource(manager, EResource::GUI, layoutHandle);
}

bool CComponentUsableVendor::Init()
{
    const bool ok = CComponentUsable::Init();
    states.fill(0);
    SetInitialised(ok);
    return ok;
}

bool CComponentUsableVendor::IsBusy() const
{
    for (const std::uint8_t state : states) {
        if (state == 1)
            return true;
    }
    return false;
}
