#pragma once
// Stand-ins for the animation graph definitions, which are not built yet:
// a graph that only knows its clip manager, the layer and state records with
// the names events carry, and the multi and directional node kinds, which
// read as null nodes for now.

#include <cstdint>

namespace Anim {

class CAnimManager;
class CAnimNodeDef;

class CAnimGraph {
public:
    explicit CAnimGraph(CAnimManager* clips = nullptr) : clips(clips) {}
    CAnimManager* GetAnimManager() const { return clips; }

private:
    CAnimManager* clips;
};

struct SAnimLayerDef {
    char name[64] = {};
};

struct SAnimStateDef {
    char name[64] = {};
};

// The clip manager a node definition of the graph loads its clips through.
CAnimManager* GetGraphAnimManager(const CAnimGraph* graph);

// A definition for "MULTI" and "DIRECTIONAL" blocks: a null node.
CAnimNodeDef* NewBlendAnimNodeDefStandin(CAnimGraph* owner, std::int32_t type);

} // namespace Anim
