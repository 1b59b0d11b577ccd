#pragma once
// A stand-in for the animation layers: each layer turns its bones from its
// first one on by its own clock, so every pose update moves the skeleton.
// Installed with Engine::SetAnimLayerOps for one test, then cleared.

#include "core/math/Transform.h"
#include "engine/scene/models/AnimLayerHook.h"

#include <cmath>

namespace ModelInstanceTest {

struct SSwingLayer {
    std::int32_t firstBone = 0;
    float time = 0.0f;
};

inline SSwingLayer* Swing(Anim::CAnimLayerInstance* layer) { return reinterpret_cast<SSwingLayer*>(layer); }
inline const SSwingLayer* Swing(const Anim::CAnimLayerInstance* layer) { return reinterpret_cast<const SSwingLayer*>(layer); }

inline Engine::SAnimLayerOps SwingOps()
{
    Engine::SAnimLayerOps ops;
    ops.create = [] { return reinterpret_cast<Anim::CAnimLayerInstance*>(new SSwingLayer); };
    ops.destroy = [](Anim::CAnimLayerInstance* layer) { delete Swing(layer); };
    ops.setup = [](Anim::CAnimLayerInstance* layer, const Anim::IAnimableModel*, std::int32_t bone, float) {
        Swing(layer)->firstBone = bone < 0 ? 0 : bone;
        return true;
    };
    ops.update = [](Anim::CAnimLayerInstance* layer, float step, const CTransform&) { Swing(layer)->time += step; };
    ops.blend = [](const Anim::CAnimLayerInstance* layer, CTransform* pose, std::uint32_t count) {
        const SSwingLayer& swing = *Swing(layer);
        for (std::uint32_t b = static_cast<std::uint32_t>(swing.firstBone); b < count; ++b)
            pose[b].rotation.SetEuler(0.3f * std::sin(3.0f * swing.time + b), 0.4f * std::sin(2.0f * swing.time), 0.0f);
    };
    ops.currentNode = [](const Anim::CAnimLayerInstance*) -> Anim::CAnimNode* { return nullptr; };
    ops.hasNodes = [](const Anim::CAnimLayerInstance*) { return true; };
    ops.setNode = [](Anim::CAnimLayerInstance*, Anim::CAnimNode*) {};
    ops.fadeToNode = [](Anim::CAnimLayerInstance*, Anim::CAnimNode*, float) {};
    ops.bindNode = [](Anim::CAnimNode*, std::uint32_t) { return true; };
    ops.deleteNode = [](Anim::CAnimNode*) {};
    return ops;
}

} // namespace ModelInstanceTest
