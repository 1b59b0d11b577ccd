#pragma once
// A hierarchical frame profiler for developers: a main tree per frame in a
// ring of 32 frames (root "Main Loop") and a render tree recorded while the
// previous one is shown. Only the thread that ran Init records; calls from
// any other thread are dropped, so no lock is needed.

#include "core/ForceSync.h"
#include "core/input/InputEvent.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

class IDbgDraw;

struct SProfileNode {
    static constexpr int kNameCapacity = 128; // 127 characters and the terminator

    SProfileNode* parent = nullptr;
    char name[kNameCapacity] = {};
    std::uint64_t startTicks = 0;
    std::uint64_t endTicks = 0;
    std::int64_t accumulatedTicks = 0;
    // Render sections while measured: the process's CPU time (every thread,
    // the rasterizer's workers included) between the marks.
    std::int64_t startCpuNanos = 0;
    std::int64_t accumulatedCpuNanos = 0;
    std::uint32_t callCount = 0;
    std::vector<SProfileNode*> children; // in the order first opened
    std::int32_t counterBegin = 0;
    std::int32_t counterEnd = 0;
    std::int32_t counterTotal = 0;
};

// Receives the report's lines in drawing order.
class IProfileReportSink {
public:
    virtual ~IProfileReportSink() = default;
    virtual void OnLine(float originX, float indent, float y, const SProfileNode& node) = 0;
};

class CProfiler : public IInputReceiver {
public:
    static constexpr int kFrameCount = 32;

    CProfiler() = default;
    ~CProfiler() override;
    CProfiler(const CProfiler&) = delete;
    CProfiler& operator=(const CProfiler&) = delete;

    // Makes the trees and takes the calling thread as the owner.
    bool Init();
    // Registers with the input manager; false (and not ok) when it does not exist.
    bool AttachInput(std::int32_t firstLine);
    void Shutdown();
    bool IsOk() const { return ok; }

    // Page Up/Down scroll the report, numeric-keypad +/- change its depth.
    bool OnInputEvent(const SInputEvent& event) override;

    void SetShowMain(bool show) { showMain = show; }
    void SetShowRender(bool show) { showRender = show; }
    bool IsShowingRender() const { return showRender; }
    // While measuring, each render mark waits for the GPU and takes the
    // process CPU time, as the render view does; off, a mark costs nothing
    // but the clock and the draw-call count.
    void SetMeasureRender(bool measure) { measureRender = measure; }
    bool IsMeasuringRender() const { return measureRender; }
    std::int32_t GetFirstLine() const { return firstLine; }
    std::int32_t GetMaxDepth() const { return maxDepth; }

    void BeginSection(const char* name) { BeginSection(nullptr, name); }
    void BeginSection(IForceSync* sync, const char* name);
    void EndSection() { EndSection(nullptr); }
    void EndSection(IForceSync* sync);
    // The draw-call count is always taken; with the render view on, the GPU
    // is waited for at both ends so a section includes its commands' work.
    void BeginRenderSection(IForceSync* sync, const char* name);
    void EndRenderSection(IForceSync* sync);

    void BeginFrame();
    void EndFrame();

    // The report of the last completed frame: main tree at (30, 30), render
    // tree at (512, 30), 16 pixels a line.
    void Render(IDbgDraw* drawer);
    void WriteReport(IProfileReportSink& sink);
    // Visits every node of the 31 completed frames from the oldest; returns
    // how many it saw and writes nothing.
    int DumpFrames() const;

    // Inspection, for the debug overlay and tests.
    const SProfileNode* GetFrameRoot(int frame) const;
    const SProfileNode* GetLastFrameRoot() const { return GetFrameRoot(frameIndex + kFrameCount - 1); }
    const SProfileNode* GetCompletedRenderRoot() const { return renderRoots[1]; }
    int GetFrameIndex() const { return frameIndex; }

private:
    bool IsOwner() const { return std::this_thread::get_id() == owner; }
    SProfileNode* Open(SProfileNode* parent, const char* name);
    int ReportNode(IProfileReportSink& sink, const SProfileNode& node, float originX, float indent, int depth,
                   float& y, int& skip) const;
    static void ClearChildren(SProfileNode& node);
    static void DeleteTree(SProfileNode* node);
    static void Accumulate(SProfileNode& node);

    bool ok = false;
    SProfileNode* frameRoots[kFrameCount] = {};
    SProfileNode* frameCursors[kFrameCount] = {};
    int frameIndex = 0;
    // [0] is being recorded, [1] is the last completed tree.
    SProfileNode* renderRoots[2] = {};
    SProfileNode* renderCursors[2] = {};
    bool showMain = false;
    bool showRender = false;
    bool measureRender = false;
    std::int32_t firstLine = 0;
    std::int32_t maxDepth = 0; // 0: no limit
    std::thread::id owner;
};

// The frame-cost readout: the completed render trees of many frames summed
// per section path, printed as wall and process CPU milliseconds a frame.
class CFrameCostTable {
public:
    struct SRow {
        std::string name;
        int depth = 0;
        double wallMs = 0.0;
        double cpuMs = 0.0;
        std::uint64_t calls = 0;
    };

    // Adds one frame's completed render tree (its root's children).
    void Add(const SProfileNode* renderRoot);
    void Reset();
    int GetFrames() const { return frames; }
    const std::vector<SRow>& GetRows() const { return rows; }
    // Per frame: the top-level sections summed.
    double GetFrameWallMs() const;
    double GetFrameCpuMs() const;
    // One line a section, indented by depth, averaged over the frames.
    void Print(std::FILE* out, const char* title) const;

private:
    void AddNode(const SProfileNode& node, const std::string& path, int depth);

    std::vector<SRow> rows;
    std::vector<std::string> paths;
    int frames = 0;
};

// Deletes an existing profiler first; false (and none left) when Init fails.
bool CreateProfiler();
void DestroyProfiler();
CProfiler* GetProfiler();
