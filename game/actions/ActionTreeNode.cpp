/*
 * Builds a tree of action nodes from definitions and runs it step by step for a performer.
 * CreateActionTreeNode looks up a maker by type and calls Init, which makes the child nodes the
 * same way, so one call grows a whole tree. A run goes Start, Update with IsFinished asked after
 * it, then Stop; parents drive their children through these same calls, and the base class wraps
 * the OnStart, OnUpdate and OnStop hooks of each kind. UpdateTimers is a separate walk that runs
 * reload timers down in idle nodes too, so it has to be called alongside Update. Nodes affect one
 * another through the performer's variables, which the variable kinds write.
 */
#include "game/actions/ActionTreeNode.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/actions/ActionPerformer.h"
#include "game/actions/ActionTreeNodeEffect.h"
#include "game/actions/ActionTreeNodeMove.h"

#include <array>
#include <climits>
#include <new>
#include <utility>

namespace {

// A child made by its parent's Init; null when it fails.
ActionTreeNodePtr MakeChild(IActionPerformer* performer, const CActionTreeNodeDef* def, CActionTreeNode* parent)
{
    return ActionTreeNodePtr(CreateActionTreeNode(performer, def, parent));
}

// A child that could not start when asked (its reload timer ran, say) is
// started when its parent next updates it: otherwise an idle child that can
// run again would never count as finished, and its parent would wait on it
// for ever.
void StartAndUpdate(CActionTreeNode& child, float dt)
{
    // Start may refuse. Update then does nothing, as the child is not running, and IsFinished
    // answers true, so the parent moves past a child that still cannot run.
    if (!child.IsRunning())
        child.Start();
    child.Update(dt);
}

} // namespace

bool CompareOperands(EActionTreeComparer comparer, float a, float b)
{
    // One three-way result with a tolerance serves all comparers, so they agree with each other:
    // when two values count as equal, LESS_OR_EQUAL holds and both LESS and NOT_EQUAL fail.
    const int c = CompareFloats(a, b, GetEpsilon());
    switch (comparer) {
    case ACTION_TREE_LESS:
        return c < 0;
    case ACTION_TREE_LESS_OR_EQUAL:
        return c <= 0;
    case ACTION_TREE_EQUAL:
        return c == 0;
    case ACTION_TREE_NOT_EQUAL:
        return c != 0;
    case ACTION_TREE_GREATER:
        return c > 0;
    case ACTION_TREE_GREATER_OR_EQUAL:
        return c >= 0;
    }
    // Reached only by a comparer outside the listed values, which lets the condition pass.
    return true;
}

// The base.

bool CActionTreeNode::Init()
{
    // The derived kinds read def as their own definition type through DefAs, so a node paired with
    // a definition of another type is refused here. This also catches a maker registered under the
    // wrong type.
    if (!def || GetType() != def->GetType())
        return false;
    if (def->GetParallel()) {
        parallel = MakeChild(performer, def->GetParallel(), this);
        if (!parallel)
            return false;
    }
    name = def->GetName();
    return true;
}

// Derived kinds drop their own children first and then call this. After Clear a node needs Init
// again before it is updated, because several kinds use their child pointers without a null check.
void CActionTreeNode::Clear()
{
    parallel.reset();
}

void CActionTreeNode::UpdateTimers(float dt)
{
    // Held at zero: 0.3 left and a step of 0.5 gives 0, not -0.2.
    reloadTimer = MaxFloat(reloadTimer - dt, 0.0f);
}

// Tells whether a new run may begin. It stays true during a run, since the reload timer and hasRun
// are set only by Stop, and IsFinished relies on that.
bool CActionTreeNode::CanRun() const
{
    if (CompareFloats(reloadTimer, 0.0f, GetEpsilon()) > 0)
        return false;
    return !(hasRun && def->IsOnlyOneTime());
}

