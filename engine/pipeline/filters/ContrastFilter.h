#pragma once
// The bright pass: what lies above a threshold, for the bloom and the HDR
// chain. The HDR variant first maps the source by the scene's average
// luminance (a texture the tone mapping makes), its key and its white point.

#include "engine/pipeline/filters/Filter.h"

namespace Engine {

class CContrastFilter : public CFilter {
public:
    CContrastFilter(CRasterizer* rasterizer, bool hdr) : CFilter(rasterizer), hdr(hdr) {}
    ~CContrastFilter() override;

    // Loads both pixel shaders; needs both.
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;

    void SetThreshold(float value) { threshold = value; }
    // Holds a reference to the texture (the previous one is released).
    void SetLuminanceTexture(std::int32_t handle, float keyValue, float whiteValue);
    void ReleaseLuminanceTexture();

    bool IsReady() const { return ready; }
    bool IsHDR() const { return hdr; }
    float GetThreshold() const { return threshold; }
    std::int32_t GetLuminanceTexture() const { return luminanceTexture; }
    std::int32_t GetHDRPixelShader() const { return hdrPixelShader; }
    float GetKey() const { return key; }
    float GetWhite() const { return white; }

private:
    void ReleaseHDRShader();

    bool ready = false;
    float threshold = 0.8f;
    bool hdr;
    std::int32_t hdrPixelShader = -1;
    std::int32_t luminanceTexture = -1;
    float key = 0.5f;
    float white = 1.0f;
};

} // namespace Engine
