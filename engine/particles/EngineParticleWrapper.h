#pragma once
// What game code holds of a placed particle system: the drawable wrapper,
// through which the effect is moved and coloured with interpolation between
// logic steps, and handed back to the particle-system manager when it should
// finish on its own.

#include "engine/particles/ParticleSysInst.h"
#include "engine/scene/nodes/EngineNodeWrapper.h"

namespace Engine {

class CEngineParticleWrapper final : public CDrawableEngineNodeWrapper<CParticleSysInst> {
public:
    explicit CEngineParticleWrapper(CRasterizer* rasterizer) : CDrawableEngineNodeWrapper(rasterizer) {}
    ~CEngineParticleWrapper() override = default;

    void Submit()
    {
        if (node)
            node->Submit();
    }
    // Files the node in the renderer's quad tree.
    void RefreshNode()
    {
        if (node)
            node->AddToQuadTree();
    }
    void SetState(EEmitterState state)
    {
        if (node)
            node->SetState(state);
    }
    void Restart()
    {
        if (node)
            node->Restart();
    }
    void StopEmitting()
    {
        if (node)
            node->StopEmitting();
    }
    bool IsAlive() const { return node && node->IsAlive(); }
};

} // namespace Engine
