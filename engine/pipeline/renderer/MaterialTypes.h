#pragma once
// The material types of the system. Each Create registers the variant
// tables of its two source files and gives null (the object deleted) when a
// source is missing; Bind picks the variants from the flags, the texture
// mask and the velocity output, then binds the type's fixed textures and
// constants.

#include "engine/pipeline/renderer/MaterialType.h"
#include "engine/pipeline/lights/PassStates.h"

namespace Engine {

struct SMaterialVariantTables {
    std::vector<std::uint32_t> vertex;
    std::vector<std::uint32_t> pixel;
};
// The permutation masks of type index's two sources, in variant-index
// order; false for an index without a type.
bool GetMaterialTypeVariants(std::uint32_t index, SMaterialVariantTables& tables);

// Opaque geometry into the G-buffer.
class CMaterialTypeDeferred : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeDeferred* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
    std::int32_t GetFirstTextureStage() const override { return 1; }
};

// The additive pass after deferred lighting: reflection, rim, emissive, highlight.
class CMaterialTypeDeferredAdd : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeDeferredAdd* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
    std::int32_t GetFirstTextureStage() const override { return 6; }
    std::int32_t GetFirstPixelConstant() const override { return 6; }
};

// Lit blended surfaces, also rays and particles.
class CMaterialTypeForward : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeForward* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
    std::int32_t GetFirstTextureStage() const override { return 3; }
    std::int32_t GetFirstPixelConstant() const override { return 6; }
};

// One shader per stage and nothing else: vertex-coloured and 2D primitives.
class CMaterialTypeDefault : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeDefault* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
};

// Opaque geometry on the forward path, lit by the sun and the custom light.
class CMaterialTypeForwardSolid : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeForwardSolid* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
    std::int32_t GetFirstTextureStage() const override { return 3; }
    std::int32_t GetFirstPixelConstant() const override { return 12; }
};

// The depth-only pre-pass: colour writes are masked on all four targets
// between Bind and Unbind.
class CMaterialTypeZFill : public CMaterialType {
public:
    explicit CMaterialTypeZFill(CRasterizer* rasterizer);
    static CMaterialTypeZFill* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
    void Unbind() override;
    std::int32_t GetFirstTextureStage() const override { return 1; }

private:
    CColorWriteState colorWrite;
};

class CMaterialTypeSilhouette : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeSilhouette* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
};

// Water into the G-buffer.
class CMaterialTypeSolidWater : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeSolidWater* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
    std::int32_t GetFirstTextureStage() const override { return 1; }
    std::int32_t GetFirstPixelConstant() const override { return 1; }
};

// Water on the forward path: ForwardSolid's values one pixel register up.
class CMaterialTypeForwardSolidWater : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeForwardSolidWater* Create(CRasterizer* rasterizer, const char* vertexPath,
                                                  const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
    std::int32_t GetFirstTextureStage() const override { return 3; }
    std::int32_t GetFirstPixelConstant() const override { return 13; }
};

// The additive second pass on the forward path.
class CMaterialTypeForwardAdd : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeForwardAdd* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
    std::int32_t GetFirstTextureStage() const override { return 4; }
    std::int32_t GetFirstPixelConstant() const override { return 7; }
};

} // namespace Engine
