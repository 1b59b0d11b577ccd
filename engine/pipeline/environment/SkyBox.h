#pragma once
// The sky: a unit cube seen from inside, drawn around the camera at half its
// far distance with depth off, sampling a cube map by the vertex direction.
// It also holds that cube map's _ENV and _AMBIENT variants, which the
// forward material types and the ambient layer sample with its rotation.

#include "core/math/Matrix44.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>

namespace Engine {

class CIndexBuffer;
class CVertexBuffer;
class CVertexDeclaration;

class CSkyBox : public IEngineManaged {
public:
    static constexpr const char* kVertexShader = "Shaders/SkyBox.vs";
    static constexpr const char* kPixelShader = "Shaders/SkyBox.ps";
    static constexpr std::uint32_t kVertexFormat = 18; // position, direction
    static constexpr std::uint32_t kIndexCount = 36;

    explicit CSkyBox(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}
    ~CSkyBox() override;
    CSkyBox(const CSkyBox&) = delete;
    CSkyBox& operator=(const CSkyBox&) = delete;
    void OnDeviceLost() override {}
    void OnDeviceReset() override {}

    bool Init(const char* cubeMapName);
    bool CreateCube();
    // The plain cube map and its two variants; false at the first that fails.
    bool LoadCubeMaps(const char* name);
    void SetRotation(float degrees);
    void Render();
    void Update(float) {}
    void Release();

    bool IsReady() const { return ready; }
    std::int32_t GetSkyCubeMap() const { return skyCubeMap; }
    std::int32_t GetEnvCubeMap() const { return envCubeMap; }
    std::int32_t GetAmbientCubeMap() const { return ambientCubeMap; }
    const CMatrix44& GetRotation() const { return rotation; }
    CVertexBuffer* GetVertexBuffer() const { return vertices; }
    CIndexBuffer* GetIndexBuffer() const { return indices; }

    // The cube's corners (x, y, z, then the unit direction) and its twelve
    // triangles, clockwise seen from outside so that culling clockwise
    // triangles leaves the inside faces.
    static void BuildCube(float vertices[8 * 6], std::uint16_t indices[kIndexCount]);

private:
    void ReleaseCubeMaps();

    bool ready = false;
    std::int32_t vertexShader = -1;
    std::int32_t pixelShader = -1;
    std::int32_t skyCubeMap = -1;
    std::int32_t envCubeMap = -1;
    std::int32_t ambientCubeMap = -1;
    CMatrix44 rotation;
    CVertexDeclaration* declaration = nullptr;
    CVertexBuffer* vertices = nullptr;
    CIndexBuffer* indices = nullptr;
};

} // namespace Engine
