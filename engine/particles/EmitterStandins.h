#pragma once
// Stand-in for the emitter factory of the particle subsystem, which is not
// built yet: it turns an EMITTERS block into a tree of emitter definitions
// that only remember their EMITTER_TYPE. The particle systems' loading is
// real; replace this file when the emitters arrive.

#include "core/defs/DefNode.h"

#include <string>
#include <vector>

namespace Engine {

class CEmitterDef {
public:
    virtual ~CEmitterDef();

    bool IsGroup() const { return group; }
    const std::string& GetType() const { return type; }
    const std::vector<CEmitterDef*>& GetChildren() const { return children; }

private:
    friend CEmitterDef* BuildEmitterDefinition(const DefinitionBlock::CDefNodeRef& emitters);
    friend CEmitterDef* BuildOneEmitter(const DefinitionBlock::CDefNodeRef& block);

    bool group = false;
    std::string type;
    std::vector<CEmitterDef*> children;
};

// One unnamed child: that child's definition (null when it has no
// EMITTER_TYPE); otherwise a group of the children that could be built.
CEmitterDef* BuildEmitterDefinition(const DefinitionBlock::CDefNodeRef& emitters);
CEmitterDef* BuildOneEmitter(const DefinitionBlock::CDefNodeRef& block);

} // namespace Engine
