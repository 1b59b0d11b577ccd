#pragma once
// The thirteen material types, indexed as elements name them, and the
// bracket around every draw of a group: BeginMaterial sets the render states
// the element flags ask for, saving each from the rasterizer's cache just
// before it changes, and binds the type; EndMaterial unbinds it and puts back
// exactly the states it changed. At most one material is begun at a time.

#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

class CMaterialType;

enum EMaterialTypeIndex : std::uint32_t {
    MATERIAL_TYPE_DEFERRED = 0,
    MATERIAL_TYPE_DEFERRED_ADD = 1,
    MATERIAL_TYPE_FORWARD = 2,
    MATERIAL_TYPE_VCOLOR = 3,
    MATERIAL_TYPE_VCOLOR_TEXTURE = 4,
    MATERIAL_TYPE_FORWARD_SOLID = 5,
    MATERIAL_TYPE_VCOLOR_TEXTURE_ALPHA = 6,
    MATERIAL_TYPE_VCOLOR_TEXTURE_ALPHA_AS_COLOR = 7,
    MATERIAL_TYPE_ZFILL = 8,
    MATERIAL_TYPE_SILHOUETTE = 9,
    MATERIAL_TYPE_SOLID_WATER = 10,
    MATERIAL_TYPE_FORWARD_SOLID_WATER = 11,
    MATERIAL_TYPE_FORWARD_ADD = 12,
};

class CMaterialTypesManager : public IEngineManaged {
public:
    static constexpr std::uint32_t kTypeCount = 13;
    static constexpr std::uint32_t kNoType = 2147483647;
    // The shader sources of each type, in index order.
    static const char* const kVertexShaders[kTypeCount];
    static const char* const kPixelShaders[kTypeCount];

    explicit CMaterialTypesManager(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}
    ~CMaterialTypesManager() override;
    CMaterialTypesManager(const CMaterialTypesManager&) = delete;
    CMaterialTypesManager& operator=(const CMaterialTypesManager&) = delete;

    // Releases the types, then creates the thirteen in index order, stopping
    // at the first whose sources are missing.
    bool Init();
    void ReleaseTypes();
    bool IsReady() const { return ready; }

    // Gives the type's first free pixel constant. An index without a type
    // begins nothing (and gives 0).
    std::int32_t BeginMaterial(std::uint32_t index, std::uint32_t flags, std::uint32_t textureMask,
                               std::uint32_t sourceBlend, std::uint32_t destBlend, std::uint32_t depthFunction,
                               bool velocityOutput);
    void EndMaterial();

    CMaterialType* GetType(std::uint32_t index) const { return index < kTypeCount ? types[index] : nullptr; }
    std::uint32_t GetCurrentIndex() const { return currentIndex; }
    std::uint32_t GetCurrentFlags() const { return currentFlags; }

private:
    bool ready = false;
    std::uint32_t currentIndex = kNoType;
    std::uint32_t currentFlags = 0;
    std::uint32_t currentDepthFunction = 3;
    CMaterialType* types[kTypeCount] = {};
    bool savedDepthTest = true;
    bool savedDepthWrite = true;
    std::uint32_t savedDepthFunction = 3;
    std::uint32_t savedCullMode = 2;
    std::uint32_t savedSourceBlend = 1;
    std::uint32_t savedDestBlend = 0;
    bool savedAlphaTest = false;
    std::uint8_t savedAlphaRef = 0;
};

} // namespace Engine
