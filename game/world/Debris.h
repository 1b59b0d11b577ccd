#pragma once
// The debris resource (kind 25, "DBRS"): a definition file whose FRAGMENTS
// block lists model pieces with their placement under the debris origin and
// the settings of their bodies. Each fragment's model handle and convex shape
// are made once here and shared by every instance spawned from it.

#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "game/world/PhysicManaged.h"

#include <cstdint>
#include <vector>

class CPhysicShape;

namespace Engine {
class CModelManager;
}

struct SDebrisFragment {
    // Relative to the debris origin; scale stays (1, 1, 1).
    CTransform transform;
    // In the model manager; -1 for none.
    std::int32_t model = -1;
    // One reference held.
    CPhysicShape* shape = nullptr;
    // The centre of the model's vertices, by which the shape is centred.
    CVector3 centreOffset{0.0f, 0.0f, 0.0f};
    float mass = 1.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float gravityFactor = 1.0f;
    float restitution = 0.0f;
    float friction = 0.5f;
};

class CDebris : public IManagedPhysicResource {
public:
    CDebris(CPhysicWorld* world, IResourceManager* manager, std::int32_t param);
    ~CDebris() override;

    // Reads the named definition file. A file that loads is a success even
    // when every fragment was dropped (no model, or no shape from it).
    bool Load(const char* name);
    // The manager's first acquisition of a name lands here.
    bool LoadFromPath(const char* path) override { return Load(path); }
    std::int32_t GetKind() const override { return kResourceDebris; }
    void ReleaseData() override { Unload(); }
    void Unload();
    // Nothing is compiled for debris.
    bool Parse() override { return true; }
    bool IsReady() const override { return loaded; }

    const std::vector<SDebrisFragment>& GetFragments() const { return fragments; }

    // The process rasterizer's model manager, where fragment models live.
    static Engine::CModelManager* GetModelManager();

private:
    std::vector<SDebrisFragment> fragments;
    bool loaded = false;
};
