/*
 * Turns definition blocks into node definitions and definitions into running nodes, choosing the
 * concrete class by type number both times. CreateAnimNodeDef maps the block's TYPE to a number,
 * builds an unread definition and has it read itself; CreateAnimNode later switches on that
 * definition's GetType and initialises the node. Nodes with children call the same two functions
 * again for each child. Both return a prepared object that the caller must delete, or null.
 */
#include "anim/AnimNode.h"

#include "anim/AnimGraph.h"
#include "anim/AnimNames.h"
#include "anim/DirectionalAnimNode.h"
#include "anim/MultiAnimNode.h"
#include "anim/SingleAnimNode.h"

#include <new>

namespace Anim {

namespace {

// Indexed by EAnimNodeType: the position found is used directly as the type, so SINGLE at index 1
// must stay ANIM_NODE_SINGLE.
constexpr const char* kNodeTypeNames[ANIM_NODE_TYPE_COUNT] = {"NULL", "SINGLE", "MULTI", "DIRECTIONAL"};

} // namespace

std::int32_t AnimNodeTypeFromName(const char* name, bool* found)
{
    return FindAnimName(kNodeTypeNames, name, ANIM_NODE_NULL, found);
}

bool CAnimNodeDef::ReadDefinition(const DefinitionBlock::CDefNodeRef&, const char*, std::int32_t&)
{
    loaded = true;
    return true;
}

CAnimManager* CAnimNodeDef::GetAnimManager() const { return owner ? owner->GetAnimManager() : nullptr; }

bool CNullAnimNodeDef::ReadDefinition(const DefinitionBlock::CDefNodeRef&, const char*, std::int32_t&)
{
    Clear();
    loaded = true;
    return true;
}

CAnimNodeDef* NewAnimNodeDef(CAnimGraph* owner, std::int32_t type)
{
    switch (type) {
    case ANIM_NODE_NULL:
        return new (std::nothrow) CNullAnimNodeDef(owner);
    case ANIM_NODE_SINGLE:
        return new (std::nothrow) CSingleAnimNodeDef(owner);
    case ANIM_NODE_MULTI:
        return new (std::nothrow) CMultiAnimNodeDef(owner);
    case ANIM_NODE_DIRECTIONAL:
        return new (std::nothrow) CDirectionalAnimNodeDef(owner);
    default:
        return nullptr;
    }
}

CAnimNodeDef* CreateAnimNodeDef(CAnimGraph* owner, const DefinitionBlock::CDefNodeRef& block, const char* path,
                                std::int32_t& nodeCounter)
{
    // The found flag is not asked for, so a block with an unmatched TYPE becomes a null node
    // instead of failing.
    const std::int32_t type = AnimNodeTypeFromName(block.GetString("TYPE", ""));
    CAnimNodeDef* definition = NewAnimNodeDef(owner, type);
    if (!definition)
        return nullptr;
    if (!definition->ReadDefinition(block, path, nodeCounter)) {
        delete definition;
        return nullptr;
    }
    return definition;
}

CAnimNode* CreateAnimNode(CAnimNodeDef* definition, IAnimNodeInfoProvider* provider)
{
    if (!definition)
        return nullptr;
    CAnimNode* node = nullptr;
    // GetType decides the casts below, so a definition must report the type of its own class or
    // the static_cast is undefined.
    switch (definition->GetType()) {
    case ANIM_NODE_NULL:
        node = new (std::nothrow) CNullAnimNode(definition, provider);
        break;
    case ANIM_NODE_SINGLE:
        node = new (std::nothrow) CSingleAnimNode(static_cast<CSingleAnimNodeDef*>(definition), provider);
        break;
    case ANIM_NODE_MULTI:
        node = new (std::nothrow) CMultiAnimNode(static_cast<CMultiAnimNodeDef*>(definition), provider);
        break;
    case ANIM_NODE_DIRECTIONAL:
        node = new (std::nothrow) CDirectionalAnimNode(static_cast<CDirectionalAnimNodeDef*>(definition), provider);
        break;
    default:
        return nullptr;
    }
    if (!node)
        return nullptr;
    // Init is virtual and may create children, so it runs after construction; a node that fails it
    // is deleted, not returned.
    if (!node->Init()) {
        delete node;
        return nullptr;
    }
    return node;
}

} // namespace Anim
