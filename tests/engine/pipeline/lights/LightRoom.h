/*
 * Supplies geometry, a renderable, a caster node and a camera that work on one shared block list.
 * A block's index in that list ties the parts together: it is the part number in the G-buffer
 * draws queued by AddToFrame and the mesh number in the shadow draws queued by CRoomCasters. The
 * renderable draws one shared cube for each of them, changing just the world matrix and, in the
 * G-buffer, the colour. The camera has to be active before the G-buffer draw, which reads its
 * matrices. The room must outlive the caster node and any queued element, as both refer to it by
 * plain pointer.
 */
#pragma once
// A small room for the light-pass render tests and the benchmark: a floor,
// three walls and three boxes, all unit cubes under a world matrix, drawn
// into the G-buffer with the shipped "Shaders/Deferred.vs/.ps" and the boxes
// drawn again as shadow casters through the light manager's caster queue.

#include "core/math/BoundingBox.h"
#include "core/math/Matrix44.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/VertexFormat.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "engine/resources/ShaderManager.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/DrawableEngineNode.h"

#include <cstdint>
#include <vector>

namespace LightRoom {

// Has to agree with SVertex in content and order: position, normal, one texture coordinate, 8
// floats in all.
constexpr std::uint32_t kFormat = Engine::VF_POSITION | Engine::VF_NORMAL | Engine::VF_TEXCOORD0;
// Bit 2, clear of the two bits the light volumes are counted in: 4 & 3 = 0, while 4 & 124 = 4, so
// a directional light's mask sees it.
constexpr std::uint8_t kSceneStencil = 0x04;

struct SVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// The box is already in world space. The colour is passed as a single four-float shader constant,
// so it has to stay four contiguous floats.
struct SBlock {
    CBoundingBox box;
    float color[4];
    bool caster;
};

// The blocks in world space (y up; the floor's top at y = 0).
inline std::vector<SBlock> MakeBlocks()
{
    // The order is part of the contract, since indices name parts and meshes. The floor and walls
    // take 0 to 3 and cast nothing; the boxes take 4 to 6 and stand on the floor at y = 0.
    return {
        {CBoundingBox(CVector3(-7.0f, -0.2f, -2.0f), CVector3(7.0f, 0.0f, 15.0f)), {0.75f, 0.75f, 0.7f, 1.0f}, false},
        {CBoundingBox(CVector3(-7.0f, 0.0f, 14.0f), CVector3(7.0f, 5.0f, 14.4f)), {0.6f, 0.65f, 0.8f, 1.0f}, false},
        {CBoundingBox(CVector3(-7.4f, 0.0f, -2.0f), CVector3(-7.0f, 5.0f, 14.4f)), {0.8f, 0.6f, 0.6f, 1.0f}, false},
        {CBoundingBox(CVector3(7.0f, 0.0f, -2.0f), CVector3(7.4f, 5.0f, 14.4f)), {0.6f, 0.8f, 0.6f, 1.0f}, false},
        {CBoundingBox(CVector3(-3.2f, 0.0f, 5.0f), CVector3(-1.6f, 1.6f, 6.6f)), {0.9f, 0.5f, 0.2f, 1.0f}, true},
        {CBoundingBox(CVector3(1.0f, 0.0f, 7.5f), CVector3(2.4f, 1.0f, 8.9f)), {0.3f, 0.8f, 0.4f, 1.0f}, true},
        {CBoundingBox(CVector3(-0.5f, 0.0f, 10.0f), CVector3(0.5f, 2.6f, 11.0f)), {0.4f, 0.5f, 0.9f, 1.0f}, true},
    };
}

inline CMatrix44 BlockWorld(const CBoundingBox& box)
{
    const CVector3 c = box.GetCenter();
    const CVector3 s = box.max - box.min;
    // Scale on the diagonal, centre in the last column. The first box spans x -3.2 to -1.6, so the
    // scale is 1.6 and the centre -2.4, and the cube's -0.5 maps to -2.4 - 0.8 = -3.2. The cube's
    // normals run along the axes, so unequal scales change their length but not their direction.
    return CMatrix44(s.x, 0, 0, c.x, 0, s.y, 0, c.y, 0, 0, s.z, c.z, 0, 0, 0, 1);
}

// A unit cube around the origin, 36 vertices, faces clockwise seen from outside.
inline std::vector<SVertex> MakeCube()
{
    std::vector<SVertex> vertices;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            float n[3] = {0, 0, 0};
            n[axis] = side;
            // The two in-plane axes follow in cyclic order (x: y, z; y: z, x; z: x, y), which
            // gives the three axes the same handedness.
            const int a = (axis + 1) % 3;
            const int b = (axis + 2) % 3;
            const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                float p[3];
                p[axis] = side * 0.5f;
                p[a] = c[0] * 0.5f;
                // The factor side mirrors the face on the negative side. Without it that face
                // would wind the other way round and culling would treat it as facing inwards.
                p[b] = c[1] * 0.5f * side;
                // Texture coordinates come from the unmirrored corners, so -1 and 1 become 0 and 1
                // on both sides.
                vertices.push_back({p[0], p[1], p[2], n[0], n[1], n[2], c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f});
            }
        }
    }
    return vertices;
}

