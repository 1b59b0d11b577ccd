#pragma once
// USABLE_ALTAR_GOD: a god's altar. Once the server marks it used, its
// particle systems burst once at their bones.

#include "client/components/ComponentUsableClient.h"
#include "core/math/Vector3.h"

#include <cstdint>
#include <string>

class CComponentUsableAltarGodClient : public CComponentUsableClient {
public:
    static constexpr std::uint32_t kUsedBit = 0x200;

    CComponentUsableAltarGodClient(CClientEntity* owner, const IComponentDef* def) : CComponentUsableClient(owner, def)
    {
    }
    ~CComponentUsableAltarGodClient() override { CComponentUsableAltarGodClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_USABLE_ALTAR_GOD; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }

    bool Init(std::uint32_t initValue) override { return CComponentUsableClient::Init(initValue); }
    void Deinit() override { CComponentUsableClient::Deinit(); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    bool HaveEffectsPlayed() const { return effectsPlayed; }

protected:
    // Where the entity's model has the bone; false without a model or bone.
    virtual bool FindBone(const std::string& bone, CVector3& position) const;
    virtual void SpawnParticles(std::int32_t handle, const CVector3& position);

private:
    bool effectsPlayed = false;
};
