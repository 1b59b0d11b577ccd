#pragma once
// One spawn of a debris resource: a model and a dynamic body per fragment,
// the models following their bodies every client step. An instance is made
// with all its pieces or none.

#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "game/world/PhysicManaged.h"

#include <cstdint>
#include <vector>

class CDebris;
class CDebrisManager;
class CPhysicBody;

namespace Engine {
class CEngineModelWrapper;
}

struct SDebrisPiece {
    // Owned.
    Engine::CEngineModelWrapper* model = nullptr;
    // Destroyed through the world.
    CPhysicBody* body = nullptr;
    CPhysicWorld* world = nullptr;
    CVector3 centreOffset{0.0f, 0.0f, 0.0f};
};

class CDebrisInstance : public IPhysicInstance {
public:
    // Body set-up: the body keeps its rotational inertia, so it tumbles.
    static constexpr std::uint32_t kBodyFlags = 8;
    // The tint every piece's model gets: none.
    static constexpr CColor kTint{0.0f, 0.0f, 0.0f, 1.0f};

    CDebrisInstance(CPhysicWorld* world, CDebrisManager* manager, const CTransform& spawnTransform,
                    bool projectileDebris);
    // Leaves the manager's list when it is listed, then lets go of its pieces.
    ~CDebrisInstance() override;

    // One model and body per fragment; either all are made or none is kept
    // and the handle goes back.
    bool SetResource(std::int32_t handle) override;
    void ReleaseResource() override;

    void ApplyExplosion(const CVector3& centre, float strength);
    // Pushes last step's targets, then aims each model at its body with the opacity.
    void Update(float dt, float opacity);
    void Interpolate(float frameTime, float factor);
    void Render();
    void Freeze();
    void Restore();

    std::uint32_t GetIndex() const { return index; }
    void SetIndex(std::uint32_t newIndex) { index = newIndex; }
    // Index 0 is also a real place, so the manager keeps this apart.
    bool IsListed() const { return listed; }
    void SetListed(bool value) { listed = value; }

    CDebris* GetDebris() const { return debris; }
    const std::vector<SDebrisPiece>& GetPieces() const { return pieces; }
    const CTransform& GetSpawnTransform() const { return spawnTransform; }
    bool IsProjectileDebris() const { return projectileDebris; }

private:
    CDebrisManager* debrisManager;
    std::uint32_t index = 0;
    bool listed = false;
    CDebris* debris = nullptr;
    std::vector<SDebrisPiece> pieces;
    CTransform spawnTransform;
    bool projectileDebris;
};
