#pragma once
// The client's debris: the resource manager of kind 25 bound to the client's
// physics world, every live instance (each knows its place, so removal is
// constant-time), and the timed list of spawned instances that fade out over
// the end of their lifetime and are deleted when it runs out.

#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "game/world/Debris.h"
#include "game/world/PhysicManaged.h"

#include <cstdint>
#include <vector>

class CDebrisInstance;

struct SDebrisTimed {
    // Owned.
    CDebrisInstance* instance = nullptr;
    float timeLeft = 0.0f;
    // min(lifetime, 0.5): the last stretch of the lifetime, faded over.
    float fadeTime = 0.0f;
};

class CDebrisManager : public CPhysicResourceManager<CDebris, kResourceDebris> {
public:
    static constexpr float kFadeSeconds = 0.5f;

    explicit CDebrisManager(CPhysicWorld* world);
    ~CDebrisManager() override;

    // Deletes the timed debris, then releases every resource and forgets them.
    void Shutdown() override;

    // Null for -1 or when the instance cannot get all its pieces.
    CDebrisInstance* CreateInstance(std::int32_t handle, const CTransform& spawnTransform, bool projectileDebris);
    CDebrisInstance* CreateInstanceByName(const char* name, const CTransform& spawnTransform, bool projectileDebris);
    // Creates an instance, pushes it by the explosion and times it.
    bool SpawnDebris(std::int32_t handle, const CTransform& spawnTransform, const CVector3& centre, float strength,
                     float lifetime, bool projectileDebris);
    bool SpawnDebrisByName(const char* name, const CTransform& spawnTransform, const CVector3& centre, float strength,
                           float lifetime, bool projectileDebris);
    // Run by a listed instance's destructor: the last instance takes its place.
    void RemoveInstance(CDebrisInstance* instance);

    // Expired entries go first, so they never see another piece update.
    void Update(float dt);
    void Interpolate(float frameTime, float factor);
    void Render();
    // Around the replay of client prediction: the replayed steps leave the debris still.
    void FreezeAll();
    void RestoreAll();
    void DeleteTimedDebris();

    const std::vector<CDebrisInstance*>& GetInstances() const { return instances; }
    const std::vector<SDebrisTimed>& GetTimedDebris() const { return timedDebris; }

private:
    bool Time(CDebrisInstance* instance, const CVector3& centre, float strength, float lifetime);

    std::vector<CDebrisInstance*> instances;
    std::vector<SDebrisTimed> timedDebris;
};
