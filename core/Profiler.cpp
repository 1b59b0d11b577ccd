/*
 * Times nested sections by keeping a cursor into a tree: a Begin call opens or reuses a child of
 * the cursor and steps down to it, and the matching End call adds the elapsed ticks and steps back
 * to the parent. A frame is BeginFrame, nested Begin/End pairs, then EndFrame, which turns the
 * recorded trees into completed ones. Init has to come first, because it makes the roots that the
 * cursors start from. Render and DumpFrames read completed trees, while CFrameCostTable sums
 * render trees over many frames by section path.
 */
#include "core/Profiler.h"

#include "core/DbgDraw.h"
#include "core/input/InputManager.h"
#include "core/math/Color.h"
#include "core/math/Timer.h"
#include "core/math/Vector2.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

namespace {

constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyNumpadAdd = 107;
constexpr int kKeyNumpadSubtract = 109;
constexpr float kMainOriginX = 30.0f;
constexpr float kRenderOriginX = 512.0f;
constexpr float kOriginY = 30.0f;
constexpr float kLineHeight = 16.0f;
constexpr float kIndentStep = 32.0f;
// Added to the tree's origin and not to the indent, so values line up at any depth: x is 450 for
// the main tree and 932 for the render tree.
constexpr float kValueColumn = 420.0f;

CProfiler* profiler = nullptr;

std::uint64_t Now()
{
    return static_cast<std::uint64_t>(GetPerformanceCounter());
}

// Returns 0 when the clock cannot be read, which the render sections treat as "not measured". 2 s
// and 5 ns give 2000000005.
std::int64_t ProcessCpuNanos()
{
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
        return 0;
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The node starts zeroed and at most 127 characters are copied, so the name stays terminated even
// when it is cut. The caller links the node into its parent's children.
SProfileNode* NewNode(SProfileNode* parent, const char* name)
{
    auto* node = new (std::nothrow) SProfileNode();
    if (!node)
        return nullptr;
    node->parent = parent;
    if (name)
        std::strncpy(node->name, name, SProfileNode::kNameCapacity - 1);
    return node;
}

// Compared over what a node can hold, so a longer name still finds its node.
bool SameName(const SProfileNode& node, const char* name)
{
    // A null name matches the empty name that NewNode gives for null. Two names that agree in
    // their first 127 characters share one node.
    return std::strncmp(node.name, name ? name : "", SProfileNode::kNameCapacity - 1) == 0;
}

// The counters are signed 32-bit; a null sync object counts nothing.
std::int32_t DrawCalls(IForceSync* sync)
{
    return sync ? static_cast<std::int32_t>(sync->GetDrawCallCount()) : 0;
}

int CountNodes(const SProfileNode* node)
{
    if (!node)
        return 0;
    int count = 1;
    for (const SProfileNode* child : node->children)
        count += CountNodes(child);
    return count;
}

} // namespace

CProfiler::~CProfiler()
{
    Shutdown();
}

bool CProfiler::Init()
{
    // Frees the trees of an earlier Init. It also unregisters from the input manager, so
    // AttachInput belongs after Init.
    Shutdown();
    ok = true;
    owner = std::this_thread::get_id();
    for (int i = 0; i < kFrameCount; ++i) {
        frameRoots[i] = NewNode(nullptr, "Main Loop");
        frameCursors[i] = frameRoots[i];
        if (!frameRoots[i]) {
            ok = false;
            return false;
        }
    }
    for (int i = 0; i < 2; ++i) {
        renderRoots[i] = NewNode(nullptr, "");
        renderCursors[i] = renderRoots[i];
    }
    ok = renderRoots[0] && renderRoots[1];
    return ok;
}

// Replaces the ok state set by Init with whether an input manager was found; the scroll position
// is stored either way.
bool CProfiler::AttachInput(std::int32_t newFirstLine)
{
    CInputManager* input = GetInputManager();
    if (input)
        input->AddReceiver(this);
    firstLine = newFirstLine;
    ok = input != nullptr;
    return ok;
}

void CProfiler::Shutdown()
{
    if (CInputManager* input = GetInputManager())
        input->RemoveReceiver(this);
    for (int i = 0; i < kFrameCount; ++i) {
        DeleteTree(frameRoots[i]);
        frameRoots[i] = nullptr;
        frameCursors[i] = nullptr;
    }
    for (int i = 0; i < 2; ++i) {
        DeleteTree(renderRoots[i]);
        renderRoots[i] = nullptr;
        renderCursors[i] = nullptr;
    }
    ok = false;
}

bool CProfiler::OnInputEvent(const SInputEvent& event)
{
    if (event.kind != EV_KEY_PRESSED)
        return false;
    switch (event.data0) {
    case kKeyPageUp:
        firstLine = std::max(firstLine - 1, 0);
        return true;
    case kKeyPageDown:
        if (firstLine < INT32_MAX)
            ++firstLine;
        return true;
    case kKeyNumpadAdd:
        // Depth 0 means unlimited, so the first step up from it narrows the report to the roots
        // alone, and stepping down from 1 shows everything again.
        if (maxDepth < INT32_MAX)
            ++maxDepth;
        return true;
    case kKeyNumpadSubtract:
        maxDepth = std::max(maxDepth - 1, 0);
        return true;
    default:
        return false;
    }
}

// Reuses the child of that name, so a section entered ten times under one parent is one node with
// ten calls. The same name under another parent gets its own node. Null means the allocation
// failed, and the cursor then stays where it was.
SProfileNode* CProfiler::Open(SProfileNode* parent, const char* name)
{
    for (SProfileNode* child : parent->children) {
        if (SameName(*child, name))
            return child;
    }
    SProfileNode* child = NewNode(parent, name);
    if (!child)
        return nullptr;
    parent->children.push_back(child);
    return child;
}

void CProfiler::BeginSection(IForceSync* sync, const char* name)
{
    if (!IsOwner() || !frameCursors[frameIndex])
        return;
    SProfileNode* child = Open(frameCursors[frameIndex], name);
    if (!child)
        return;
    child->startTicks = Now();
    // Without a sync object the counter fields are left alone; Accumulate has made them equal, so
    // a section that never gets one adds 0 draw calls.
    if (sync)
        child->counterBegin = DrawCalls(sync);
    frameCursors[frameIndex] = child;
}

void CProfiler::EndSection(IForceSync* sync)
{
    if (!IsOwner())
        return;
    SProfileNode* node = frameCursors[frameIndex];
    if (!node)
        return;
    node->endTicks = Now();
    if (sync)
        node->counterEnd = DrawCalls(sync);
    Accumulate(*node);
    // Closing the root itself makes the cursor null. Further sections are then dropped until
    // BeginFrame puts the cursor back.
    frameCursors[frameIndex] = node->parent;
}

void CProfiler::BeginRenderSection(IForceSync* sync, const char* name)
{
    if (!IsOwner() || !renderCursors[0])
        return;
    SProfileNode* child = Open(renderCursors[0], name);
    if (!child)
        return;
    const bool measured = showRender || measureRender;
    // The wait comes before the clock is read, so that graphics work issued ahead of this section
    // is not charged to it.
    if (sync && measured)
        sync->ForceSync();
    child->startTicks = Now();
    // Zero marks a section that began unmeasured.
    child->startCpuNanos = measured ? ProcessCpuNanos() : 0;
    child->counterBegin = DrawCalls(sync);
    renderCursors[0] = child;
}

void CProfiler::EndRenderSection(IForceSync* sync)
{
    if (!IsOwner())
        return;
    SProfileNode* node = renderCursors[0];
    if (!node)
        return;
    const bool measured = showRender || measureRender;
    if (sync && measured)
        sync->ForceSync();
    node->endTicks = Now();
    // Both ends must have been measured. If measuring is switched on inside an open section, its
    // start is 0 and the whole process time so far would otherwise be added.
    if (measured && node->startCpuNanos != 0)
        node->accumulatedCpuNanos += ProcessCpuNanos() - node->startCpuNanos;
    node->startCpuNanos = 0;
    node->counterEnd = DrawCalls(sync);
    Accumulate(*node);
    renderCursors[0] = node->parent;
}

// Discards what this ring slot held from its previous use, 32 frames ago, and the older of the two
// render trees. Anything recorded between EndFrame and this call goes with them.
void CProfiler::BeginFrame()
{
    if (!IsOwner())
        return;
    // The cursors go back to the roots with the children they may point at:
    // a section left open in an earlier frame must not leave a dangling cursor.
    if (SProfileNode* root = frameRoots[frameIndex]) {
        ClearChildren(*root);
        root->startTicks = Now();
        frameCursors[frameIndex] = root;
    }
    if (SProfileNode* root = renderRoots[0]) {
        ClearChildren(*root);
        root->startTicks = Now();
        renderCursors[0] = root;
    }
}

void CProfiler::EndFrame()
{
    if (!IsOwner())
        return;
    for (SProfileNode* root : {frameRoots[frameIndex], renderRoots[0]}) {
        if (root) {
            root->endTicks = Now();
            // Roots are reused and not recreated, so without this the time of the slot's earlier
            // frame would be added to the new one.
            root->accumulatedTicks = 0;
            Accumulate(*root);
        }
    }
    // Moves to the next slot, 31 wrapping to 0. The render roots and cursors are swapped together
    // so that each cursor keeps pointing into its own tree.
    frameIndex = (frameIndex + 1) % kFrameCount;
    std::swap(renderRoots[0], renderRoots[1]);
    std::swap(renderCursors[0], renderCursors[1]);
}

void CProfiler::Render(IDbgDraw* drawer)
{
    if (!drawer)
        return;
    class CDrawSink final : public IProfileReportSink {
    public:
        explicit CDrawSink(IDbgDraw& drawer) : drawer(drawer) {}
        void OnLine(float originX, float indent, float y, const SProfileNode& node) override
        {
            const CColor green(0.0f, 1.0f, 0.0f, 1.0f);
            // Ticks to milliseconds: 25000 ticks at 10000000 a second give 2.5.
            const double milliseconds =
                static_cast<double>(node.accumulatedTicks) * 1000.0 / static_cast<double>(GetPerformanceFrequency());
            // The name goes through "%s" so that a percent sign in it is printed and not read as a
            // format.
            drawer.DrawText(CVector2(originX + indent, y), 1.0f, green, 0, "%s", node.name);
            if (node.accumulatedCpuNanos > 0)
                drawer.DrawText(CVector2(originX + kValueColumn, y), 1.0f, green, 0,
                                "%.1f ms - [%d] (%d) cpu %.1f ms", milliseconds, static_cast<int>(node.callCount),
                                static_cast<int>(node.counterTotal),
                                static_cast<double>(node.accumulatedCpuNanos) / 1.0e6);
            else
                drawer.DrawText(CVector2(originX + kValueColumn, y), 1.0f, green, 0, "%.1f ms - [%d] (%d)",
                                milliseconds, static_cast<int>(node.callCount), static_cast<int>(node.counterTotal));
        }

    private:
        IDbgDraw& drawer;
    };
    CDrawSink sink(*drawer);
    WriteReport(sink);
}

void CProfiler::WriteReport(IProfileReportSink& sink)
{
    // One skip count runs through both trees: with firstLine 5 and a main tree of 3 lines, the
    // render tree loses its first 2. Each tree still starts at the top of its own column.
    int skip = firstLine;
    if (showMain) {
        if (const SProfileNode* root = GetLastFrameRoot()) {
            float y = kOriginY;
            ReportNode(sink, *root, kMainOriginX, 0.0f, 1, y, skip);
        }
    }
    if (showRender && renderRoots[1]) {
        float y = kOriginY;
        ReportNode(sink, *renderRoots[1], kRenderOriginX, 0.0f, 1, y, skip);
    }
}

// Walks parent before children and returns the number of lines sent to the sink. y and skip are
// references so that siblings carry on from where the previous subtree stopped.
int CProfiler::ReportNode(IProfileReportSink& sink, const SProfileNode& node, float originX, float indent, int depth,
                          float& y, int& skip) const
{
    // The root has depth 1, so a limit of 2 shows it and its direct children. Nodes cut here use
    // up no skip count.
    if (maxDepth != 0 && maxDepth < depth)
        return 0;
    int lines = 0;
    if (skip > 0) {
        --skip; // skipped lines still show their children
    } else {
        sink.OnLine(originX, indent, y, node);
        y += kLineHeight;
        lines = 1;
    }
    for (const SProfileNode* child : node.children)
        lines += ReportNode(sink, *child, originX, indent + kIndentStep, depth + 1, y, skip);
    return lines;
}

int CProfiler::DumpFrames() const
{
    int visited = 0;
    // Starts at 1 to leave out the slot being recorded. A slot not yet used still has its root and
    // counts as one node.
    for (int i = 1; i < kFrameCount; ++i)
        visited += CountNodes(frameRoots[(frameIndex + i) % kFrameCount]);
    return visited;
}

const SProfileNode* CProfiler::GetFrameRoot(int frame) const
{
    // The second modulo brings negative numbers into range: -1 becomes 31, and 32 becomes 0.
    return frameRoots[((frame % kFrameCount) + kFrameCount) % kFrameCount];
}

void CProfiler::ClearChildren(SProfileNode& node)
{
    for (SProfileNode* child : node.children)
        DeleteTree(child);
    node.children.clear();
}

// Each node owns its children, so deletion works from the leaves up by way of ClearChildren.
void CProfiler::DeleteTree(SProfileNode* node)
{
    if (!node)
        return;
    ClearChildren(*node);
    delete node;
}

// Adds one Begin/End interval to the totals: ticks 100 to 150 and then 200 to 230 give 80 ticks
// and 2 calls. Moving each start up to its end means the same interval cannot be added twice.
void CProfiler::Accumulate(SProfileNode& node)
{
    node.accumulatedTicks += static_cast<std::int64_t>(node.endTicks - node.startTicks);
    node.startTicks = node.endTicks;
    ++node.callCount;
    node.counterTotal += node.counterEnd - node.counterBegin;
    node.counterBegin = node.counterEnd;
}

void CFrameCostTable::Reset()
{
    rows.clear();
    paths.clear();
    frames = 0;
}

void CFrameCostTable::Add(const SProfileNode* renderRoot)
{
    if (!renderRoot)
        return;
    ++frames;
    for (const SProfileNode* child : renderRoot->children)
        if (child)
            AddNode(*child, std::string(), 0);
}

// rows and paths are parallel, so both insertions must use the same index. Rows stay in tree
// order, which lets Print show nesting by indentation alone.
void CFrameCostTable::AddNode(const SProfileNode& node, const std::string& parentPath, int depth)
{
    const std::string path = parentPath + "/" + node.name;
    std::size_t index = 0;
    while (index < paths.size() && paths[index] != path)
        ++index;
    if (index == paths.size()) {
        // A section first seen in a later frame goes after its parent's rows.
        std::size_t at = paths.size();
        if (!parentPath.empty())
            for (std::size_t i = 0; i < paths.size(); ++i)
                if (paths[i] == parentPath || paths[i].rfind(parentPath + "/", 0) == 0)
                    at = i + 1;
        paths.insert(paths.begin() + static_cast<std::ptrdiff_t>(at), path);
        SRow row;
        row.name = node.name;
        row.depth = depth;
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), row);
        index = at;
    }
    // This reference is used up before the recursion below, since a nested insertion may move the
    // rows in memory.
    SRow& row = rows[index];
    row.wallMs += static_cast<double>(node.accumulatedTicks) * 1000.0 / static_cast<double>(GetPerformanceFrequency());
    row.cpuMs += static_cast<double>(node.accumulatedCpuNanos) / 1.0e6;
    row.calls += node.callCount;
    for (const SProfileNode* child : node.children)
        if (child)
            AddNode(*child, path, depth + 1);
}