// The room as one renderable, a part per block, and the casters' node: it
// queues one caster element per box when a light asks for its casters.
class CRoom : public Engine::IRenderable {
public:
    explicit CRoom(Engine::CRasterizer* rasterizer) : rasterizer(rasterizer), blocks(MakeBlocks()), cube(MakeCube())
    {
        // A handle of -1 means the shader did not load. The constructor does not fail then, so
        // callers ask IsReady before drawing.
        vertexShader = rasterizer->GetVertexShaderManager()->Acquire("Shaders/Deferred.vs", 0);
        pixelShader = rasterizer->GetPixelShaderManager()->Acquire("Shaders/Deferred.ps", 0);
        for (const SBlock& block : blocks)
            bounds.Merge(block.box);
    }
    ~CRoom() override
    {
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
        rasterizer->GetPixelShaderManager()->Release(pixelShader);
    }
    // A copy would hold the same two shader handles and release them a second time.
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    bool IsReady() const { return vertexShader != -1 && pixelShader != -1; }
    std::uint32_t GetBlockCount() const { return static_cast<std::uint32_t>(blocks.size()); }
    const std::vector<SBlock>& GetBlocks() const { return blocks; }
    const std::vector<SVertex>& GetCube() const { return cube; }
    std::int32_t GetVertexShader() const { return vertexShader; }
    std::int32_t GetPixelShader() const { return pixelShader; }

