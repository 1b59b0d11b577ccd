/*
 * Draws a cube map as the background around the active camera and owns the shaders, buffers and
 * textures this needs. Init acquires them one after another and sets the ready flag only when
 * every step succeeded; Render does nothing until then. SetRotation stores a matrix, which Render
 * copies, scales and moves to the camera, so turning the sky touches no buffer. Shaders and cube
 * maps are handles with -1 for none, buffers are pointers with null for none, and releasing resets
 * both kinds, so Release may run any number of times.
 */
#include "engine/pipeline/environment/SkyBox.h"

#include "core/files/FileSystem.h"
#include "core/math/Quaternion.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"

#include <cmath>
#include <numbers>

namespace Engine {

namespace {

// Takes the pointer by reference so that the caller's own member becomes null, which turns a
// second call into a no-op.
template <class T> void ReleaseObject(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

CSkyBox::~CSkyBox()
{
    Release();
}

// Runs from the destructor and at the start of Init, so it has to cope with a partly built object:
// handles and pointers are tested first and reset afterwards.
void CSkyBox::Release()
{
    ready = false;
    if (rasterizer) {
        if (vertexShader != -1)
            rasterizer->GetVertexShaderManager()->Release(vertexShader);
        if (pixelShader != -1)
            rasterizer->GetPixelShaderManager()->Release(pixelShader);
    }
    vertexShader = pixelShader = -1;
    ReleaseCubeMaps();
    ReleaseObject(vertices);
    ReleaseObject(indices);
    declaration = nullptr; // the rasterizer's cache owns it
}

void CSkyBox::ReleaseCubeMaps()
{
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    // The loop goes over the addresses of the members, so that writing -1 through the pointer
    // resets the members themselves.
    for (std::int32_t* handle : {&skyCubeMap, &envCubeMap, &ambientCubeMap}) {
        if (*handle != -1 && textures)
            textures->Release(*handle);
        *handle = -1;
    }
}

bool CSkyBox::Init(const char* cubeMapName)
{
    // A repeated Init drops the old set before it loads the new one. If a later step fails, what
    // was acquired up to then stays held until the next Release or the destructor.
    Release();
    if (!rasterizer)
        return false;
    declaration = rasterizer->GetVertexDeclaration(kVertexFormat, 0, false);
    // From here each step runs only if the ones before it succeeded. The handles are stored before
    // they are compared with -1, so Release can find them even when a later step fails.
    bool ok = declaration != nullptr;
    ok = ok && (vertexShader = rasterizer->GetVertexShaderManager()->Acquire(kVertexShader, 0)) != -1;
    ok = ok && (pixelShader = rasterizer->GetPixelShaderManager()->Acquire(kPixelShader, 0)) != -1;
    ok = ok && CreateCube();
    ok = ok && LoadCubeMaps(cubeMapName);
    ready = ok;
    return ok;
}

void CSkyBox::BuildCube(float out[8 * 6], std::uint16_t index[kIndexCount])
{
    // Corner i has x = bit 0, y = bit 1, z = bit 2 (set: +1).
    const float inverseLength = static_cast<float>(1.0 / std::sqrt(3.0));
    // The bits of i pick the signs: i = 5 is binary 101, which gives x = +1, y = -1, z = +1.
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f, z = (i & 4) ? 1.0f : -1.0f;
        float* v = out + i * 6;
        v[0] = x;
        v[1] = y;
        v[2] = z;
        // A corner lies sqrt(3) from the centre, so each component of the unit direction is about
        // +0.577 or -0.577.
        v[3] = x * inverseLength;
        v[4] = y * inverseLength;
        v[5] = z * inverseLength;
    }
    // Each face as a quad a, b, c, d counter-clockwise seen from inside
    // (left-handed, as the engine's matrices are), split into two triangles.
    static const std::uint16_t kFaces[6][4] = {
        {1, 3, 7, 5}, // +x
        {0, 4, 6, 2}, // -x
        {2, 6, 7, 3}, // +y
        {0, 1, 5, 4}, // -y
        {4, 5, 7, 6}, // +z
        {0, 2, 3, 1}, // -z
    };
    // Six faces of six indices fill the array exactly, 36 in all. The first face 1, 3, 7, 5
    // becomes the triangles 1, 3, 7 and 1, 7, 5, which share the diagonal from 1 to 7.
    int n = 0;
    for (const auto& face : kFaces) {
        for (std::uint16_t corner : {face[0], face[1], face[2], face[0], face[2], face[3]})
            index[n++] = corner;
    }
}

bool CSkyBox::CreateCube()
{
    ReleaseObject(vertices);
    ReleaseObject(indices);
    if (!rasterizer)
        return false;
    auto* vertexData = static_cast<float*>(FileAlloc(8 * 6 * sizeof(float), 20));
    auto* indexData = static_cast<std::uint16_t*>(FileAlloc(kIndexCount * sizeof(std::uint16_t), 21));
    // No buffer has taken the arrays over yet, so if one allocation fails the other must be freed
    // here.
    if (!vertexData || !indexData) {
        FileFree(vertexData);
        FileFree(indexData);
        return false;
    }
    BuildCube(vertexData, indexData);
    // The buffers own the arrays from here, also when they fail.
    vertices = rasterizer->CreateVertexBuffer(kVertexFormat, vertexData, 8);
    indices = rasterizer->CreateIndexBuffer(INDEX_TYPE_16, PRIM_TRIANGLE_LIST, indexData, kIndexCount);
    // If only one of the two was created it stays in its member, and Release or the next
    // CreateCube frees it.
    return vertices && indices;
}

bool CSkyBox::LoadCubeMaps(const char* name)
{
    // The old maps go first, so a failed load does not fall back to them. Maps loaded before the
    // failure keep their handles until the next ReleaseCubeMaps.
    ReleaseCubeMaps();
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    if (!textures || !name)
        return false;
    if ((skyCubeMap = textures->LoadCubeMap(name)) == -1)
        return false;
    if ((envCubeMap = textures->LoadCubeMapEnv(name)) == -1)
        return false;
    return (ambientCubeMap = textures->LoadCubeMapAmbient(name)) != -1;
}

void CSkyBox::SetRotation(float degrees)
{
    CQuaternion turn;
    // Converts degrees to radians, so 90 becomes pi / 2. Only the first Euler angle is used; the
    // other two stay 0.
    turn.SetEuler(static_cast<float>(std::numbers::pi) * degrees / 180.0f, 0.0f, 0.0f);
    turn.ToMatrix(rotation);
}

void CSkyBox::Render()
{
    CCamera* camera = GetActiveCamera();
    if (!ready || !rasterizer || !camera)
        return;
    // The corners are at +1 and -1, so the faces end up at 0.5 of the far distance and the corners
    // at about 0.87 of it (sqrt(3) / 2). The whole cube therefore stays in front of the far plane
    // at any rotation.
    const float scale = 0.5f * camera->GetFarPlane();
    // A copy, because the scale and the position must not get into the stored rotation that
    // GetRotation hands out.
    CMatrix44 world = rotation;
    world.ScaleAxes(CVector3(scale, scale, scale));
    const CVector3 position = camera->GetWorldPosition();
    // Elements 3, 7 and 11 hold the translation. With the camera kept at the centre, moving it
    // never brings a face nearer.
    world.m[3] = position.x;
    world.m[7] = position.y;
    world.m[11] = position.z;

    // These states are changed for this draw alone and put back after it.
    const bool savedTest = rasterizer->GetDepthTest();
    const bool savedWrite = rasterizer->GetDepthWrite();
    const std::uint32_t savedFunction = rasterizer->GetDepthFunction();
    const std::uint32_t savedCull = rasterizer->GetCullMode();
    // With neither test nor write, the sky covers what is already in the target and leaves the
    // depth buffer as it was, so its place in the drawing order matters.
    rasterizer->SetDepthState(false, false, 7);
    rasterizer->SetCullMode(1);
    rasterizer->SetWorldMatrix(world);
    rasterizer->SetSecondWorldMatrix(world);
    rasterizer->SetTexture(0, skyCubeMap);
    rasterizer->SetVertexShader(vertexShader);
    rasterizer->SetPixelShader(pixelShader);
    // The zeros apply when there is no environment manager, so the shader never sees a constant
    // left by an earlier draw.
    CColor fog(0, 0, 0, 0);
    if (CEnvironmentManager* environment = rasterizer->GetEnvironmentManager())
        fog = environment->GetBackgroundFogColor(camera);
    rasterizer->SetPSConstant(0, fog.r, fog.g, fog.b, fog.a);
    rasterizer->SetVertexDeclaration(declaration);
    rasterizer->SetStreamSources(vertices, nullptr, nullptr);
    rasterizer->SetIndexBuffer(indices);
    rasterizer->DrawIndexed(0, kIndexCount);
    rasterizer->SetCullMode(savedCull);
    rasterizer->SetDepthState(savedTest, savedWrite, savedFunction);
}

} // namespace Engine
