#include "game/components/ComponentUsableCompound.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentSet.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentUsableCompoundDef>> CComponentUsableCompoundDef::Keys()
{
    using T = CComponentUsableCompoundDef;
    static const SKey<T> keys[] = {
        Float("COOLDOWN", &T::cooldown, 120.0f),
        Bool("UPDATE_FX_STATE", &T::updateFxState, false),
        Bool("AUTO_USE", &T::autoUse, true),
        Float("VISIBILITY_DISTANCE", &T::visibilityDistance, -1.0f),
        Float("USE_TIME", &T::useTime, 0.0f),
        String("SHOWGUIMSG", &T::showGuiMessage, ""),
        Bool("DISABLE_MINIMAP", &T::disableMinimap, false),
        Bool("SHOW_USABLE_GUI", &T::showUsableGui, true),
        Float("USABLE_GUI_OFFSET", &T::usableGuiOffset, 0.0f),
        String("SPECIAL_TEXTURE", &T::specialTexture, ""),
        String("LOCK_PARTICLES", &T::lockParticles, "ParticleSystems/UsableLock.ps"),
        String("LOCK_ARCHETYPE", &T::lockArchetype, ""),
        Bool("LOCKABLE", &T::lockable, false),
        Bool("DISSOLVE_AFTER_USE", &T::dissolveAfterUse, false),
        Bool("DISABE_PHYSIC_WHEN_NO_CHARGES", &T::disablePhysicWhenNoCharges, false),
        String("PLAY_SOUND_ON_USE", &T::playSoundOnUse, ""),
        String("PLAY_SOUND_ON_START_USE", &T::playSoundOnStartUse, ""),
        Axis("LOCK_PARTICLES_SCALE_X", &T::lockParticlesScale, 0, 1.0f),
        Axis("LOCK_PARTICLES_SCALE_Y", &T::lockParticlesScale, 1, 1.0f),
        Axis("LOCK_PARTICLES_SCALE_Z", &T::lockParticlesScale, 2, 1.0f),
        Float("PLAYER_RADIUS", &T::playerRadius, 5.0f),
        Bool("REQUIRE_ALL_PLAYERS", &T::requireAllPlayers, false),
        String("RADIUS_PARTICLES", &T::radiusParticles, "ParticleSystems/DoorRadius.ps"),
        Name("EVENT", &T::event, "", &DefBlocks::EntityEventKey),
        Name("WORLD_EVENT", &T::worldEvent, "NONE", &DefBlocks::WorldEventKey),
        Name("TEAM_TEST", &T::teamTest, "SAME", &DefBlocks::TeamRelationKey),
    };
    return keys;
}

bool CComponentUsableCompoundDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentCompoundDef::Load(params, archetypeName);
    charges = params.GetInt("CHARGES", 1);
    ReadKeys(*this, params, Keys());
    if (ok && requireAllPlayers) {
        CPhysicWorld* physics = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        playerSphere = physics ? physics->CreateSphereShape(playerRadius) : nullptr;
        ok = playerSphere != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentUsableCompoundDef::Clear()
{
    DefBlocks::ReleaseShape(playerSphere);
    CComponentCompoundDef::Clear();
}

namespace {

using DefBlocks::EResource;

struct SNamedHandle {
    EResource kind;
    const char* fixedName; // null: the member's name
};

constexpr SNamedHandle kHandles[] = {
    {EResource::GUI, "GUI/Usable.gui"},
    {EResource::GUI, "GUI/Using.gui"},
    {EResource::GUI, "GUI/UsableLocked.gui"},
    {EResource::GUI, "GUI/NoEnemyFree.gui"},
    {EResource::TEXTURE, nullptr},
    {EResource::PARTICLE_SYSTEM, nullptr},
    {EResource::PARTICLE_SYSTEM, nullptr},
};

} // namespace

// Everything is tried, so that the release gives back exactly what was taken.
bool CComponentUsableCompoundDef::AcquireResources()
{
    bool ok = CComponentCompoundDef::AcquireResources();
    CArchetypeManager* manager = GetArchetypeManager();
    const std::string* names[HANDLE_COUNT] = {nullptr, nullptr, nullptr, nullptr, &specialTexture, &lockParticles,
                                              &radiusParticles};
    for (std::uint32_t i = 0; i < HANDLE_COUNT; ++i) {
        const std::string name = kHandles[i].fixedName ? kHandles[i].fixedName : *names[i];
        ok = DefBlocks::AcquireDefResource(manager, kHandles[i].kind, name, handles[i]) && ok;
    }
    return DefBlocks::AcquireArchetypes(manager, {lockArchetype.c_str()}) && ok;
}

void CComponentUsableCompoundDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseArchetypes(manager, {lockArchetype.c_str()});
    for (std::uint32_t i = HANDLE_COUNT; i > 0; --i)
        DefBlocks::ReleaseDefResource(manager, kHandles[i - 1].kind, handles[i - 1]);
    CComponentCompoundDef::ReleaseResources();
}

