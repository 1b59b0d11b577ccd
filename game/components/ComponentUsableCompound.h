#pragma once
// USABLE_COMPOUND: one object offering several uses. Unlike the brain
// compound it files under its own type and always has both parts. Its own
// keys follow the sub-definitions; with REQUIRE_ALL_PLAYERS it keeps the
// sphere within which every player must stand.

#include "game/components/ComponentCompoundDef.h"
#include "game/components/ComponentKeys.h"
#include "game/components/ComponentUsable.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class CPhysicShape;

class CComponentUsableCompoundDef
    : public CComponentCompoundDef<CComponentUsableDef, COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND> {
public:
    // The handles AcquireResources fills, in this order.
    enum EHandle : std::uint32_t {
        HANDLE_USABLE_GUI,
        HANDLE_USING_GUI,
        HANDLE_LOCKED_GUI,
        HANDLE_NO_ENEMY_FREE_GUI,
        HANDLE_SPECIAL_TEXTURE,
        HANDLE_LOCK_PARTICLES,
        HANDLE_RADIUS_PARTICLES,
        HANDLE_COUNT,
    };

    explicit CComponentUsableCompoundDef(CArchetypeManager* manager) : CComponentCompoundDef(manager) {}
    ~CComponentUsableCompoundDef() override { CComponentUsableCompoundDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetBaseType() const override { return COMPONENT_USABLE_COMPOUND; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return true; }
    // The compound's, then the four layouts, the texture, the two particle
    // systems and the LOCK_ARCHETYPE archetype.
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::int32_t GetCharges() const { return charges; }
    float GetCooldown() const { return cooldown; }
    bool GetUpdateFxState() const { return updateFxState; }
    bool GetAutoUse() const { return autoUse; }
    float GetVisibilityDistance() const { return visibilityDistance; }
    float GetUseTime() const { return useTime; } // seconds
    const std::string& GetShowGuiMessage() const { return showGuiMessage; }
    bool GetDisableMinimap() const { return disableMinimap; }
    bool GetShowUsableGui() const { return showUsableGui; }
    float GetUsableGuiOffset() const { return usableGuiOffset; }
    const std::string& GetSpecialTexture() const { return specialTexture; }
    const std::string& GetLockParticles() const { return lockParticles; }
    const std::string& GetLockArchetype() const { return lockArchetype; }
    bool IsLockable() const { return lockable; }
    bool GetDissolveAfterUse() const { return dissolveAfterUse; }
    bool GetDisablePhysicWhenNoCharges() const { return disablePhysicWhenNoCharges; }
    const std::string& GetPlaySoundOnUse() const { return playSoundOnUse; }
    const std::string& GetPlaySoundOnStartUse() const { return playSoundOnStartUse; }
    const CVector3& GetLockParticlesScale() const { return lockParticlesScale; }
    float GetPlayerRadius() const { return playerRadius; }
    bool GetRequireAllPlayers() const { return requireAllPlayers; }
    const std::string& GetRadiusParticles() const { return radiusParticles; }
    std::int32_t GetEvent() const { return event; }
    std::int32_t GetWorldEvent() const { return worldEvent; }
    std::int32_t GetTeamTest() const { return teamTest; }
    // Only with REQUIRE_ALL_PLAYERS.
    const CPhysicShape* GetPlayerSphere() const { return playerSphere; }
    // -1 until AcquireResources and after ReleaseResources.
    std::int32_t GetHandle(EHandle which) const { return handles[which]; }

private:
    std::int32_t charges = 1;
    float cooldown = 120.0f;
    bool updateFxState = false;
    bool autoUse = true;
    float visibilityDistance = -1.0f;
    float useTime = 0.0f;
    std::string showGuiMessage;
    bool disableMinimap = false;
    bool showUsableGui = true;
    float usableGuiOffset = 0.0f;
    std::string specialTexture;
    std::string lockParticles = "ParticleSystems/UsableLock.ps";
    std::string lockArchetype;
    bool lockable = false;
    bool dissolveAfterUse = false;
    bool disablePhysicWhenNoCharges = false;
    std::string playSoundOnUse;
    std::string playSoundOnStartUse;
    CVector3 lockParticlesScale{1.0f, 1.0f, 1.0f};
    float playerRadius = 5.0f;
    bool requireAllPlayers = false;
    std::string radiusParticles = "ParticleSystems/DoorRadius.ps";
    std::int32_t event = 44;
    std::int32_t worldEvent = 1;
    std::int32_t teamTest = 1;
    CPhysicShape* playerSphere = nullptr; // owned
    std::array<std::int32_t, HANDLE_COUNT> handles{-1, -1, -1, -1, -1, -1, -1};

    static std::span<const ComponentKeys::SKey<CComponentUsableCompoundDef>> Keys();
};
