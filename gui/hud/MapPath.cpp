/*
 * Draws the trail by working out its stamps anew for each frame and queueing them as sprites. The
 * definition loads the picture and holds one reference to it; the control takes another in
 * InitFromDef, so either may be destroyed first. Changes of end points, texture or properties
 * finish in UpdateSize, which refits the control. Render asks ComputeStamps for the shadow and
 * then for the picture, and the two passes match because they draw the same random numbers in the
 * same order.
 */
#include "gui/hud/MapPath.h"

#include "core/math/Random.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GUI {

namespace {

constexpr std::uint32_t kPathTextureFlags = 4;

Engine::CTextureManager* Textures()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetTextureManager() : nullptr;
}

// NaN counts as too small.
float AtLeast(float value, float minimum) { return value >= minimum ? value : minimum; }

} // namespace

CMapPathDef::~CMapPathDef() { ReleaseTexture(); }

void CMapPathDef::ReleaseTexture()
{
    if (texture != -1)
        if (Engine::CTextureManager* textures = Textures())
            textures->Release(texture);
    // Back to -1, so that a second call, such as the destructor's after Clear, releases nothing.
    texture = -1;
    dotSize = kDefaultDotSize;
}

void CMapPathDef::Clear()
{
    ReleaseTexture();
    CControlDef::Clear();
}

void CMapPathDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    ReleaseTexture();
    if (block.HasParam("BITMAP"))
        if (Engine::CTextureManager* textures = Textures()) {
            texture = textures->Load(block.GetString("BITMAP", ""), kPathTextureFlags);
            if (texture != -1) {
                const auto [width, height] = textures->GetTextureSize(texture);
                // The longer side counts: a picture of 32 by 24 gives a dot size of 32.
                dotSize = static_cast<float>(std::max(width, height));
            }
        }
    stepDistance = AtLeast(block.GetFloat("STEP_DIST", 32.0f), kMinStepDistance);
    shadow = block.GetBool("SHADOW", true);
}

CMapPath::~CMapPath() { ReleaseTexture(); }

void CMapPath::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    const auto* pathDef = dynamic_cast<const CMapPathDef*>(definition);
    if (!pathDef)
        return;
    // Has to come before the dot size is copied, since SetTexture puts dotSize back to its
    // default.
    SetTexture(pathDef->GetTexture());
    stepDistance = AtLeast(pathDef->GetStepDistance(), CMapPathDef::kMinStepDistance);
    dotSize = pathDef->GetDotSize();
    shadow = pathDef->HasShadow();
}

void CMapPath::ReadProperties(const DefinitionBlock::CDefNodeRef& block)
{
    CControl::ReadProperties(block);
    UpdateSize();
}

void CMapPath::SetEndpoints(const CVector2& start, const CVector2& end, float margin)
{
    startPoint = start;
    endPoint = end;
    endMargin = margin;
    UpdateSize();
}

void CMapPath::SetTexture(std::int32_t handle)
{
    ReleaseTexture();
    // The handle is kept only when AddRef reports a positive count, so that ReleaseTexture gives
    // back no reference that was not taken.
    if (handle != -1)
        if (Engine::CTextureManager* textures = Textures(); textures && textures->AddRef(handle) > 0)
            texture = handle;
    UpdateSize();
}

void CMapPath::ReleaseTexture()
{
    if (texture != -1) {
        if (Engine::CTextureManager* textures = Textures())
            textures->Release(texture);
        texture = -1;
    }
    dotSize = CMapPathDef::kDefaultDotSize;
}

void CMapPath::UpdateSize()
{
    // Half a stamp sticks out at either end, hence one dot size more per axis: points (10, 20) and
    // (110, 60) with dots of 16 give 116 by 56.
    const CVector2 extent(std::fabs(endPoint.x - startPoint.x) + dotSize,
                          std::fabs(endPoint.y - startPoint.y) + dotSize);
    // An axis without its auto-size flag keeps the size it is heading for.
    CVector2 result = target.size;
    if (GetFlags() & CONTROL_AUTO_SIZE_X)
        result.x = extent.x;
    if (GetFlags() & CONTROL_AUTO_SIZE_Y)
        result.y = extent.y;
    SetContentSize(result);
}

