#pragma once
// The runtime side of an action tree: one node per definition node, made
// when an entity's action-tree brain initialises and stepped every world
// step. Parents start, update, ask and stop their children; a node never
// stops itself. Nodes reach their entity only through the performer.

#include "game/actions/ActionTreeDef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IActionPerformer;

class CActionTreeNode {
public:
    CActionTreeNode(IActionPerformer* performer, const CActionTreeNodeDef* def, CActionTreeNode* parent)
        : performer(performer), parent(parent), def(def)
    {
    }
    CActionTreeNode(const CActionTreeNode&) = delete;
    CActionTreeNode& operator=(const CActionTreeNode&) = delete;
    virtual ~CActionTreeNode() = default;

    // Checks the kind against the definition and makes the parallel node
    // (and, in the kinds with children, the children).
    virtual bool Init();
    // Deletes the owned nodes.
    virtual void Clear();
    virtual EActionTreeNodeType GetType() const = 0;
    // Counts the reload timer down; the kinds with children forward it to
    // all of them, running or not (not to the parallel node).
    virtual void UpdateTimers(float dt);
    // The entity goes; forwarded like UpdateTimers.
    virtual void OnDestroyed() {}

    // Not while the reload timer runs, nor again after a first run with
    // ONLY_ONE_TIME.
    bool CanRun() const;
    // False, and nothing changes, when the node cannot run.
    bool Start();
    // Only while running: the parallel node, the kind, then the clock.
    void Update(float dt);
    // Only while running: arms the reload timer and stops the parallel node.
    void Stop();
    // A node that cannot run counts as finished and as cancellable.
    bool IsFinished() const;
    bool CanBeCancelled() const;
    bool IsRunning() const { return running; }
    float GetElapsedTime() const { return elapsedTime; }
    float GetReloadTimer() const { return reloadTimer; }
    bool HasRun() const { return hasRun; }
    const std::string& GetName() const { return name; }
    const CActionTreeNodeDef* GetDef() const { return def; }
    CActionTreeNode* GetParent() const { return parent; }
    const CActionTreeNode* GetParallel() const { return parallel.get(); }

protected:
    virtual bool OnStart() = 0;
    virtual void OnUpdate(float) {}
    virtual void OnStop() {}
    virtual bool HasFinished() const = 0;
    virtual bool IsCancelable() const = 0;

    IActionPerformer& Performer() const { return *performer; }
    template <class T> const T& DefAs() const { return static_cast<const T&>(*def); }

private:
    IActionPerformer* performer;     // not owned
    CActionTreeNode* parent;         // not owned; null for the root
    const CActionTreeNodeDef* def;   // not owned
    std::unique_ptr<CActionTreeNode> parallel;
    float elapsedTime = 0.0f;
    float reloadTimer = 0.0f;
    bool running = false;
    bool hasRun = false;
    std::string name;
};

using ActionTreeNodePtr = std::unique_ptr<CActionTreeNode>;

// The runtime node of the definition's kind, initialised; null when the kind
// has no runtime class registered or Init fails.
CActionTreeNode* CreateActionTreeNode(IActionPerformer* performer, const CActionTreeNodeDef* def,
                                      CActionTreeNode* parent);

using FActionTreeNodeMaker = CActionTreeNode* (*)(IActionPerformer* performer, const CActionTreeNodeDef* def,
                                                  CActionTreeNode* parent);
// Every kind is there from the start; a maker may be swapped (tests, the
// fuzzer). Gives back what was there; kinds outside the table are
// ignored.
FActionTreeNodeMaker RegisterActionTreeNodeKind(EActionTreeNodeType type, FActionTreeNodeMaker maker);

// The comparison of WHILE and IF, within the program-wide tolerance; an
// unknown comparer holds.
bool CompareOperands(EActionTreeComparer comparer, float a, float b);

// The control kinds.

class CActionTreeNodeNull final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_NULL; }

protected:
    bool OnStart() override { return true; }
    bool HasFinished() const override { return true; }
    bool IsCancelable() const override { return true; }
};

class CActionTreeNodeWait final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_WAIT; }
    float GetDuration() const { return duration; }

protected:
    bool OnStart() override;
    bool HasFinished() const override;
    bool IsCancelable() const override { return GetDef()->IsCancelable(); }

private:
    float duration = 0.0f;
};

