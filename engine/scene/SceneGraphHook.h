#pragma once
// The scene places models with animation graphs, but the graphs belong to the
// animation library above this one: that library registers here, at
// start-up, the few handle operations the scene needs. Without a
// registration the scene's models play no graph.

#include <cstdint>

namespace Anim {
class CAnimGraphHandle;
class CAnimGraphManager;
class IAnimableModelWrapper;

// What a graph's nodes read of whoever plays it. Declared here, below the
// animation library, so that the scene can be one without reaching up.
class IAnimNodeInfoProvider {
public:
    // Radians of the movement relative to the facing; 0 is straight ahead.
    virtual float GetDirection() = 0;
    // A named quantity, read by multi nodes by their blend variable.
    virtual float GetParameter(const char* name) = 0;

protected:
    ~IAnimNodeInfoProvider() = default;
};
} // namespace Anim

namespace Engine {

struct SSceneGraphOps {
    // A handle on a new instance of the named graph, or null.
    Anim::CAnimGraphHandle* (*create)(Anim::CAnimGraphManager* manager, const char* name,
                                      Anim::IAnimNodeInfoProvider* provider) = nullptr;
    void (*setModel)(Anim::CAnimGraphHandle* handle, Anim::IAnimableModelWrapper* model) = nullptr;
    bool (*setState)(Anim::CAnimGraphHandle* handle, const char* state) = nullptr;
    void (*update)(Anim::CAnimGraphHandle* handle, float frameTime) = nullptr;
    void (*destroy)(Anim::CAnimGraphHandle* handle) = nullptr;
};

void SetSceneGraphOps(const SSceneGraphOps& ops);
// Null until every operation is registered.
const SSceneGraphOps* GetSceneGraphOps();

} // namespace Engine