// Sums depth 0 only, because a parent's time already contains its children's. Gives 0 when no
// frame was added.
double CFrameCostTable::GetFrameWallMs() const
{
    double sum = 0.0;
    for (const SRow& row : rows)
        if (row.depth == 0)
            sum += row.wallMs;
    return frames > 0 ? sum / frames : 0.0;
}

double CFrameCostTable::GetFrameCpuMs() const
{
    double sum = 0.0;
    for (const SRow& row : rows)
        if (row.depth == 0)
            sum += row.cpuMs;
    return frames > 0 ? sum / frames : 0.0;
}

void CFrameCostTable::Print(std::FILE* out, const char* title) const
{
    if (!out)
        return;
    // Avoids a division by zero when no frame was added.
    const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
    std::fprintf(out, "%s: %d frames, per frame: wall ms, process CPU ms, calls\n", title ? title : "frame cost",
                 frames);
    for (const SRow& row : rows) {
        // Indent and name width add up to 34, so the number columns align: depth 2 gives 4 spaces
        // and a 30-wide name. Longer names still push the columns right.
        const int indent = std::min(row.depth, 8) * 2;
        std::fprintf(out, "  %*s%-*s %9.2f %9.2f %7.1f\n", indent, "", 34 - indent, row.name.c_str(), row.wallMs / n,
                     row.cpuMs / n, static_cast<double>(row.calls) / n);
    }
    std::fprintf(out, "  %-34s %9.2f %9.2f\n", "frame", GetFrameWallMs(), GetFrameCpuMs());
}

bool CreateProfiler()
{
    DestroyProfiler();
    profiler = new (std::nothrow) CProfiler();
    if (!profiler)
        return false;
    if (!profiler->Init()) {
        DestroyProfiler();
        return false;
    }
    return true;
}

// Does nothing more than clear the pointer when there is no profiler. Pointers obtained earlier
// from GetProfiler dangle after this.
void DestroyProfiler()
{
    delete profiler;
    profiler = nullptr;
}

CProfiler* GetProfiler()
{
    return profiler;
}
