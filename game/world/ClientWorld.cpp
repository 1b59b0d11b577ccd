#include "game/world/ClientWorld.h"

#include "game/dungeon/ClientRandomDungeon.h"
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
    DestroyRandomDungeon();
    entityManager.Clear();
    physicWorld.DestroyWorld();
}

CClientEntity* CClientWorld::GetLocalPlayerEntity()
{
    if (localEntityId == kNoEntity)
        return nullptr;
    return entityManager.GetEntityById(localEntityId).Get();
}

bool CClientWorld::IsHiddenByFog(const CVector3& position) const
{
    return randomDungeon && randomDungeon->IsExploredAt(position);
}

bool CClientWorld::CreateRandomDungeon(const SLevelRecord& record, std::uint32_t seed, std::uint32_t levelIndex,
                                       std::int32_t stage, std::uint32_t flag)
{
    randomDungeon = std::make_unique<CClientRandomDungeon>(&physicWorld, &archetypeManager, &entityManager, flag);
    return randomDungeon->Generate(record, seed, levelIndex, stage, 0);
}

bool CClientWorld::OnLevelLoaded()
{
    const bool built = randomDungeon && randomDungeon->Build();
    entityManager.NotifyLevelLoaded();
    return built;
}

void CClientWorld::DestroyRandomDungeon()
{
    randomDungeon.reset();
}

CClientRandomDungeon* CClientWorld::GetClientRandomDungeon() const
{
    return randomDungeon && randomDungeon->IsGenerated() ? randomDungeon.get() : nullptr;
}

bool CClientWorld::IsRogueLike() const
{
    return randomDungeon && randomDungeon->IsRogueLike();
}

void CClientWorld::SetRogueLike(bool on)
{
    if (randomDungeon)
        randomDungeon->SetRogueLike(on);
}

void CClientWorld::ToggleDrawDungeonRoomIds()
{
    if (randomDungeon)
        randomDungeon->ToggleDrawRoomIds();
}

void CClientWorld::DrawDungeonDebug(IDbgDraw* draw) const
{
    if (drawDungeonDebug && randomDungeon)
        randomDungeon->DrawDebug(draw);
}
