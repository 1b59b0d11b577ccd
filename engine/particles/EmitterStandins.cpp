#include "engine/particles/EmitterStandins.h"

#include <new>

namespace Engine {

CEmitterDef::~CEmitterDef()
{
    for (CEmitterDef* child : children)
        delete child;
}

CEmitterDef* BuildOneEmitter(const DefinitionBlock::CDefNodeRef& block)
{
    if (block.IsEmpty() || !block.HasParam("EMITTER_TYPE"))
        return nullptr;
    auto* emitter = new (std::nothrow) CEmitterDef();
    if (emitter)
        emitter->type = block.GetString("EMITTER_TYPE", "");
    return emitter;
}

CEmitterDef* BuildEmitterDefinition(const DefinitionBlock::CDefNodeRef& emitters)
{
    const std::uint32_t count = emitters.GetChildCount();
    if (count == 1)
        return BuildOneEmitter(emitters.GetChildAt(0));
    auto* group = new (std::nothrow) CEmitterDef();
    if (!group)
        return nullptr;
    group->group = true;
    for (std::uint32_t i = 0; i < count; ++i)
        if (CEmitterDef* child = BuildOneEmitter(emitters.GetChildAt(i)))
            group->children.push_back(child);
    return group;
}

} // namespace Engine
