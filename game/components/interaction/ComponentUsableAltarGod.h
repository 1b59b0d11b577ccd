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

// Busy while its own flag is set or the entity's dialog is talking.
class CComponentUsableAltarGod : public CComponentUsable {
public:
    CComponentUsableAltarGod(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    ~CComponentUsableAltarGod() override { CComponentUsableAltarGod::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_USABLE_ALTAR_GOD; }
    // Destroys the two masks it spawned.
    void Deinit() override;
    bool IsBusy() const override;

    void SetBusy(bool on) { busy = on; }
    const CHandle<CEntity>& GetOnMask() const { return onMask; }
    const CHandle<CEntity>& GetOffMask() const { return offMask; }

private:
    bool busy = false;
    CHandle<CEntity> onMask;
    CHandle<CEntity> offMask;
};
