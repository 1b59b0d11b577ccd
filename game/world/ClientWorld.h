#pragma once
// The client's world as far as its entities need it: the archetype manager
// the client entities are made from, the client physics world their bodies
// live in, the entity manager, the local player's entity id and the fog of
// war test. The rest of the client world grows around this shell.

#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntityManager.h"
#include "core/math/Vector3.h"
#include "game/world/physics/PhysicWorld.h"

#include <cstdint>

class CClientEntity;
class IMetaManager;


class CClientWorld {
public:
    static constexpr std::uint16_t kNoEntity = 0xFFFF;

    // The meta manager is not owned; the fallback makes the client-only
    // definitions (null: none).
    explicit CClientWorld(IMetaManager* metaManager, FComponentDefFallback fallback = nullptr);
    CClientWorld(const CClientWorld&) = delete;
    CClientWorld& operator=(const CClientWorld&) = delete;
    virtual ~CClientWorld();

    // The physics world, then the entity manager. False when the physics
    // world cannot be made.
    bool Init();
    // Entities first: they release their archetypes and bodies.
    void Shutdown();

    CArchetypeManager& GetArchetypeManager() { return archetypeManager; }
    CPhysicWorld& GetPhysicWorld() { return physicWorld; }
    CClientEntityManager& GetEntityManager() { return entityManager; }

    void SetLocalEntityId(std::uint16_t id) { localEntityId = id; }
    std::uint16_t GetLocalEntityId() const { return localEntityId; }
    // The local player's entity while it is mapped and alive, else null.
    CClientEntity* GetLocalPlayerEntity();

    // Without a dungeon nothing is under the fog of war.
    bool IsHiddenByFog(const CVector3& position) const;

private:
    CPhysicWorld physicWorld{false};
    CArchetypeManager archetypeManager;
    CClientEntityManager entityManager{this};
    std::uint16_t localEntityId = kNoEntity;
};