    // The G-buffer draw of a list-1 element per block.
    void BeginRender(std::uint32_t, const CMatrix44&, bool, bool, std::int32_t) override
    {
        // Needs an active camera, as the pointer is used without a check. What is set here holds
        // for the following parts; Render changes just the world matrix and c0.
        Engine::CCamera* camera = Engine::GetActiveCamera();
        rasterizer->SetProjection(camera->GetProjectionMatrix(), 1, camera->GetNearPlane(), camera->GetFarPlane());
        rasterizer->SetViewMatrix(camera->GetViewMatrix());
        rasterizer->SetStencilRef(kSceneStencil);
        rasterizer->SetDepthState(true, true, 3);
        rasterizer->SetCullMode(2);
        rasterizer->SetVertexShader(vertexShader);
        rasterizer->SetPixelShader(pixelShader);
        rasterizer->SetVertexDeclaration(rasterizer->GetVertexDeclaration(kFormat, 0, false));
        // Some specular, middling gloss.
        rasterizer->SetPSConstant(1, 0.3f, 0.4f, 0.0f, 0.0f);
        rasterizer->SetPSConstant(3, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    void Render(std::uint32_t, std::uint32_t part) override
    {
        // Numbers past the last block draw nothing.
        if (part >= blocks.size())
            return;
        rasterizer->SetWorldMatrix(BlockWorld(blocks[part].box));
        rasterizer->SetPSConstants(0, blocks[part].color, 1);
        DrawCube();
    }
    void BeginShadowRender(std::uint32_t, const CMatrix44&, bool) override
    {
        // Sets just the vertex layout; the shaders and bias states of a shadow draw belong to the
        // light manager's caster pass.
        rasterizer->SetVertexDeclaration(rasterizer->GetVertexDeclaration(kFormat, 0, false));
    }
    void RenderShadowPart(std::uint32_t mesh, std::uint32_t) override
    {
        if (mesh >= blocks.size())
            return;
        // Here the mesh number selects the block and the part is ignored, the reverse of Render,
        // because the caster node queues each box as its own mesh with part 0.
        rasterizer->SetWorldMatrix(BlockWorld(blocks[mesh].box));
        DrawCube();
    }
    bool CastsShadows() override { return true; }
    void RenderPart(std::uint32_t, std::uint32_t) override {}
    // Reference counting does nothing: the room's lifetime belongs to whoever created it, and no
    // Release call will delete it.
    void AddRef() override {}
    void Release() override {}
    CBoundingBox GetBoundingBox() override { return bounds; }
    CBoundingBox GetMeshBoundingBox(std::uint32_t) override { return bounds; }
    bool IsActive() override { return true; }
    void GetInstanceTransform(std::uint32_t, const CMatrix44&, CMatrix44&, CMatrix44&, bool) override {}
    CColor GetInstanceColor(bool) override { return CColor(1, 1, 1, 1); }
    void RenderInstanced(std::uint32_t, std::uint32_t, bool, bool, Engine::CInstancingBuffer*) override {}
    // Can stay empty because the room's casters are queued without the instanced flag.
    void RenderInstancedShadow(std::uint32_t, std::uint32_t, Engine::CInstancingBuffer*) override {}

    // The elements of the frame's list 1, one per block.
    void AddToFrame(Engine::CRenderer& renderer)
    {
        for (std::uint32_t i = 0; i < blocks.size(); ++i) {
            Engine::SRenderElem elem;
            elem.SetRenderable(this);
            elem.Properties = Engine::SRenderElemProperties(1, 0, 0, 1, 0, 3);
            elem.PartIndex = i;
            // The world z of the block's centre, 5.8 for the first box, which grows in the
            // direction PlaceCamera faces.
            elem.ViewDepth = blocks[i].box.GetCenter().z;
            renderer.AddRenderElem(1, elem);
        }
    }

private:
    void DrawCube()
    {
        // Hands over the 36 vertices from main memory on each draw, so no vertex buffer has to be
        // managed. The caller has already set the layout and the world matrix.
        rasterizer->DrawUP(Engine::PRIM_TRIANGLE_LIST, cube.data(), static_cast<std::uint32_t>(cube.size()));
    }

    Engine::CRasterizer* rasterizer;
    std::vector<SBlock> blocks;
    std::vector<SVertex> cube;
    CBoundingBox bounds;
    std::int32_t vertexShader = -1;
    std::int32_t pixelShader = -1;
};

// The boxes as a drawable that lights link as their caster.
class CRoomCasters : public Engine::CDrawableEngineNode {
public:
    CRoomCasters(Engine::CRasterizer* rasterizer, CRoom* room) : CDrawableEngineNode(rasterizer, 0), room(room) {}

    void UpdateWorldTransform() override
    {
        // The base runs first so that the bounds it computes are replaced, not the other way
        // round. The blocks are in world space, so the node's own transform is not applied to
        // them; the three boxes merge to x -3.2..2.4, y 0..2.6, z 5..11.
        CDrawableEngineNode::UpdateWorldTransform();
        CBoundingBox box;
        for (const SBlock& block : room->GetBlocks())
            if (block.caster)
                box.Merge(block.box);
        boundingBox = box;
        visibilityBox = box;
        boundingSphere = box.GetBoundingSphere();
    }
    bool CastsShadows() override { return true; }
    void SubmitShadowCaster() override
    {
        Engine::CLightManager* lights = rasterizer ? rasterizer->GetLightManager() : nullptr;
        if (!lights)
            return;
        // Walks the full list and filters, so that i stays the index RenderShadowPart expects:
        // meshes 4, 5 and 6. Numbering just the casters would draw the floor and walls instead.
        for (std::uint32_t i = 0; i < room->GetBlockCount(); ++i)
            if (room->GetBlocks()[i].caster)
                lights->AddShadowCasterElem(Engine::SLightRenderElem(room, 1, i, 0, 0, 0.0f));
    }

private:
    // Not owned; the room has to outlive this node.
    CRoom* room;
};

// Looks from above the room's front edge down towards its middle.
inline void PlaceCamera(Engine::CCamera& camera, float fieldOfView = 0.9f)
{
    camera.SetFieldOfView(fieldOfView);
    camera.SetNearPlane(0.5f);
    camera.SetFarPlane(40.0f);
    // Above the 5-unit walls and outside the open front. The view falls 8 units over 10 forward,
    // about 39 degrees down, and the farthest corner of the room is some 21 units away, well
    // within the far plane.
    const CVector3 eye(0.0f, 8.0f, -3.0f);
    camera.SetPosition(eye);
    CQuaternion rotation;
    rotation.SetLookAtUp(eye, CVector3(0.0f, 0.0f, 7.0f), CVector3(0.0f, 1.0f, 0.0f));
    camera.SetRotation(rotation);
    camera.Update(1.0f / 30.0f);
    camera.Update(1.0f / 30.0f);
    camera.Apply();
}

} // namespace LightRoom