class CActionTreeNodeSeq final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    ~CActionTreeNodeSeq() override { CActionTreeNodeSeq::Clear(); }
    bool Init() override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_SEQUENCE; }
    void UpdateTimers(float dt) override;
    void OnDestroyed() override;
    std::uint32_t GetChildCount() const { return static_cast<std::uint32_t>(children.size()); }
    const CActionTreeNode* GetChild(std::uint32_t i) const { return i < children.size() ? children[i].get() : nullptr; }
    std::uint32_t GetIndex() const { return index; }

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    void OnStop() override;
    bool HasFinished() const override { return index >= children.size(); }
    bool IsCancelable() const override;

private:
    std::vector<ActionTreeNodePtr> children;
    std::uint32_t index = 0;
};

class CActionTreeNodeLoop final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    ~CActionTreeNodeLoop() override { CActionTreeNodeLoop::Clear(); }
    bool Init() override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_FOR; }
    void UpdateTimers(float dt) override;
    void OnDestroyed() override;
    std::uint32_t GetIteration() const { return iteration; }
    std::uint32_t GetIterationCount() const { return iterationCount; }

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    void OnStop() override;
    bool HasFinished() const override { return iteration >= iterationCount; }
    bool IsCancelable() const override { return body->CanBeCancelled(); }

private:
    ActionTreeNodePtr body;
    std::uint32_t iteration = 0;
    std::uint32_t iterationCount = 0;
};

class CActionTreeNodeWhile final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    ~CActionTreeNodeWhile() override { CActionTreeNodeWhile::Clear(); }
    bool Init() override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_WHILE; }
    void UpdateTimers(float dt) override;
    void OnDestroyed() override;
    // The comparison holds and the time-out has not run out; the operands
    // are evaluated anew at every call.
    bool CheckCondition() const;

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    void OnStop() override;
    bool HasFinished() const override { return finished; }
    bool IsCancelable() const override { return body->CanBeCancelled(); }

private:
    ActionTreeNodePtr body;
    bool finished = false;
};

class CActionTreeNodeInfiniteLoop final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    ~CActionTreeNodeInfiniteLoop() override { CActionTreeNodeInfiniteLoop::Clear(); }
    bool Init() override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_INFINITE_LOOP; }
    void UpdateTimers(float dt) override;
    void OnDestroyed() override;
    const CActionTreeNode* GetBody() const { return body.get(); }

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    void OnStop() override;
    bool HasFinished() const override { return false; }
    bool IsCancelable() const override { return body->CanBeCancelled(); }

private:
    ActionTreeNodePtr body;
};

class CActionTreeNodeIf final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    ~CActionTreeNodeIf() override { CActionTreeNodeIf::Clear(); }
    bool Init() override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_IF; }
    void UpdateTimers(float dt) override;
    void OnDestroyed() override;
    const CActionTreeNode* GetCurrent() const { return current; }

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    void OnStop() override;
    bool HasFinished() const override { return finished; }
    bool IsCancelable() const override;

private:
    ActionTreeNodePtr ifNode;
    ActionTreeNodePtr elseNode;
    CActionTreeNode* current = nullptr; // one of the two or null
    bool finished = false;
};

class CActionTreeNodeSelect final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    ~CActionTreeNodeSelect() override { CActionTreeNodeSelect::Clear(); }
    bool Init() override;
    void Clear() override;
    EActionTreeNodeType GetType() const override { return ACTION_TREE_SELECT; }
    void UpdateTimers(float dt) override;
    void OnDestroyed() override;
    const CActionTreeNode* GetCurrent() const { return current; }

protected:
    bool OnStart() override;
    void OnUpdate(float dt) override;
    void OnStop() override;
    bool HasFinished() const override { return finished; }
    bool IsCancelable() const override;

private:
    std::vector<ActionTreeNodePtr> cases;
    ActionTreeNodePtr defaultNode;
    CActionTreeNode* current = nullptr; // a case, the default or null
    bool finished = false;
};

// The variable kinds: they act once when started and are finished at once.
template <EActionTreeNodeType Kind> class CActionTreeNodeVar final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    EActionTreeNodeType GetType() const override { return Kind; }

protected:
    bool OnStart() override;
    bool HasFinished() const override { return true; }
    bool IsCancelable() const override { return GetDef()->IsCancelable(); }
};
using CActionTreeNodeSetVar = CActionTreeNodeVar<ACTION_TREE_SET_VAR>;
using CActionTreeNodeAddVar = CActionTreeNodeVar<ACTION_TREE_ADD_VAR>;
using CActionTreeNodeMulVar = CActionTreeNodeVar<ACTION_TREE_MUL_VAR>;
// A VALUE that rounds to 0 leaves the variable as it is.
using CActionTreeNodeModVar = CActionTreeNodeVar<ACTION_TREE_MOD_VAR>;
