/*
 * Carries an amount for others to read; the amount is read even when the base load fails.
 */
#include "game/world/ExperienceAction.h"

#include "core/defs/DefNode.h"

bool CExperienceAction::Load(const DefinitionBlock::CDefNodeRef& node)
{
    const bool ok = CProcess::Load(node);
    experience = node.GetUInt("EXPERIENCE", 0);
    return ok;
}

void CExperienceAction::Update(float)
{
    if (IsReady() && !IsFinished())
        SetFinished();
}
