#pragma once
// USABLE_ALTAR_GOD: an altar where a player meets a god: the masks worn
// while it is on and off, and particles on its bones.

#include "game/components/ComponentUsable.h"

#include <cstdint>
#include <string>
#include <vector>

struct SAltarParticle {
    std::string bone;
    std::string particle;
    // -1 until AcquireResources.
    std::int32_t handle = -1;
};

class CComponentUsableAltarGodDef : public CComponentUsableDef {
public:
    explicit CComponentUsableAltarGodDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}
    ~CComponentUsableAltarGodDef() override { CComponentUsableAltarGodDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_USABLE_ALTAR_GOD; }
    bool HasClientPart() const override { return true; }
    // Each entry's particle system, then the ON_MASK and OFF_MASK archetypes.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::string& GetOnMask() const { return onMask; }
    const std::string& GetOffMask() const { return offMask; }
    const std::vector<SAltarParticle>& GetParticles() const { return particles; }

private:
    std::string onMask;
    std::string offMask;
    std::vector<SAltarParticle> particles;
};

class CComponentDialog;

// The first use plays a 1.2 s activation that swaps the two masks and then
// makes the entity's dialog talk to the user; every later use talks at once.
// Busy while activating or while the dialog talks.
class CComponentUsableAltarGod : public CComponentUsable {
public:
    static constexpr float kActivationTime = 1.2f;

    CComponentUsableAltarGod(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    ~CComponentUsableAltarGod() override { CComponentUsableAltarGod::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_USABLE_ALTAR_GOD; }
    void Update(float dt) override;
    // Spawns the two masks at the altar; the ON mask starts with its
    // physics flag clear.
    bool Init() override;
    // Destroys the two masks it spawned.
    void Deinit() override;
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
    bool IsBusy() const override;

    bool IsActivating() const { return activating; }
    bool IsActivated() const { return activated; }
    float GetActivationTimer() const { return activationTimer; }
    const CHandle<CEntity>& GetOnMask() const { return onMask; }
    const CHandle<CEntity>& GetOffMask() const { return offMask; }

private:
    CComponentDialog* Dialog() const;
    void Talk();

    CHandle<CEntity> onMask;
    CHandle<CEntity> offMask;
    bool activating = false;
    bool activated = false;
    float activationTimer = 0.0f;
};
