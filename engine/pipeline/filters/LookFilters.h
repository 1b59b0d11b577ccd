#pragma once
// The colour looks of the post chain: grading through a 256 x 16 lookup
// texture, a blend of two images by a factor, and the stylised ASCII and
// retro looks, each from a small texture of its own.

#include "engine/pipeline/filters/Filter.h"

#include <cstdint>

namespace Engine {

constexpr std::uint32_t kLUTWidth = 256;
constexpr std::uint32_t kLUTHeight = 16;

class CColorGradingFilter : public CFilter {
public:
    using CFilter::CFilter;
    ~CColorGradingFilter() override;
    // Loads the shaders; the lookup texture is set apart.
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }

    // Holds one reference to the texture (-1 clears), the previous one released.
    void SetLUT(std::int32_t texture);
    std::int32_t GetLUT() const { return lut; }
    // A texture is held and it is exactly 256 x 16.
    bool HasValidLUT() const;
    void ReleaseLUT();

private:
    bool ready = false;
    std::int32_t lut = -1;
};

// spare1's colour texture is the second image; nothing is drawn without it.
class CLerpFilter : public CFilter {
public:
    using CFilter::CFilter;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }
    void SetFactor(float value) { factor = value; }
    float GetFactor() const { return factor; }

private:
    bool ready = false;
    float factor = 0.0f;
};

// A look drawn through cells of a fixed pixel size with a texture of its own.
class CCellLookFilter : public CFilter {
public:
    // cellConstant: c1 = (cell, 1 / cell, 0, 0) for shaders that map inside a cell.
    CCellLookFilter(CRasterizer* rasterizer, const char* pixelShaderPath, const char* texturePath, float cell,
                    bool cellConstant);
    ~CCellLookFilter() override;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }
    std::int32_t GetLookTexture() const { return texture; }

private:
    void ReleaseTexture();

    bool ready = false;
    std::int32_t texture = -1;
    const char* pixelShaderPath;
    const char* texturePath;
    float cell;
    bool cellConstant;
};

// 8-pixel cells drawn as characters of the brightness they cover.
class CAsciiFilter : public CCellLookFilter {
public:
    explicit CAsciiFilter(CRasterizer* rasterizer)
        : CCellLookFilter(rasterizer, "Shaders/Ascii.ps", "Textures/Engine/Ascii.tex", 8.0f, true)
    {
    }
};

// 4-pixel cells, few colours, ordered dithering.
class CRetroFilter : public CCellLookFilter {
public:
    explicit CRetroFilter(CRasterizer* rasterizer)
        : CCellLookFilter(rasterizer, "Shaders/Retro.ps", "Textures/Engine/Retro.tex", 4.0f, false)
    {
    }
};

} // namespace Engine
