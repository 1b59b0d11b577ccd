#include "game/world/ClientWorld.h"

#include "game/world/ClientEntity.h"

CClientWorld::CClientWorld(IMetaManager* metaManager, FComponentDefFallback fallback)
    : archetypeManager(metaManager, &physicWorld, nullptr, fallback)
{
}

CClientWorld::~CClientWorld()
{
    Shutdown();
}

bool CClientWorld::Init()
{
    if (!physicWorld.CreateWorld())
        return false;
    return entityManager.Init();
}

void CClientWorld::Shutdown()
{
    entityManager.Clear();
    physicWorld.DestroyWorld();
}

CClientEntity* CClientWorld::GetLocalPlayerEntity()
{
    if (localEntityId == kNoEntity)
        return nullptr;
    return entityManager.GetEntityById(localEntityId).Get();
}

bool CClientWorld::IsHiddenByFog(const CVector3&) const
{
    return false;
}
