/*
 * Test doubles stand in for the drawn objects and for the material binder, so a test can check the
 * renderer by the calls it makes. Both fakes append text lines to a log supplied by the test;
 * given the same log, they leave one sequence that shows how material and draw calls interleave.
 * Answers to the renderer's queries come from public fields, which a test sets before the frame.
 * MakeElem wraps a fake in a list element ready to submit.
 */
#pragma once
// Fake renderables that log what the renderer asks of them and count their
// references, and a material binder that logs begins, ends and bindings.

#include "engine/device/Buffers.h"
#include "engine/pipeline/renderer/RenderList.h"

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

namespace RenderListTest {

using CallLog = std::vector<std::string>;

class CFakeRenderable : public Engine::IRenderable {
public:
    CFakeRenderable(const char* name, CallLog* log) : name(name), log(log) {}

    void BeginRender(std::uint32_t mesh, const CMatrix44&, bool velocity, bool silhouette,
                     std::int32_t freeRegister) override
    {
        // Optional words appear only when their flag is set: mesh 2 with velocity and register 11
        // logs "BeginRender 2 velocity c11" after the name.
        Log("BeginRender " + std::to_string(mesh) + (velocity ? " velocity" : "") + (silhouette ? " silhouette" : "") +
            " c" + std::to_string(freeRegister));
    }
    void Render(std::uint32_t mesh, std::uint32_t part) override
    {
        Log("Render " + std::to_string(mesh) + "." + std::to_string(part));
    }
    void EndRender(std::uint32_t mesh) override { Log("EndRender " + std::to_string(mesh)); }
    bool CastsShadows() override { return castsShadows; }
    void RenderPart(std::uint32_t, std::uint32_t) override {}
    void AddRef() override { ++references; }
    // Nothing is deleted at zero, so the test keeps ownership and can still read the count
    // afterwards.
    void Release() override { --references; }
    CBoundingBox GetBoundingBox() override { return box; }
    CBoundingBox GetMeshBoundingBox(std::uint32_t) override { return box; }
    bool IsActive() override { return active; }
    void GetInstanceTransform(std::uint32_t, const CMatrix44&, CMatrix44& world, CMatrix44&, bool) override
    {
        // Only this output is written; the other matrix reference keeps whatever the caller had in
        // it.
        world = transform;
    }
    CColor GetInstanceColor(bool) override { return color; }
    void RenderInstanced(std::uint32_t mesh, std::uint32_t part, bool, bool, Engine::CInstancingBuffer* buffer) override
    {
        // Recorded even without a log; buffer must not be null.
        batches.push_back({buffer->GetBatchStart(), buffer->GetBatchCount()});
        Log("RenderInstanced " + std::to_string(mesh) + "." + std::to_string(part) + " x" +
            std::to_string(buffer->GetBatchCount()));
    }
    void RenderInstancedShadow(std::uint32_t, std::uint32_t, Engine::CInstancingBuffer*) override {}

    void Log(const std::string& text)
    {
        if (log)
            log->push_back(name + " " + text);
    }

    std::string name;
    // Not owned, so it must outlive the fake; null turns logging off.
    CallLog* log;
    int references = 0;
    bool castsShadows = false;
    bool active = true;
    CBoundingBox box;
    CMatrix44 transform;
    CColor color{1, 1, 1, 1};
    struct SBatch {
        std::uint32_t start;
        std::uint32_t count;
    };
    // Where each instanced draw found its records in the buffer.
    std::vector<SBatch> batches;
};

class CRecordingMaterials : public Engine::IRenderListMaterials {
public:
    explicit CRecordingMaterials(CallLog* log) : log(log) {}

    std::int32_t BeginMaterial(const Engine::SRenderElemProperties& p, bool velocity) override
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Begin %d 0x%x%s", p.MaterialType, p.Flags, velocity ? " velocity" : "");
        log->push_back(text);
        // Type 1 returns 11, while sub-material 1 in ApplyMaterial returns 101, so small values
        // show which call a register number came from.
        return 10 + p.MaterialType;
    }
    void EndMaterial() override { log->push_back("End"); }
    std::int32_t ApplyMaterial(Engine::CMultiMaterial*, Engine::CMultiMaterialInstance*, std::int32_t sub) override
    {
        log->push_back("Apply " + std::to_string(sub));
        return 100 + sub;
    }
    void RestoreMaterial(Engine::CMultiMaterial*) override { log->push_back("Restore"); }

    // Unlike the renderable's log, this one is used unchecked and must not be null.
    CallLog* log;
};

// An element of the renderable with the given state.
inline Engine::SRenderElem MakeElem(CFakeRenderable* renderable, std::int32_t type, std::uint32_t flags = 0,
                                    std::uint32_t mesh = 0, std::uint32_t part = 0, float depth = 0.0f)
{
    Engine::SRenderElem elem;
    elem.SetRenderable(renderable);
    elem.Properties = Engine::SRenderElemProperties(type, flags, 0, 1, 0, 3);
    elem.MeshIndex = mesh;
    elem.PartIndex = part;
    // The same key for every element, so elements made here never differ by it.
    elem.InstanceKey = 7;
    elem.ViewDepth = depth;
    return elem;
}

} // namespace RenderListTest
