#pragma once
// The material types of the system. Each Create registers the variant
// tables of its two source files and gives null (the object deleted) when a
// source is missing; Bind picks the variants from the flags, the texture
// mask and the velocity output, then binds the type's fixed textures and
// constants.

#include "core/math/Matrix44.h"
#include "engine/pipeline/lights/PassStates.h"
#include "engine/pipeline/renderer/MaterialType.h"

namespace Engine {

class CTexture;

// The sky matrix (the inverse sky rotation times the camera's world matrix)
// of the view and sky rotation it was last asked for: the two inverses run
// only when either changes.
class CSkyMatrixCache {
public:
    const CMatrix44& Get(const CMatrix44& view, const CMatrix44& skyRotation);

private:
    CMatrix44 view;
    CMatrix44 skyRotation;
    CMatrix44 sky;
    bool valid = false;
};

// A render target the types read by name, with the screen matrix of its
// size. The name is looked up again when the handle no longer holds the
// texture found (released, or its slot given to another texture) and, while
// no texture has the name, once per frame; in between, binds cost a check.
class CNamedTarget {
public:
    explicit CNamedTarget(const char* name) : name(name) {}
    // The target's handle; -1 while it does not exist.
    std::int32_t Resolve(CRasterizer& rasterizer);
    // MakeScreenToTextureMatrix for the target's size as of the last
    // Resolve, or the back buffer's while the target does not exist.
    const CMatrix44& GetScreenMatrix(CRasterizer& rasterizer);

private:
    const char* name;
    std::int32_t handle = -1;
    const CTexture* texture = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool looked = false;
    std::uint32_t lookedFrame = 0;
    std::uint32_t matrixWidth = 0;
    std::uint32_t matrixHeight = 0;
    CMatrix44 screen;
};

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

private:
    CNamedTarget normals{"NORMAL_RT"};
    CNamedTarget materialProps{"MATERIAL_PROPS_RT"};
    CSkyMatrixCache sky;
};

// Lit blended surfaces, also rays and particles.
class CMaterialTypeForward : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeForward* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
    std::int32_t GetFirstTextureStage() const override { return 3; }
    std::int32_t GetFirstPixelConstant() const override { return 6; }

private:
    CNamedTarget depth{"DEPTH_RT"};
    CSkyMatrixCache sky;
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

private:
    CSkyMatrixCache sky;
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

private:
    CSkyMatrixCache sky;
};

// The additive second pass on the forward path.
class CMaterialTypeForwardAdd : public CMaterialType {
public:
    using CMaterialType::CMaterialType;
    static CMaterialTypeForwardAdd* Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath);
    void Bind(std::uint32_t flags, std::uint32_t textureMask, bool velocityOutput) override;
    std::int32_t GetFirstTextureStage() const override { return 4; }
    std::int32_t GetFirstPixelConstant() const override { return 7; }

private:
    CNamedTarget normals{"NORMAL_RT"};
    CSkyMatrixCache sky;
};

} // namespace Engine