bool CActionTreeNode::Start()
{
    if (!CanRun())
        return false;
    // Reset before OnStart, which may read it: the while kind checks its time-out there.
    elapsedTime = 0.0f;
    if (parallel)
        parallel->Start();
    const bool started = OnStart();
    // Set whatever OnStart returned, so a node whose OnStart gave false is still updated and still
    // needs a Stop.
    running = true;
    return started;
}

void CActionTreeNode::Update(float dt)
{
    if (!running)
        return;
    // The parallel node runs beside this one and gets its timers advanced here, not in
    // UpdateTimers. IsFinished does not ask about it, so it never holds this node up.
    if (parallel) {
        parallel->UpdateTimers(dt);
        parallel->Update(dt);
    }
    OnUpdate(dt);
    // Added after OnUpdate, so the hook sees the time before this step while a later IsFinished
    // counts it. A wait of 1.0 with steps of 0.5 is finished after its second update.
    elapsedTime += dt;
}

void CActionTreeNode::Stop()
{
    // A second Stop must do nothing, or it would start the reload time afresh.
    if (!running)
        return;
    elapsedTime = 0.0f;
    // The reload time is evaluated at the end of a run and counts from there. With a result of 3,
    // CanRun stays false until UpdateTimers has taken off 3 seconds.
    reloadTimer = def->GetReloadTime().Evaluate(*performer);
    if (parallel && parallel->IsRunning())
        parallel->Stop();
    OnStop();
    running = false;
    // Marked only now, so a one-time node can complete its first run before CanRun turns false for
    // it.
    hasRun = true;
}

bool CActionTreeNode::IsFinished() const
{
    // A node that is reloading or used up counts as finished, which keeps a parent from waiting on
    // it. During a run CanRun is true, so the kind's HasFinished decides.
    return CanRun() ? HasFinished() : true;
}

bool CActionTreeNode::CanBeCancelled() const
{
    if (!CanRun())
        return true;
    // A setting given in the definition wins over the kind's own answer. A sequence defined as not
    // cancelable stays so even while its current child could be cancelled.
    if (def->IsCancelableGiven())
        return def->IsCancelable();
    return IsCancelable();
}

// WAIT.

bool CActionTreeNodeWait::OnStart()
{
    const auto& wait = DefAs<CActionTreeNodeWaitDef>();
    duration = wait.GetTime().Evaluate(Performer());
    // The given time becomes the upper limit: 2 yields a wait somewhere between 0 and 2, drawn
    // anew at each start.
    if (wait.IsRandomTime())
        duration = RandomRange(Performer().GetRandom(), 0.0f, duration);
    return true;
}

bool CActionTreeNodeWait::HasFinished() const
{
    return CompareFloats(GetElapsedTime(), duration, GetEpsilon()) >= 0;
}

// SEQUENCE.

bool CActionTreeNodeSeq::Init()
{
    if (!CActionTreeNode::Init())
        return false;
    // Children are appended, so a second Init without Clear in between would double them.
    const auto& seq = DefAs<CActionTreeNodeSeqDef>();
    for (std::uint32_t i = 0; i < seq.GetChildCount(); ++i) {
        ActionTreeNodePtr child = MakeChild(&Performer(), seq.GetChild(i), this);
        // A child that cannot be made is left out and the rest of the sequence still runs; an
        // empty sequence is valid too.
        if (child)
            children.push_back(std::move(child));
    }
    return true;
}

void CActionTreeNodeSeq::Clear()
{
    children.clear();
    CActionTreeNode::Clear();
}

void CActionTreeNodeSeq::UpdateTimers(float dt)
{
    CActionTreeNode::UpdateTimers(dt);
    // All children are visited, not just the current one, because those that ran earlier may be
    // reloading.
    for (const ActionTreeNodePtr& child : children)
        child->UpdateTimers(dt);
}

void CActionTreeNodeSeq::OnDestroyed()
{
    for (const ActionTreeNodePtr& child : children)
        child->OnDestroyed();
}

bool CActionTreeNodeSeq::OnStart()
{
    index = 0;
    if (!children.empty())
        children[0]->Start();
    return true;
}

