#include "game/world/DoorStateAction.h"

#include "core/defs/DefNode.h"
#include "game/world/LevelHolder.h"
#include "game/world/World.h"
#include "game/world/WorldEventScript.h"

bool CDoorStateAction::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = CProcess::Load(node);
    enable = node.GetBool("ENABLE", true);
    return ok;
}

bool CDoorStateAction::Start()
{
    const bool started = CProcess::Start();
    // The doors of the level are not changed yet; the level is only looked up.
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    if (world != nullptr && world->GetLevelHolder() != nullptr)
        static_cast<void>(world->GetLevelHolder()->GetCurrentLevel());
    return started;
}

void CDoorStateAction::Update(float)
{
    if (IsReady() && !IsFinished())
        SetFinished();
}
