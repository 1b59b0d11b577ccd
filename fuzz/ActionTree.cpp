// An action-tree file of any shape: the text up to the first zero byte is the
// file, parsed in memory with a depth limit; the bytes after it are what the
// performer answers for every operand (found or not, and the value). The
// tree is built, its resources acquired and released over an archetype
// manager that refuses some names, and a runtime tree made and stepped 300
// times, stopped now and then as a special brain state would, then told its
// entity is gone and destroyed. The acting kinds, whose runtime classes
// another part of the game registers, get a plain node here when none is
// registered. Then the same text is the file of a real action-tree brain on a
// world, which runs 120 steps beside a foe walking round it. Nothing crashes,
// overruns or leaks.

#include "core/defs/DefNode.h"
#include "fuzz/BrainWorld.h"
#include "game/actions/ActionTreeDef.h"
#include "game/actions/ActionTreeNode.h"
#include "game/world/ArchetypeManager.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeActionPerformer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Nested blocks beyond this are not read.
constexpr std::int32_t kDepthLimit = 64;
constexpr int kSteps = 300;
constexpr int kWorldSteps = 120;

class CPlainNode final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    EActionTreeNodeType GetType() const override { return GetDef()->GetType(); }

protected:
    bool OnStart() override { return true; }
    bool HasFinished() const override { return GetElapsedTime() >= 0.1f; }
    bool IsCancelable() const override { return GetDef()->IsCancelable(); }
};

CActionTreeNode* MakePlain(IActionPerformer* performer, const CActionTreeNodeDef* def, CActionTreeNode* parent)
{
    return new CPlainNode(performer, def, parent);
}

// Archetypes whose names have an odd length cannot be acquired.
class COwner final : public CArchetypeManager {
public:
    COwner() : CArchetypeManager(nullptr, nullptr, nullptr, nullptr) {}
    bool AcquireArchetypeByName(const std::string& name) override
    {
        ++held;
        return name.size() % 2 == 0;
    }
    void ReleaseArchetypeByName(const std::string&) override { --held; }

    int held = 0;
};

// Answers drawn from the bytes, in turn; past their end nothing is found.
class CScriptedPerformer final : public TestSupport::CFakeActionPerformer {
public:
    CScriptedPerformer(const std::uint8_t* data, std::size_t size) : CFakeActionPerformer(static_cast<std::uint32_t>(size)), data(data), size(size)
    {
    }
    float GetOperandValue(const std::string& operand, bool& found) override
    {
        found = false;
        if (at >= size)
            return CFakeActionPerformer::GetOperandValue(operand, found);
        const std::uint8_t code = data[at++];
        found = code != 0;
        switch (code) {
        case 0:
            return 0.0f;
        case 1:
            return std::numeric_limits<float>::quiet_NaN();
        case 2:
            return std::numeric_limits<float>::infinity();
        case 3:
            return -std::numeric_limits<float>::infinity();
        case 4:
            return 3.0e9f;
        case 5:
            return -3.0e9f;
        default:
            return static_cast<float>(static_cast<std::int8_t>(code)) / 8.0f;
        }
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBrain::Mount("action-tree", R"(    { *COMPONENT "BRAIN_ACTION_TREE" *PARAMS { *ACTION_TREE "AI/Fuzz.at" } })");
    for (std::int32_t kind = ACTION_TREE_JUMP; kind < kActionTreeNodeTypeCount; ++kind) {
        const auto type = static_cast<EActionTreeNodeType>(kind);
        const FActionTreeNodeMaker previous = RegisterActionTreeNodeKind(type, &MakePlain);
        if (previous)
            RegisterActionTreeNodeKind(type, previous);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(text, 0, size);
    const std::size_t textLength = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size;
    const std::uint8_t* answers = data + (zero ? textLength + 1 : size);
    const std::size_t answerCount = zero ? size - textLength - 1 : 0;

    DefinitionBlock::CDefNodeRef file;
    if (textLength == 0 || !file.LoadDefFromMemory("AI/Fuzz.def", text, textLength, kDepthLimit))
        return 0;
    COwner owner;
    std::unique_ptr<CActionTreeNodeDef> root(CreateRootActionTreeNodeDef(file, &owner));
    if (!root)
        return 0;
    Check(root->GetType() == ACTION_TREE_INFINITE_LOOP && root->GetName() == "ROOT");
    root->AcquireResources();
    root->ReleaseResources();
    Check(owner.held == 0);

    CScriptedPerformer performer(answers, answerCount);
    std::unique_ptr<CActionTreeNode> tree(CreateActionTreeNode(&performer, root.get(), nullptr));
    if (tree) {
        for (int step = 0; step < kSteps; ++step) {
            const float dt = step % 11 == 10 ? 0.5f : 1.0f / 30.0f;
            tree->UpdateTimers(dt);
            if (step % 97 == 96) {
                tree->Stop();
                Check(!tree->IsRunning());
                continue;
            }
            if (!tree->IsRunning())
                tree->Start();
            tree->Update(dt);
            // The root loop never finishes.
            Check(tree->IsRunning() && !tree->IsFinished());
        }
        tree->OnDestroyed();
        tree->Stop();
        tree.reset();
    }
    root->Clear();
    // The file holds the tree up to its first zero byte, as the parse above.
    FuzzBrain::Run("AI/Fuzz.at", std::string(text, textLength), kWorldSteps);
    return 0;
}
