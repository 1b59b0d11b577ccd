// Stand-in for the action lists until they are built: the definition side
// reads its RANDOM flag and makes no definitions; the runtime side keeps its
// definition handler and makes no actions, so performing, stopping and
// updating find nothing to do and the completed flag stays clear.

#include "game/actions/ActionDefHandler.h"
#include "game/actions/ActionHandler.h"

IActionDefHandler::~IActionDefHandler() = default;

bool IActionDefHandler::LoadActions(const DefinitionBlock::CDefNodeRef& block, CArchetypeManager*)
{
    random = block.GetBool("RANDOM", false);
    return true;
}

void IActionDefHandler::ClearActions()
{
    definitions.clear();
}

bool IActionDefHandler::AcquireResources()
{
    return true;
}

void IActionDefHandler::ReleaseResources()
{
}

void IActionDefHandler::CopyActionDefs(std::vector<IActionDef*>& out) const
{
    out.insert(out.end(), definitions.begin(), definitions.end());
}

void IActionHandler::SetDefHandler(const IActionDefHandler* handler)
{
    defHandler = handler;
}

bool IActionHandler::CreateActions(const std::vector<IActionDef*>&, std::uint16_t)
{
    return true;
}

void IActionHandler::ClearActions()
{
    actions.clear();
}

void IActionHandler::PerformActions(const CHandle<CEntity>&, const CHandle<CEntity>&, const float*,
                                    const std::uint32_t*, const std::string&)
{
}

void IActionHandler::StopActions(const CHandle<CEntity>&, const CHandle<CEntity>&, const std::string&)
{
}

void IActionHandler::UpdateActions(const CHandle<CEntity>&, float)
{
}