void CActionTreeNodeSeq::OnUpdate(float dt)
{
    // Children that finish at once all complete within this step.
    while (index < children.size()) {
        CActionTreeNode& child = *children[index];
        // Each child reached in this step gets the full dt. With waits of 0, 0 and 1 and a dt of
        // 0.5, the first update completes both zero waits and leaves the third at 0.5.
        StartAndUpdate(child, dt);
        if (!child.IsFinished())
            return;
        child.Stop();
        ++index;
        if (index < children.size())
            children[index]->Start();
    }
}

void CActionTreeNodeSeq::OnStop()
{
    // After the last child has finished, index equals the child count and there is nothing left to
    // stop.
    if (index < children.size() && children[index]->IsRunning())
        children[index]->Stop();
}

bool CActionTreeNodeSeq::IsCancelable() const
{
    return index < children.size() ? children[index]->CanBeCancelled() : GetDef()->IsCancelable();
}

// FOR.

bool CActionTreeNodeLoop::Init()
{
    if (!CActionTreeNode::Init())
        return false;
    // Unlike a sequence, a loop cannot do without its child. Failing here lets the other methods
    // use body unchecked.
    body = MakeChild(&Performer(), DefAs<CActionTreeNodeLoopDef>().GetBody(), this);
    return body != nullptr;
}

void CActionTreeNodeLoop::Clear()
{
    body.reset();
    CActionTreeNode::Clear();
}

void CActionTreeNodeLoop::UpdateTimers(float dt)
{
    CActionTreeNode::UpdateTimers(dt);
    body->UpdateTimers(dt);
}

void CActionTreeNodeLoop::OnDestroyed()
{
    body->OnDestroyed();
}

bool CActionTreeNodeLoop::OnStart()
{
    iteration = 0;
    // Negatives and NaN give no run.
    iterationCount = RoundToUnsigned(DefAs<CActionTreeNodeLoopDef>().GetIterations().Evaluate(Performer()));
    if (iterationCount > 0)
        body->Start();
    return true;
}

void CActionTreeNodeLoop::OnUpdate(float dt)
{
    if (iteration >= iterationCount)
        return;
    // At most one pass completes per update: three passes over a wait of 0 take three updates. A
    // body that cannot run counts as finished and uses up its pass.
    StartAndUpdate(*body, dt);
    if (!body->IsFinished())
        return;
    body->Stop();
    ++iteration;
    if (iteration < iterationCount)
        body->Start();
}

void CActionTreeNodeLoop::OnStop()
{
    if (iteration < iterationCount && body->IsRunning())
        body->Stop();
}

// WHILE.

bool CActionTreeNodeWhile::Init()
{
    if (!CActionTreeNode::Init())
        return false;
    body = MakeChild(&Performer(), DefAs<CActionTreeNodeWhileDef>().GetBody(), this);
    return body != nullptr;
}

void CActionTreeNodeWhile::Clear()
{
    body.reset();
    CActionTreeNode::Clear();
}

void CActionTreeNodeWhile::UpdateTimers(float dt)
{
    CActionTreeNode::UpdateTimers(dt);
    body->UpdateTimers(dt);
}

void CActionTreeNodeWhile::OnDestroyed()
{
    body->OnDestroyed();
}

bool CActionTreeNodeWhile::CheckCondition() const
{
    const auto& loop = DefAs<CActionTreeNodeWhileDef>();
    const float a = loop.GetOperand1().Evaluate(Performer());
    const float b = loop.GetOperand2().Evaluate(Performer());
    const float timeOut = loop.GetTimeOut().Evaluate(Performer());
    // A time-out of zero or less means no limit. With 2, the condition fails once 2 seconds have
    // elapsed, whatever the operands say.
    const bool timedOut = CompareFloats(timeOut, 0.0f, GetEpsilon()) > 0 &&
                          CompareFloats(GetElapsedTime(), timeOut, GetEpsilon()) >= 0;
    return CompareOperands(loop.GetComparer(), a, b) && !timedOut;
}

bool CActionTreeNodeWhile::OnStart()
{
    finished = !CheckCondition();
    if (!finished)
        body->Start();
    return true;
}

