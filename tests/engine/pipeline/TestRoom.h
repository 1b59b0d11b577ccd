#pragma once
// A room for the deferred and forward render tests, ray-cast per pixel by a
// pixel shader over the full-screen quad with far-plane view rays
// ("Shaders/DeferredCompose.vs"): a floor, a back wall, two boxes and open
// sky at the top.

#include "engine/device/Rasterizer.h"
#include "engine/resources/ShaderManager.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"

#include <cstdint>

namespace PipelineTest {

// The stencil bits a model marks when it begins drawing.
constexpr std::uint8_t kSceneStencil = 0x04;

// The room in view space (x right, y up, z ahead), one ray per pixel
// through the far-plane view ray; what no surface meets stays unmarked.
// With _QUARTER only the bottom-right quarter of the screen is drawn, as a
// flat wall; _FORWARD writes the colour lit by the ambient colour in c1
// instead of the G-buffer; _SILHOUETTE draws the orange box only, in the
// colour of c1; _VELOCITY writes the screen velocity from c2-c9 instead of
// none. c0.x is the far distance.
inline const char* const kRoomPixelShader = R"(
in vec2 v_uv;
in vec2 v_viewRay;

void Hit(float s, vec3 n, vec3 c, inout float best, inout vec3 normal, inout vec3 albedo)
{
    if (s > 0.0 && s < best) {
        best = s;
        normal = n;
        albedo = c;
    }
}

void Box(vec3 d, vec3 lo, vec3 hi, vec3 c, inout float best, inout vec3 normal, inout vec3 albedo)
{
    vec3 a = lo / d;
    vec3 b = hi / d;
    vec3 t0 = min(a, b);
    vec3 t1 = max(a, b);
    float enter = max(max(t0.x, t0.y), t0.z);
    float leave = min(min(t1.x, t1.y), t1.z);
    if (enter > 0.0 && enter < leave) {
        vec3 n = enter == t0.x ? vec3(-sign(d.x), 0.0, 0.0)
               : enter == t0.y ? vec3(0.0, -sign(d.y), 0.0) : vec3(0.0, 0.0, -sign(d.z));
        Hit(enter, n, c, best, normal, albedo);
    }
}

void main()
{
    float farDistance = pc[0].x;
    vec3 d = vec3(v_viewRay, farDistance);
    float best = 1.0;
    vec3 normal = vec3(0.0, 0.0, -1.0);
    vec3 albedo = vec3(0.0);
#if defined(_SILHOUETTE)
    Box(d, vec3(-2.5, -1.5, 7.0), vec3(-0.5, 0.3, 9.0), vec3(0.9, 0.5, 0.2), best, normal, albedo);
#elif defined(_QUARTER)
    if (v_uv.x < 0.5 || v_uv.y < 0.5)
        discard;
    Hit(12.0 / farDistance, vec3(0.0, 0.0, -1.0), vec3(0.6, 0.6, 0.8), best, normal, albedo);
#else
    if (d.y < 0.0)
        Hit(-1.5 / d.y, vec3(0.0, 1.0, 0.0), vec3(0.7, 0.7, 0.65), best, normal, albedo);
    float wall = 12.0 / farDistance;
    if (d.y * wall < 2.5)
        Hit(wall, vec3(0.0, 0.0, -1.0), vec3(0.55, 0.6, 0.8), best, normal, albedo);
    Box(d, vec3(-2.5, -1.5, 7.0), vec3(-0.5, 0.3, 9.0), vec3(0.9, 0.5, 0.2), best, normal, albedo);
    Box(d, vec3(1.0, -1.5, 10.6), vec3(2.6, -0.3, 11.9), vec3(0.3, 0.8, 0.4), best, normal, albedo);
#endif
    if (best >= 1.0)
        discard;
#if defined(_SILHOUETTE)
    o_COLOR0 = pc[1];
#elif defined(_FORWARD)
    float light = 0.55 + 0.45 * max(dot(normal, normalize(vec3(0.3, 0.8, -0.5))), 0.0);
    o_COLOR0 = vec4(albedo * pc[1].rgb * light, 1.0);
    o_COLOR1 = vec4(best, 0.0, 0.0, 0.0);
#else
    GBUFFER_ALBEDO = vec4(albedo, 1.0);
#if defined(_VELOCITY)
    // c2-c5 the projection, c6-c9 last frame's view-projection after this
    // frame's inverse view: the room's motion as if it stood still in the world.
    vec4 p = vec4(d * best, 1.0);
    GBUFFER_MATERIAL = vec4(0.0, 0.0, EncodeVelocity(FJT_ROWS(pc, 2, p), FJT_ROWS(pc, 6, p)));
#else
    GBUFFER_MATERIAL = vec4(0.0, 0.0, 0.5, 0.5);
#endif
    GBUFFER_NORMAL = vec4(EncodeNormal(normal), 0.0, 0.0);
    GBUFFER_DEPTH = vec4(best, 0.0, 0.0, 0.0);
#endif
}
)";

// The room as an element of the render lists: a pixel shader of the room
// over the whole target, c1 its colour, marking the scene's stencil bits as
// a model does (but not as a silhouette). With velocity it hands the
// _VELOCITY variant the projection (c2-c5) and the last frame's
// view-projection from this view (c6-c9).
class CRoomRenderable : public RenderListTest::CFakeRenderable {
public:
    explicit CRoomRenderable(Engine::CRasterizer* rasterizer, const char* pixelShader = "Shaders/TestRoom.ps",
                             const CColor& color = CColor(1.0f, 1.0f, 1.0f, 1.0f), bool velocity = false)
        : CFakeRenderable("room", nullptr), rasterizer(rasterizer), color(color), velocity(velocity)
    {
        vertexShader = rasterizer->GetVertexShaderManager()->Acquire("Shaders/DeferredCompose.vs", 0);
        this->pixelShader = rasterizer->GetPixelShaderManager()->Acquire(pixelShader, 0);
    }
    ~CRoomRenderable() override
    {
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
        rasterizer->GetPixelShaderManager()->Release(pixelShader);
    }
    bool IsReady() const { return vertexShader != -1 && pixelShader != -1; }

    void BeginRender(std::uint32_t, const CMatrix44&, bool, bool silhouette, std::int32_t) override
    {
        if (!silhouette)
            rasterizer->SetStencilRef(kSceneStencil);
    }
    void Render(std::uint32_t, std::uint32_t) override
    {
        Engine::CCamera* camera = Engine::GetActiveCamera();
        rasterizer->SetVertexShader(vertexShader);
        rasterizer->SetPixelShader(pixelShader);
        rasterizer->SetPSConstant(0, camera->GetFarPlane(), 0.0f, 0.0f, 0.0f);
        rasterizer->SetPSConstant(1, color.r, color.g, color.b, color.a);
        if (velocity) {
            CMatrix44 inverseView;
            if (!camera->GetViewMatrix().Inverse(inverseView))
                inverseView = CMatrix44();
            rasterizer->SetPSConstantMatrix(2, camera->GetProjectionMatrix());
            rasterizer->SetPSConstantMatrix(6, camera->GetPreviousProjectionMatrix() *
                                                   camera->GetPreviousViewMatrix() * inverseView);
        }
        rasterizer->DrawFullScreenQuad(camera->GetFieldOfView(), camera->ComputeAspectRatio(), camera->GetFarPlane());
    }

private:
    Engine::CRasterizer* rasterizer;
    CColor color;
    bool velocity;
    std::int32_t vertexShader = -1;
    std::int32_t pixelShader = -1;
};

} // namespace PipelineTest