std::vector<SMapPathStamp> CMapPath::ComputeStamps(bool shadowPass)
{
    std::vector<SMapPathStamp> stamps;
    const float degrees = GetAbsoluteRotation();
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const CVector2 origin = GetAbsolutePosition();
    const CVector2 scaling = GetAbsoluteScale();
    const CColor colour = GetAbsoluteColor();
    // The control's own axes in screen units, turned and scaled. At 90 degrees and scale 1, axisX
    // is (0, 1), so a trail along local x runs along screen y.
    const CVector2 axisX = CVector2(std::cos(radians), std::sin(radians)) * scaling.x;
    const CVector2 axisY = CVector2(-std::sin(radians), std::cos(radians)) * scaling.y;

    const CVector2 d = endPoint - startPoint;
    const float length = d.Length();
    // Written so that NaN and infinite end points draw nothing either.
    if (!(length > 0.0f) || !std::isfinite(length))
        return stamps;
    const CVector2 u = d * (1.0f / length);
    const CVector2 a = startPoint + u * endMargin;
    const CVector2 b = endPoint - u * endMargin;
    const CVector2 s = b - a;
    // Rounds to the nearest whole number of steps, then stretches the step to fit. A length of 200
    // with margins of 20 leaves 160; at a distance of 24 that is 6.67, so 7 stamps stand about
    // 22.9 apart.
    const double steps = std::floor(static_cast<double>(s.Length()) / AtLeast(stepDistance, 1.0f) + 0.5);
    const std::uint32_t n =
        steps >= 1.0 ? static_cast<std::uint32_t>(std::min(steps, static_cast<double>(kMaxStamps))) : 1u;
    // n is at least 1, so there is no division by zero, and the cap was applied before the cast
    // because an oversized double does not convert to an integer.
    const CVector2 step = s * (1.0f / static_cast<float>(n));

    CRandom generator(0);
    const float jitter = 0.1f * dotSize;
    stamps.reserve(n);
    // Starts half a step in, which leaves equal gaps at both ends.
    CVector2 p = a + step * 0.5f;
    for (std::uint32_t i = 0; i < n; ++i, p += step) {
        // Each stamp takes five numbers in a fixed order. A draw made in only one pass would shift
        // all later ones and part the shadows from their stamps.
        const float j1 = RandomRange(generator, -jitter, jitter);
        const float j2 = RandomRange(generator, -jitter, jitter);
        const CVector2 local = p + CVector2(j2, j1);
        SMapPathStamp stamp;
        stamp.centre = origin + axisX * local.x + axisY * local.y;
        if (shadowPass)
            stamp.centre += axisY * kShadowDrop;
        const float f = RandomRange(generator, 0.5f, 1.1f);
        // Stamps are flatter than wide: with dots of 16 and scale 1 they measure 16 by 11.2, times
        // a factor between 0.5 and 1.1.
        stamp.size = CVector2(dotSize * scaling.x, dotSize * scaling.y * 0.7f) * f;
        stamp.textureRotation = RandomRange(generator, -180.0f, 180.0f);
        const float g = RandomRange(generator, 0.9f, 1.0f);
        stamp.colour = shadowPass ? CColor(0.0f, 0.0f, 0.0f, colour.a * g)
                                  : CColor(colour.r * g, colour.g * g, colour.b * g, colour.a * g);
        stamps.push_back(stamp);
    }
    return stamps;
}

void CMapPath::Render()
{
    if (IsDrawn()) {
        Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        if (Engine::CPrimitives2D* primitives = rasterizer ? rasterizer->GetPrimitives2D() : nullptr) {
            const float rotation = GetAbsoluteRotation();
            // The shadow is queued first, so that the picture's stamps come after it.
            for (const bool shadowPass : {true, false}) {
                if (shadowPass && !shadow)
                    continue;
                for (const SMapPathStamp& stamp : ComputeStamps(shadowPass))
                    primitives->AddSprite(stamp.centre, stamp.size, rotation, texture, CVector2(0.0f, 0.0f),
                                          CVector2(1.0f, 1.0f), stamp.textureRotation, stamp.colour, 0, 4, 5);
            }
        }
    }
    CControl::Render();
}

} // namespace GUI