void CActionTreeNodeWhile::OnUpdate(float dt)
{
    if (finished)
        return;
    if (CheckCondition()) {
        StartAndUpdate(*body, dt);
        if (body->IsFinished()) {
            body->Stop();
            // Checked again because the finished body may have changed the operands. If it fails,
            // the body stays stopped and the next update ends the loop, provided the condition is
            // still false then.
            if (CheckCondition())
                body->Start();
        }
        return;
    }
    // The condition is false from here on. An idle body means the loop can end at once.
    if (!body->IsRunning()) {
        finished = true;
        return;
    }
    if (!body->IsFinished() && !body->CanBeCancelled()) {
        // A body that may not be cancelled runs on until it finishes.
        body->Update(dt);
        if (!body->IsFinished())
            return;
    }
    // Reached when the body has finished or may be cancelled; stopping it also starts its reload
    // time.
    body->Stop();
    finished = true;
}

void CActionTreeNodeWhile::OnStop()
{
    if (body->IsRunning())
        body->Stop();
}

// INFINITE_LOOP.

bool CActionTreeNodeInfiniteLoop::Init()
{
    if (!CActionTreeNode::Init())
        return false;
    body = MakeChild(&Performer(), DefAs<CActionTreeNodeInfiniteLoopDef>().GetBody(), this);
    return body != nullptr;
}

void CActionTreeNodeInfiniteLoop::Clear()
{
    body.reset();
    CActionTreeNode::Clear();
}

void CActionTreeNodeInfiniteLoop::UpdateTimers(float dt)
{
    CActionTreeNode::UpdateTimers(dt);
    body->UpdateTimers(dt);
}

void CActionTreeNodeInfiniteLoop::OnDestroyed()
{
    body->OnDestroyed();
}

bool CActionTreeNodeInfiniteLoop::OnStart()
{
    body->Start();
    return true;
}

void CActionTreeNodeInfiniteLoop::OnUpdate(float dt)
{
    StartAndUpdate(*body, dt);
    if (body->IsFinished()) {
        // Stop comes first because it sets the reload timer that Start obeys. If the body has to
        // reload, Start refuses and StartAndUpdate tries again on later updates, so the reload
        // time spaces out the passes.
        body->Stop();
        body->Start();
    }
}

void CActionTreeNodeInfiniteLoop::OnStop()
{
    if (body->IsRunning())
        body->Stop();
}

// IF.

bool CActionTreeNodeIf::Init()
{
    if (!CActionTreeNode::Init())
        return false;
    const auto& branches = DefAs<CActionTreeNodeIfDef>();
    ifNode = MakeChild(&Performer(), branches.GetIfBranch(), this);
    if (!ifNode)
        return false;
    if (branches.GetElseBranch()) {
        elseNode = MakeChild(&Performer(), branches.GetElseBranch(), this);
        if (!elseNode)
            return false;
    }
    current = nullptr;
    return true;
}

void CActionTreeNodeIf::Clear()
{
    // current only points at one of the two branches and owns nothing, so it is cleared before
    // they go.
    current = nullptr;
    ifNode.reset();
    elseNode.reset();
    CActionTreeNode::Clear();
}

void CActionTreeNodeIf::UpdateTimers(float dt)
{
    CActionTreeNode::UpdateTimers(dt);
    ifNode->UpdateTimers(dt);
    if (elseNode)
        elseNode->UpdateTimers(dt);
}

void CActionTreeNodeIf::OnDestroyed()
{
    ifNode->OnDestroyed();
    if (elseNode)
        elseNode->OnDestroyed();
}

bool CActionTreeNodeIf::OnStart()
{
    // No branch is picked yet; the first OnUpdate evaluates the condition.
    current = nullptr;
    finished = false;
    return true;
}

