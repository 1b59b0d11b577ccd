#pragma once
// The colour-grading table of the frame: the blend's source and target
// tables lerped by the blend progress, then every stacked grading applied in
// turn, ping-ponging between two 256 x 16 targets. The post filters build it
// each frame and read the result.

#include "engine/device/EngineManaged.h"
#include "engine/pipeline/filters/Filter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class CColorGradingFilter;
class CFrameBuffer;
class CLerpFilter;

class CColorGradingLUT : public IEngineManaged {
public:
    static constexpr const char* kNeutralTable = "Textures/Engine/ColorGrading/ColorGradingDefault.tex";
    static constexpr const char* kFirstTarget = "GRADING_RT_1";
    static constexpr const char* kSecondTarget = "GRADING_RT_2";
    static constexpr std::uint32_t kWidth = 256;
    static constexpr std::uint32_t kHeight = 16;

    explicit CColorGradingLUT(CRasterizer* rasterizer);
    ~CColorGradingLUT() override;
    CColorGradingLUT(const CColorGradingLUT&) = delete;
    CColorGradingLUT& operator=(const CColorGradingLUT&) = delete;
    void OnDeviceLost() override {}
    void OnDeviceReset() override {}

    bool Init();
    bool SetFrom(const char* file);
    bool SetTo(const char* file);
    void ClearFrom();
    void ClearTo();
    // A valid handle gets one reference more.
    bool Push(std::int32_t handle);
    void Remove(std::int32_t handle);
    void ClearStack();
    void Build(float progress);
    void Release();

    bool IsReady() const { return ready; }
    std::int32_t GetResult() const { return result; }
    std::int32_t GetSource() const { return source; }
    std::int32_t GetTarget() const { return target; }
    std::int32_t GetNeutral() const { return neutral; }
    std::int32_t GetFirstTarget() const { return firstTarget; }
    std::int32_t GetSecondTarget() const { return secondTarget; }
    const std::vector<std::int32_t>& GetStack() const { return stack; }

private:
    bool LoadTable(std::int32_t& handle, const char* file);
    void ReleaseHandle(std::int32_t& handle);
    void Copy(std::int32_t texture, CFrameBuffer* destination);

    bool ready = false;
    std::unique_ptr<CLerpFilter> lerpFilter;
    std::unique_ptr<CColorGradingFilter> gradingFilter;
    SShaderPair copy;
    std::int32_t firstTarget = -1;
    std::int32_t secondTarget = -1;
    CFrameBuffer* firstFrameBuffer = nullptr;
    CFrameBuffer* secondFrameBuffer = nullptr;
    std::int32_t source = -1;
    std::int32_t target = -1;
    std::int32_t neutral = -1;
    std::int32_t result = -1;
    std::vector<std::int32_t> stack;
};

} // namespace Engine
