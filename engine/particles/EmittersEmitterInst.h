#pragma once
// The instances above the drawing emitters:
// - CEmittersEmitterInst: carrier particles, each with a child emitter
//   instance of the archetype that follows the carrier's place and rotation;
//   child i belongs to particle i, the two pools freed and collected together.
// - CEmittersGroupInst: several emitters side by side, emitting nothing itself.
// Children are stepped with the transform their parent was given: a
// carrier's child reaches its carrier through its offset transform.

#include "engine/particles/EmitterInst.h"

#include <memory>
#include <vector>

namespace Engine {

class CEmittersEmitter;

class CEmittersEmitterInst final : public CSingleEmitterInst {
public:
    using CSingleEmitterInst::CSingleEmitterInst;
    ~CEmittersEmitterInst() override { CEmittersEmitterInst::Uninit(); }

    bool Init(const CBaseEmitter* definition) override;
    void Reset() override;
    void Submit() override;
    void DebugDraw(std::uint32_t flags) override;
    void Notify(std::int32_t value) override;
    void SetState(EEmitterState newState) override;
    void SetColor(const CColor& color) override;
    // The children's particles; the carriers themselves are never drawn.
    std::uint32_t GetParticleCount() override;
    EEmitterType GetType() const override { return EMITTER_TYPE_EMITTERS; }
    void ResetMotion() override;
    void Uninit() override;
    void PostStep(float step, const CTransform& parent) override;
    void Emit(float step, const CTransform& parent) override;
    void UpdateParticles(float step) override;

    CEmitterPool* GetEmitterPool() const { return emitters.get(); }
    // Collects, then the child of live carrier i (null outside).
    CBaseEmitterInst* GetChild(std::uint32_t index) { return emitters ? emitters->GetAt(index) : nullptr; }
    std::uint32_t GetCarrierCount() const { return emitters ? emitters->GetCount() : 0; }

private:
    // Frees the carriers whose life ran out, unless their child still has
    // particles to wait for; then ages the rest.
    void AgeCarriers(float step);
    SParticle* NewParticleFor() override;
    const CEmittersEmitter& GetCarrierDefinition() const;

    std::unique_ptr<CEmitterPool> emitters;
};

class CEmittersGroupInst final : public CBaseEmitterInst {
public:
    using CBaseEmitterInst::CBaseEmitterInst;
    ~CEmittersGroupInst() override { CEmittersGroupInst::Uninit(); }

    // Members that cannot be made are left out.
    bool Init(const CBaseEmitter* definition) override;
    void Reset() override;
    void StopEmitting() override;
    bool IsEmitting() override;
    bool IsAlive() override;
    void EndEmission() override;
    void Submit() override;
    void DebugDraw(std::uint32_t flags) override;
    void Notify(std::int32_t value) override;
    void SetState(EEmitterState newState) override;
    void SetColor(const CColor& color) override;
    void SetEmissionScale(float scale) override;
    void SetLife(float value) override;
    std::uint32_t GetParticleCount() override;
    EEmitterType GetType() const override { return EMITTER_TYPE_GROUP; }
    bool HasFiniteLife() const override;
    void ResetMotion() override;
    void Uninit() override;
    void PostStep(float step, const CTransform& parent) override;
    void Emit(float, const CTransform&) override {}
    void UpdateParticles(float) override {}

    std::uint32_t GetChildCount() const { return static_cast<std::uint32_t>(children.size()); }
    CBaseEmitterInst* GetChild(std::uint32_t index) const
    {
        return index < children.size() ? children[index] : nullptr;
    }

private:
    std::vector<CBaseEmitterInst*> children;
};

} // namespace Engine