void CActionTreeNodeIf::OnUpdate(float dt)
{
    if (finished)
        return;
    const auto& branches = DefAs<CActionTreeNodeIfDef>();
    const float a = branches.GetOperand1().Evaluate(Performer());
    const float b = branches.GetOperand2().Evaluate(Performer());
    CActionTreeNode* chosen = CompareOperands(branches.GetComparer(), a, b) ? ifNode.get() : elseNode.get();
    // The condition is evaluated on every update, so the choice can flip in mid-run. Say 3 < 5
    // started the if branch and the first operand becomes 6: a cancelable branch is stopped and
    // the else branch takes over in this same update, while any other runs on to its end.
    if (current && chosen != current && current->CanBeCancelled()) {
        current->Stop();
        current = nullptr;
    }
    if (!current)
        current = chosen;
    // The condition is false and there is no else branch, so the node is done.
    if (!current) {
        finished = true;
        return;
    }
    StartAndUpdate(*current, dt);
    if (current->IsFinished()) {
        current->Stop();
        current = nullptr;
        finished = true;
    }
}

void CActionTreeNodeIf::OnStop()
{
    if (current && current->IsRunning())
        current->Stop();
    current = nullptr;
}

bool CActionTreeNodeIf::IsCancelable() const
{
    // While a branch is active it decides, which lets an enclosing node respect a nested action
    // that must not be cut short.
    return current ? current->CanBeCancelled() : GetDef()->IsCancelable();
}

// SELECT.

bool CActionTreeNodeSelect::Init()
{
    if (!CActionTreeNode::Init())
        return false;
    const auto& select = DefAs<CActionTreeNodeSelectDef>();
    for (std::uint32_t i = 0; i < select.GetCaseCount(); ++i) {
        ActionTreeNodePtr node = MakeChild(&Performer(), select.GetCase(i), this);
        if (node)
            cases.push_back(std::move(node));
    }
    if (select.GetDefault()) {
        defaultNode = MakeChild(&Performer(), select.GetDefault(), this);
        if (!defaultNode)
            return false;
    }
    current = nullptr;
    return true;
}

void CActionTreeNodeSelect::Clear()
{
    current = nullptr;
    cases.clear();
    defaultNode.reset();
    CActionTreeNode::Clear();
}

void CActionTreeNodeSelect::UpdateTimers(float dt)
{
    CActionTreeNode::UpdateTimers(dt);
    for (const ActionTreeNodePtr& node : cases)
        node->UpdateTimers(dt);
    if (defaultNode)
        defaultNode->UpdateTimers(dt);
}

void CActionTreeNodeSelect::OnDestroyed()
{
    for (const ActionTreeNodePtr& node : cases)
        node->OnDestroyed();
    if (defaultNode)
        defaultNode->OnDestroyed();
}

bool CActionTreeNodeSelect::OnStart()
{
    const auto& select = DefAs<CActionTreeNodeSelectDef>();
    // Signed 64-bit holds both a negative selector and an unsigned random pick, so one range check
    // below covers both.
    const auto count = static_cast<std::int64_t>(cases.size());
    std::int64_t index = -1;
    if (select.IsRandom()) {
        // With no cases, count - 1 would turn into 4294967295 as unsigned; index stays -1 instead
        // and the default is used.
        if (count > 0)
            index = Performer().GetRandom().RangeInt(0, static_cast<std::uint32_t>(count - 1));
    } else {
        index = RoundToInt(select.GetValue().Evaluate(Performer()));
    }
    // Chosen once per run, unlike the if kind. With three cases, a value of 1 takes the second,
    // while 3 or -1 takes the default, which may be null.
    current = index >= 0 && index < count ? cases[static_cast<std::size_t>(index)].get() : defaultNode.get();
    finished = false;
    if (current)
        current->Start();
    return true;
}

void CActionTreeNodeSelect::OnUpdate(float dt)
{
    if (finished)
        return;
    if (current) {
        StartAndUpdate(*current, dt);
        if (!current->IsFinished())
            return;
        current->Stop();
        // Forgotten once stopped, so that IsCancelable no longer asks a node that has ended.
        current = nullptr;
    }
    finished = true;
}

void CActionTreeNodeSelect::OnStop()
{
    if (current && current->IsRunning())
        current->Stop();
    current = nullptr;
}