const CComponentUsableCompoundDef* CComponentUsableCompound::CompoundDef() const
{
    return dynamic_cast<const CComponentUsableCompoundDef*>(GetDef());
}

bool CComponentUsableCompound::Init()
{
    bool ok = Compound::Init();
    if (const CComponentUsableCompoundDef* def = CompoundDef()) {
        maxCharges = def->GetCharges();
        chargesLeft = maxCharges;
        autoUse = def->GetAutoUse();
        useTime = def->GetUseTime();
    }
    SetInitialised(ok);
    return ok;
}

void CComponentUsableCompound::ApplyParams(const CComponentParams& params)
{
    Compound::ApplyParams(params);
    chargesLeft = maxCharges;
}

void CComponentUsableCompound::Deinit()
{
    DestroyOwnedEntity(GetEntity(), lockEntity);
    DestroyOwnedBody(rangeSphere);
    timedUser.Reset();
    timedUseRunning = false;
    Compound::Deinit();
}

void CComponentUsableCompound::Update(float dt)
{
    Compound::Update(dt);
    if (!timedUseRunning)
        return;
    useTimer -= dt;
    if (useTimer > 0.0f || !timedUser.IsValid())
        return;
    Use(timedUser);
    timedUseRunning = false;
    timedUser.Reset();
}

void CComponentUsableCompound::OnWorldEvent(const SWorldEvent&) {}

bool CComponentUsableCompound::CanBeUsedBy(const CHandle<CEntity>& user) const
{
    const CComponentSet* parts = GetSubComponents();
    if (!parts)
        return true;
    for (const IComponent* part : parts->GetComponents()) {
        const auto* usable = dynamic_cast<const CComponentUsable*>(part);
        if (usable && !usable->CanBeUsedBy(user))
            return false;
    }
    return true;
}

bool CComponentUsableCompound::IsReady() const
{
    return IsEnabled() && chargesLeft != 0;
}

bool CComponentUsableCompound::Use(const CHandle<CEntity>& user)
{
    if (!IsReady() || !CanBeUsedBy(user) || locked)
        return false;
    if (useTime > 0.0f && !timedUseRunning) {
        timedUser = user;
        useTimer = useTime;
        timedUseRunning = true;
        return true;
    }
    ApplyToParts(user);
    if (maxCharges != -1 && chargesLeft > 0)
        --chargesLeft;
    return true;
}

void CComponentUsableCompound::ApplyToParts(const CHandle<CEntity>& user)
{
    CComponentSet* parts = GetSubComponents();
    if (!parts)
        return;
    for (IComponent* part : parts->GetComponents()) {
        if (auto* usable = dynamic_cast<CComponentUsable*>(part))
            usable->ApplyUse(user, 0);
    }
}

bool CComponentUsableCompound::IsInUse(bool ignoreTimedUse) const
{
    if (timedUseRunning && !ignoreTimedUse)
        return true;
    const CComponentSet* parts = GetSubComponents();
    if (!parts)
        return false;
    for (const IComponent* part : parts->GetComponents()) {
        const auto* usable = dynamic_cast<const CComponentUsable*>(part);
        if (usable && usable->IsBusy())
            return true;
    }
    return false;
}
