/*
 * Runs an altar whose first use starts a timed activation and whose later uses go straight to the
 * dialog. SetUser either talks at once or starts the timer; Update runs the timer down, swaps the
 * physics flags of the two masks, talks, and afterwards lets go of the user once the dialog is
 * silent. The definition supplies the mask archetypes and holds the particle handles between
 * acquire and release.
 */
#include "game/components/interaction/ComponentUsableAltarGod.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

namespace {

// Building a std::string from a null pointer is undefined, so null becomes an empty string.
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
    // The call stands to the left of &&, so an earlier failure cannot short-circuit it and leave
    // later entries untried.
    for (SAltarParticle& entry : particles)
        ok = DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, entry.particle, entry.handle) && ok;
    return DefBlocks::AcquireArchetypes(manager, {onMask.c_str(), offMask.c_str()}) && ok;
}

void CComponentUsableAltarGodDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    // Gives things back in the reverse order of AcquireResources: masks first, then the particle
    // systems from last to first.
    DefBlocks::ReleaseArchetypes(manager, {onMask.c_str(), offMask.c_str()});
    for (auto it = particles.rbegin(); it != particles.rend(); ++it)
        DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, it->handle);
}

CComponentDialog* CComponentUsableAltarGod::Dialog() const
{
    CEntity* entity = GetEntity();
    return entity ? dynamic_cast<CComponentDialog*>(entity->GetComponent(COMPONENT_DIALOG)) : nullptr;
}

bool CComponentUsableAltarGod::Init()
{
    const bool ok = CComponentUsable::Init();
    activating = activated = false;
    activationTimer = 0.0f;
    CEntity* entity = GetEntity();
    const auto* def = dynamic_cast<const CComponentUsableAltarGodDef*>(GetDef());
    CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    if (ok && def && entities) {
        // An unnamed mask yields an empty handle, which the later Get() checks pass over, so an
        // altar may have one mask or none.
        const auto spawn = [&](const std::string& name) {
            return name.empty() ? CHandle<CEntity>()
                                : entities->SpawnEntity(0, name, entity->GetPosition(), CVector3(), CHandle<CEntity>(),
                                                        -1, CComponentParamsMap(), 0, false, 0, 0);
        };
        onMask = spawn(def->GetOnMask());
        if (CEntity* mask = onMask.Get())
            mask->SetPhysicsFlag(false);
        offMask = spawn(def->GetOffMask());
    }
    SetInitialised(ok);
    return ok;
}

void CComponentUsableAltarGod::Deinit()
{
    DestroyOwnedEntity(GetEntity(), onMask);
    DestroyOwnedEntity(GetEntity(), offMask);
    CComponentUsable::Deinit();
}

void CComponentUsableAltarGod::Talk()
{
    CComponentDialog* dialog = Dialog();
    if (dialog && GetUser().IsValid())
        dialog->StartSpeaking(GetUser(), GetForAllPlayers() != 0);
}

void CComponentUsableAltarGod::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    // The base call comes first because Talk reads the user back through GetUser.
    CComponentUsable::SetUser(user, forAllPlayers);
    if (activated) {
        Talk();
        return;
    }
    // A use during the activation starts the count again: a second use 1.0 s in puts the swap 1.2
    // s after that second use.
    activating = true;
    activated = false;
    activationTimer = 0.0f;
}

void CComponentUsableAltarGod::Update(float dt)
{
    CComponentUsable::Update(dt);
    if (activating) {
        activationTimer += dt;
        if (activationTimer >= kActivationTime) {
            // Either mask may be gone by now, so each handle is resolved again before its flag is
            // touched.
            if (CEntity* mask = onMask.Get())
                mask->SetPhysicsFlag(true);
            if (CEntity* mask = offMask.Get())
                mask->SetPhysicsFlag(false);
            // Speaks to whoever used the altar last, since a use during the countdown replaces the
            // user.
            Talk();
            activated = true;
            activating = false;
        }
    } else if (GetUser().IsValid()) {
        // Reached only outside the activation, so the user is kept through the countdown. Without
        // a dialog component the user is cleared on the first update after it.
        const CComponentDialog* dialog = Dialog();
        if (!dialog || !dialog->IsTalking())
            ClearUser();
    }
}

bool CComponentUsableAltarGod::IsBusy() const
{
    if (activating)
        return true;
    const CComponentDialog* dialog = Dialog();
    return dialog && dialog->IsTalking();
}