bool CActionTreeNodeSelect::IsCancelable() const
{
    return current ? current->CanBeCancelled() : GetDef()->IsCancelable();
}

// The variable kinds.

template <> bool CActionTreeNodeSetVar::OnStart()
{
    const auto& set = DefAs<CActionTreeNodeSetVarDef>();
    float value = 0.0f;
    if (set.IsRandom()) {
        const float low = set.GetMinValue().Evaluate(Performer());
        // A maximum below the minimum is raised to it: 5 and 2 become the range 5 to 5.
        const float high = MaxFloat(set.GetMaxValue().Evaluate(Performer()), low);
        CRandom& random = Performer().GetRandom();
        value = set.IsInteger() ? static_cast<float>(random.RangeInt(RoundToUnsigned(low), RoundToUnsigned(high)))
                                : RandomRange(random, low, high);
    } else {
        value = set.GetValue().Evaluate(Performer());
    }
    Performer().SetVariable(set.GetVar(), value);
    return true;
}

namespace {

float CurrentValue(IActionPerformer& performer, const std::string& var)
{
    // The flag is not passed on, so a name that is not found takes part with whatever value the
    // performer returns.
    bool found = false;
    return performer.GetOperandValue(var, found);
}

} // namespace

template <> bool CActionTreeNodeAddVar::OnStart()
{
    const auto& add = DefAs<CActionTreeNodeAddVarDef>();
    const float current = CurrentValue(Performer(), add.GetVar());
    Performer().SetVariable(add.GetVar(), current + add.GetValue().Evaluate(Performer()));
    return true;
}

template <> bool CActionTreeNodeMulVar::OnStart()
{
    const auto& mul = DefAs<CActionTreeNodeMulVarDef>();
    const float current = CurrentValue(Performer(), mul.GetVar());
    Performer().SetVariable(mul.GetVar(), current * mul.GetValue().Evaluate(Performer()));
    return true;
}

template <> bool CActionTreeNodeModVar::OnStart()
{
    const auto& mod = DefAs<CActionTreeNodeModVarDef>();
    const int current = RoundToInt(CurrentValue(Performer(), mod.GetVar()));
    const int divisor = RoundToInt(mod.GetValue().Evaluate(Performer()));
    // A divisor that rounds to zero leaves the variable as it was, since integer division by zero
    // is undefined.
    if (divisor == 0)
        return true;
    // INT_MIN % -1 overflows; every remainder by -1 is 0.
    const int remainder = divisor == -1 ? 0 : current % divisor;
    // The remainder takes the sign of the current value: 7 by 3 stores 1, and -7 by 3 stores -1.
    Performer().SetVariable(mod.GetVar(), static_cast<float>(remainder));
    return true;
}

// The factory, after the kinds it makes.

