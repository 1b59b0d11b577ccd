// The deepest text the parser reads, given to the readers that build their
// trees by recursion, on a thread with the smallest stack any thread gets
// (the server's and the loaders'): each reads, builds and lets go without
// running out of stack.

#include "anim/AnimGraph.h"
#include "anim/AnimNode.h"
#include "anim/MultiAnimNode.h"
#include "core/Threads.h"
#include "core/defs/DefNode.h"
#include "core/defs/DefParser.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/resources/EffectDefs.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/ControlFactory.h"
#include "gui/GUIManager.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

constexpr int kBound = DefinitionBlock::CDefParser::kMaxNestingDepth;

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

DefinitionBlock::CDefNodeRef Parse(const std::string& text)
{
    DefinitionBlock::CDefNodeRef ref;
    ref.LoadDefFromMemory("deep.def", text.data(), text.size(), -1);
    return ref;
}

struct SResults {
    bool plainTree = false;
    bool particles = false;
    std::uint32_t particleLevels = 0;
    std::uint32_t graphLevels = 0;
    std::uint32_t controlDepth = 0;
    std::atomic<bool> done{false};
};

void ReadAll(void* argument)
{
    auto* results = static_cast<SResults*>(argument);
    // A bare tree at the bound, released.
    results->plainTree = !Parse(Repeat("*N {\n", kBound) + Repeat("}\n", kBound)).IsEmpty();

    // On-death emitters three blocks a level: 84 of them under the system's two.
    {
        const std::string emitter = "*EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *MAX_PARTICLES 2 *EMIT_RATE 30 *LIFE 0.1 ";
        const std::string text = "*PARTICLE_SYSTEM { *EMITTERS {\n" +
                                 Repeat("{ " + emitter + "*ON_DEATH_EMITTER { *EMITTERS {\n", 84) + "{ " + emitter + "}" +
                                 Repeat("} } }\n", 84) + "} }\n";
        Engine::CParticleSystemManager manager(nullptr);
        Engine::CParticleSystem* resource = manager.CreateResource(0);
        if (resource && resource->LoadDefinition(Parse(text))) {
            const Engine::CBaseEmitter* at = resource->GetRootEmitter();
            for (; at; at = static_cast<const Engine::CSingleEmitter*>(at)->onDeathEmitter)
                ++results->particleLevels;
            const std::int32_t handle = manager.AddResource(resource);
            if (Engine::CParticleSysInst* system = manager.CreateInstance(handle, 0)) {
                for (int frame = 0; frame < 4; ++frame)
                    system->Update(0.5f);
                system->Release();
                results->particles = true;
            }
            manager.Release(handle);
        } else if (resource) {
            resource->Release();
        }
    }

    // MULTI nodes two blocks a level: 126 of them under a state four down,
    // read and made into a node tree that is advanced (a NULL leaf needs
    // no clip).
    {
        const std::string text = "*ANIM_LAYERS {\n{ *NAME L *NODES {\n{ *NAME S " +
                                 Repeat("*TYPE MULTI *NODES {\n{ ", 126) + "*TYPE NULL " +
                                 Repeat("}\n}\n", 126) + "}\n} }\n}\n";
        Anim::CAnimGraph graph(0, nullptr);
        if (graph.ReadDefinition(Parse(text), "AnimGraphs/Deep.ang")) {
            const Anim::SAnimStateDef* state = graph.FindState(0, "S");
            const Anim::CAnimNodeDef* at = state ? state->node.get() : nullptr;
            for (; at; ++results->graphLevels) {
                const auto* multi = dynamic_cast<const Anim::CMultiAnimNodeDef*>(at);
                at = multi && !multi->GetChildren().empty() ? multi->GetChildren()[0] : nullptr;
            }
            if (Anim::CAnimNode* node = Anim::CreateAnimNode(state->node.get(), nullptr)) {
                Anim::SAnimAdvanceInfo info;
                info.dt = 0.1f;
                node->Advance(info);
                delete node;
            }
        }
    }

    // Controls two blocks a level: 128 of them, cut to the control tree's own depth.
    {
        GUI::CGUIManager manager;
        manager.SetResolution(640, 480);
        const DefinitionBlock::CDefNodeRef file =
            Parse(Repeat("*TYPE LABEL *CHILDREN {\n{\n", 128) + Repeat("}\n}\n", 128));
        if (GUI::CControlDef* def = GUI::ReadControlDefTree(&manager, file)) {
            if (GUI::CControl* tree = manager.CreateControlTree(def)) {
                for (const GUI::CControl* at = tree; at;
                     at = at->GetChildren().empty() ? nullptr : at->GetChildren().begin()->second)
                    ++results->controlDepth;
                tree->Update(1.0f / 30.0f);
                tree->Release();
            }
            def->Release();
        }
    }
    results->done.store(true, std::memory_order_release);
}

} // namespace

TEST(DeepReaders, TheDeepestTextThatReadsFitsTheSmallestThreadStack)
{
    SResults results;
    CThread thread;
    ASSERT_TRUE(thread.Start(&ReadAll, &results, Platform::kMinThreadStackBytes, CThread::kPriorityNormal));
    thread.Join();
    ASSERT_TRUE(results.done.load(std::memory_order_acquire));
    EXPECT_TRUE(results.plainTree);
    EXPECT_TRUE(results.particles);
    EXPECT_EQ(results.particleLevels, 85u);
    EXPECT_EQ(results.graphLevels, 127u);
    EXPECT_EQ(results.controlDepth, GUI::kMaxControlTreeDepth);
}
