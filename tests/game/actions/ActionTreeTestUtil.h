#pragma once
// Action trees under test: definitions read from text or from the test data's
// AI files over an archetype manager that records what they acquire, and a
// runtime tree stepped as the action-tree brain steps it.

#include "game/actions/ActionTreeDef.h"
#include "game/actions/ActionTreeNode.h"
#include "game/world/ArchetypeManager.h"
#include "tests/support/FakeActionPerformer.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ActionTreeTest {

class CRecordingOwner : public CArchetypeManager {
public:
    CRecordingOwner() : CArchetypeManager(nullptr, nullptr, nullptr, nullptr) {}
    bool AcquireArchetypeByName(const std::string& name) override
    {
        log.push_back("+" + name);
        return failing.count(name) == 0;
    }
    void ReleaseArchetypeByName(const std::string& name) override { log.push_back("-" + name); }

    std::vector<std::string> log;
    std::set<std::string> failing;
};

inline std::string AiFile(const std::string& name)
{
    return TestSupport::ReadFile(std::string(FJT_SOURCE_DIR) + "/tests/game/data/DataCommon/AI/Test/" + name);
}

inline DefinitionBlock::CDefNodeRef Parse(const std::string& text)
{
    DefinitionBlock::CDefNodeRef ref;
    EXPECT_TRUE(ref.LoadDefFromMemory("tree.def", text.data(), text.size(), -1)) << text;
    return ref;
}

// The root definition of a tree file's text; null when it does not build.
inline std::unique_ptr<CActionTreeNodeDef> LoadTree(const std::string& text, CArchetypeManager* owner = nullptr)
{
    return std::unique_ptr<CActionTreeNodeDef>(CreateRootActionTreeNodeDef(Parse(text), owner));
}

// The body of the root: the node the file's text makes.
inline const CActionTreeNodeDef* Body(const CActionTreeNodeDef* root)
{
    return root ? static_cast<const CActionTreeNodeInfiniteLoopDef*>(root)->GetBody() : nullptr;
}

// A runtime tree of the text, stepped like the brain steps it: the timers,
// a start when the root is idle, then the update.
struct STree {
    explicit STree(const std::string& text, std::uint32_t seed = 1) : performer(seed), def(LoadTree(text))
    {
        if (def)
            root.reset(CreateActionTreeNode(&performer, def.get(), nullptr));
    }
    void Step(float dt = 1.0f / 30.0f)
    {
        root->UpdateTimers(dt);
        if (!root->IsRunning())
            root->Start();
        root->Update(dt);
    }
    void Steps(int count, float dt = 1.0f / 30.0f)
    {
        for (int i = 0; i < count; ++i)
            Step(dt);
    }
    // The node under the root loop.
    const CActionTreeNode* Body() const
    {
        return static_cast<const CActionTreeNodeInfiniteLoop*>(root.get())->GetBody();
    }

    TestSupport::CFakeActionPerformer performer;
    std::unique_ptr<CActionTreeNodeDef> def;
    std::unique_ptr<CActionTreeNode> root;
};

} // namespace ActionTreeTest