namespace {

template <class T>
CActionTreeNode* Make(IActionPerformer* performer, const CActionTreeNodeDef* def, CActionTreeNode* parent)
{
    // A failed allocation gives null, which CreateActionTreeNode passes on as a failed node.
    return new (std::nothrow) T(performer, def, parent);
}

std::array<FActionTreeNodeMaker, kActionTreeNodeTypeCount>& Makers()
{
    // Built on first use, so a registration made during static initialisation elsewhere finds the
    // table already filled.
    static std::array<FActionTreeNodeMaker, kActionTreeNodeTypeCount> makers = [] {
        // Starts with all entries null; a type without a maker then yields no node.
        std::array<FActionTreeNodeMaker, kActionTreeNodeTypeCount> table{};
        table[ACTION_TREE_NULL] = &Make<CActionTreeNodeNull>;
        table[ACTION_TREE_WAIT] = &Make<CActionTreeNodeWait>;
        table[ACTION_TREE_SEQUENCE] = &Make<CActionTreeNodeSeq>;
        table[ACTION_TREE_FOR] = &Make<CActionTreeNodeLoop>;
        table[ACTION_TREE_WHILE] = &Make<CActionTreeNodeWhile>;
        table[ACTION_TREE_INFINITE_LOOP] = &Make<CActionTreeNodeInfiniteLoop>;
        table[ACTION_TREE_IF] = &Make<CActionTreeNodeIf>;
        table[ACTION_TREE_SELECT] = &Make<CActionTreeNodeSelect>;
        table[ACTION_TREE_SET_VAR] = &Make<CActionTreeNodeSetVar>;
        table[ACTION_TREE_ADD_VAR] = &Make<CActionTreeNodeAddVar>;
        table[ACTION_TREE_MUL_VAR] = &Make<CActionTreeNodeMulVar>;
        table[ACTION_TREE_MOD_VAR] = &Make<CActionTreeNodeModVar>;
        table[ACTION_TREE_JUMP] = &Make<CActionTreeNodeJump>;
        table[ACTION_TREE_MOVE] = &Make<CActionTreeNodeMove>;
        table[ACTION_TREE_FLEE] = &Make<CActionTreeNodeFlee>;
        table[ACTION_TREE_EVADE] = &Make<CActionTreeNodeEvade>;
        table[ACTION_TREE_STOP] = &Make<CActionTreeNodeStop>;
        table[ACTION_TREE_FACE] = &Make<CActionTreeNodeFace>;
        table[ACTION_TREE_ANIM] = &Make<CActionTreeNodeAnim>;
        table[ACTION_TREE_SET_TARGET] = &Make<CActionTreeNodeSetTarget>;
        table[ACTION_TREE_ACTION] = &Make<CActionTreeNodeAction>;
        table[ACTION_TREE_SHOOT] = &Make<CActionTreeNodeShoot>;
        table[ACTION_TREE_SELF_DESTROY] = &Make<CActionTreeNodeSelfDestroy>;
        table[ACTION_TREE_SELF_EVENT] = &Make<CActionTreeNodeSelfEvent>;
        table[ACTION_TREE_CHILD_EVENT] = &Make<CActionTreeNodeChildEvent>;
        table[ACTION_TREE_WORLD_EVENT] = &Make<CActionTreeNodeWorldEvent>;
        table[ACTION_TREE_ENABLE_COMPONENT] = &Make<CActionTreeNodeEnableComponent>;
        table[ACTION_TREE_SPAWN] = &Make<CActionTreeNodeSpawn>;
        table[ACTION_TREE_DESTROY] = &Make<CActionTreeNodeDestroy>;
        table[ACTION_TREE_SOFT_ENABLE] = &Make<CActionTreeNodeSoftEnable>;
        table[ACTION_TREE_PHYSIC_PARAM] = &Make<CActionTreeNodePhysicParam>;
        return table;
    }();
    return makers;
}

} // namespace

FActionTreeNodeMaker RegisterActionTreeNodeKind(EActionTreeNodeType type, FActionTreeNodeMaker maker)
{
    if (type < 0 || type >= kActionTreeNodeTypeCount)
        return nullptr;
    // Replaces the entry and hands back the old one, so a caller can restore it later. Null comes
    // back for an empty entry as well as for a type out of range.
    return std::exchange(Makers()[static_cast<std::size_t>(type)], maker);
}

CActionTreeNode* CreateActionTreeNode(IActionPerformer* performer, const CActionTreeNodeDef* def,
                                      CActionTreeNode* parent)
{
    if (!def)
        return nullptr;
    const EActionTreeNodeType type = def->GetType();
    // The type indexes the table, so it is checked first.
    if (type < 0 || type >= kActionTreeNodeTypeCount)
        return nullptr;
    const FActionTreeNodeMaker maker = Makers()[static_cast<std::size_t>(type)];
    ActionTreeNodePtr node(maker ? maker(performer, def, parent) : nullptr);
    // Init runs after construction because virtual calls in a base constructor would not reach the
    // derived kind. On failure the smart pointer discards the node together with any children made
    // so far.
    if (!node || !node->Init())
        return nullptr;
    // Ownership passes to the caller; MakeChild wraps the result straight away.
    return node.release();
}
