// Graph definition text of any shape: the parser, then the graph reader with
// clips that always load (every name gives a two-frame clip of four tracks).
// The limits and repeated names fail the read; nothing crashes or leaks. A
// graph that reads is queried, and every state's node is made, stepped,
// blended and asked for its events.

#include "anim/AnimEvent.h"
#include "anim/AnimGraph.h"
#include "anim/AnimGraphManager.h"
#include "anim/AnimManager.h"
#include "anim/AnimableModel.h"
#include "core/StringUtils.h"
#include "core/defs/DefNode.h"
#include "core/files/MemoryFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kTracks = 4;

// Builds a complete clip file in memory. The values must be appended in the order the clip loader
// reads them, as nothing in the body names a field. The body comes first because the header stores
// its size, without the header's own bytes.
std::vector<unsigned char> MakeClipFile()
{
    std::vector<unsigned char> body;
    auto u32 = [&](std::uint32_t value) {
        unsigned char bytes[4];
        WriteLittleEndian32(bytes, value);
        body.insert(body.end(), bytes, bytes + 4);
    };
    // Copies the float's bits into an integer so they go through the same little-endian writer as
    // the counts.
    auto f32 = [&](float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    };
    u32(2);     // frames
    f32(30.0f); // per second
    for (std::uint32_t i = 0; i < Anim::kAnimMotionFloats; ++i)
        f32(i == 2 ? 1.0f : 0.0f);
    for (std::uint32_t i = 0; i < 6; ++i)
        u32(0); // root track
    u32(kTracks);
    for (std::uint32_t i = 0; i < kTracks * 6; ++i)
        u32(0);
    u32(0); // position, rotation and scale keys
    u32(0);
    u32(0);
    std::vector<unsigned char> file(kResourceHeaderBytes, 0);
    std::memcpy(file.data(), "RSRC", 4);
    std::memcpy(file.data() + 4, GetResourceKindTag(kResourceAnim), 4);
    WriteLittleEndian32(file.data() + 8, GetResourceKindVersion(kResourceAnim));
    WriteLittleEndian32(file.data() + 12, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

class CStubClip final : public Anim::CAnim {
public:
    using CAnim::CAnim;
    // The path only becomes the clip's name; no file is opened. The bytes are built on the first
    // call and shared by later clips.
    bool LoadFromPath(const char* path) override
    {
        static const std::vector<unsigned char> file = MakeClipFile();
        SetName(path);
        CMemoryFile memory(file.data(), static_cast<std::uint32_t>(file.size()));
        return LoadFromFile(&memory);
    }
};

// The graph manager below makes this clip manager, which makes stub clips, so whatever clip name a
// graph gives ends in the same in-memory file.
class CStubClips final : public Anim::CAnimManager {
public:
    Anim::CAnim* CreateResource(int param) override { return new CStubClip(param, this); }
};

class CFuzzGraphManager final : public Anim::CAnimGraphManager {
protected:
    Anim::CAnimManager* NewAnimManager() override { return new CStubClips(); }
};

class CProvider final : public Anim::IAnimNodeInfoProvider {
public:
    float GetDirection() override { return direction; }
    float GetParameter(const char*) override { return parameter; }
    float direction = 0.0f;
    float parameter = 0.0f;
};

class CSender final : public Anim::IAnimEventSender {};

// Salt is the input's first byte and picks the event type and the provider's answers. A salt of 10
// gives direction 1.0 and, as 10 % 7 is 3, parameter 0.25; the parameter stays between -0.5 and
// 1.0.
void Exercise(Anim::CAnimGraph& graph, std::uint8_t salt)
{
    graph.GetStateDuration("Idle");
    graph.HasEventType(salt % Anim::ANIM_EVENT_TYPE_COUNT);
    std::vector<std::string> names;
    graph.CollectEventParams(salt % Anim::ANIM_EVENT_TYPE_COUNT, names);
    CProvider provider;
    provider.direction = static_cast<float>(salt) * 0.1f;
    provider.parameter = static_cast<float>(salt % 7) * 0.25f - 0.5f;
    CSender sender;
    std::vector<CTransform> pose(kTracks + 1);
    std::vector<Anim::SBoneWeight> mask;
    // The pose has 5 transforms but the mask gets 6 entries, 0 to 5. The last names a bone past
    // the pose's end, which Blend must cope with.
    for (std::uint32_t i = 0; i < pose.size() + 1; ++i)
        mask.push_back({static_cast<std::int32_t>(i), 1.0f});
    for (std::uint32_t l = 0; l < graph.GetLayerCount(); ++l) {
        const Anim::SAnimLayerDef* layer = graph.GetLayer(l);
        for (std::uint32_t s = 0; s < layer->states.GetCount(); ++s) {
            const Anim::SAnimStateDef* state = layer->states.GetState(s);
            // Compares pointers, not names: if two states of a layer shared a name, the lookup
            // could return only one of them and the other would fail here.
            if (graph.FindState(l, state->name) != state)
                std::abort(); // every state is found by its own name
            state->FindOutTransition(state->automaticTransition);
            if (!state->node)
                continue;
            Anim::CAnimNode* node = Anim::CreateAnimNode(state->node.get(), &provider);
            if (!node)
                continue;
            node->CoversTracks(kTracks);
            Anim::SAnimAdvanceInfo info;
            // At 30 frames per second these steps are 1.5, 15 and 90 frames, so a two-frame clip
            // is stepped within its length and far beyond it. The same info object is passed to
            // all three, so what one Advance leaves in it reaches the next.
            for (float dt : {0.05f, 0.5f, 3.0f}) {
                info.dt = dt;
                node->Advance(info);
                node->Blend(pose, mask, 0.75f);
                node->FireEvents(&sender, layer, state);
                node->IsFinished();
            }
            // The node was given a pointer to the local provider, so it is deleted here while the
            // provider still exists.
            delete node;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    // Made on the first input and kept for the whole process. The static pointer keeps it
    // reachable, so a leak checker does not report it.
    static CFuzzGraphManager* manager = [] {
        auto* made = new CFuzzGraphManager();
        if (!made->Init())
            std::abort();
        return made;
    }();
    DefinitionBlock::CDefNodeRef root;
    // The result is not checked, so text that does not parse still goes to the graph reader, which
    // has to fail or read it without crashing.
    root.LoadDefFromMemory("AnimGraphs/Fuzz.ang", reinterpret_cast<const char*>(data), size, -1);
    auto* graph = new Anim::CAnimGraph(0, manager);
    const bool read = graph->ReadDefinition(root, "AnimGraphs/Fuzz.ang");
    if (read) {
        if (graph->GetLayerCount() < 1 || graph->GetLayerCount() > Anim::kMaxAnimLayers || !graph->IsReady())
            std::abort();
        for (std::uint32_t l = 0; l < graph->GetLayerCount(); ++l) {
            const std::uint32_t states = graph->GetLayer(l)->states.GetCount();
            if (states < 1 || states > Anim::kMaxAnimStates)
                std::abort();
        }
        // Empty input has no first byte to read, so its salt is 0.
        Exercise(*graph, size ? data[0] : 0);
    } else if (graph->GetLayerCount() != 0 || graph->IsReady()) {
        std::abort(); // a failed read keeps nothing
    }
    // Must come before the lookup below. The manager outlives this input, so a clip the graph did
    // not give back would still be found there by name.
    graph->Release();
    // Every clip went back with the graph.
    if (manager->GetAnimManager()->Find("Anims/Walk.anim") != -1)
        std::abort();
    return 0;
}
