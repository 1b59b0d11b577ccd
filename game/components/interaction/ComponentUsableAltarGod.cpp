#include "game/components/interaction/ComponentUsableAltarGod.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/world/Entity.h"

namespace {

std::string Text(const char* text)
{
    return text ? text : "";
}

} // namespace

bool CComponentUsableAltarGodDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = CComponentUsableDef::Load(params, archetypeName);
    if (ok) {
        onMask = Text(params.GetString("ON_MASK", ""));
        offMask = Text(params.GetString("OFF_MASK", ""));
        const DefinitionBlock::CDefNodeRef list = params.GetChild("PARTICLES");
        for (std::uint32_t i = 0; i < list.GetChildCount(); ++i) {
            const DefinitionBlock::CDefNodeRef node = list.GetChildAt(i);
            particles.push_back({Text(node.GetString("BONE", "")), Text(node.GetString("PARTICLE", "")), -1});
        }
    }
    SetLoaded(ok);
    return ok;
}

void CComponentUsableAltarGodDef::Clear()
{
    particles.clear();
    CComponentUsableDef::Clear();
}

// Everything is tried, so that the release gives back exactly what was taken.
bool CComponentUsableAltarGodDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    bool ok = true;
    for (SAltarParticle& entry : particles)
        ok = DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, entry.particle, entry.handle) && ok;
    return DefBlocks::AcquireArchetypes(manager, {onMask.c_str(), offMask.c_str()}) && ok;
}

void CComponentUsableAltarGodDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseArchetypes(manager, {onMask.c_str(), offMask.c_str()});
    for (auto it = particles.rbegin(); it != particles.rend(); ++it)
        DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, it->handle);
}

void CComponentUsableAltarGod::Deinit()
{
    DestroyOwnedEntity(GetEntity(), onMask);
    DestroyOwnedEntity(GetEntity(), offMask);
    CComponentUsable::Deinit();
}

bool CComponentUsableAltarGod::IsBusy() const
{
    if (busy)
        return true;
    CEntity* entity = GetEntity();
    const auto* dialog = entity ? dynamic_cast<const CComponentDialog*>(entity->GetComponent(COMPONENT_DIALOG)) : nullptr;
    return dialog && dialog->IsBusy();
}
