#pragma once
// A hand-drawn dotted trail between two points of the run map: stamps of one
// picture evenly spaced between the end points (less a margin at each end),
// each jittered, resized, turned and dimmed by a generator seeded alike for
// every pass and frame, optionally over a black copy 8 units lower.

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <vector>

namespace GUI {

class CMapPathDef : public CControlDef {
public:
    static constexpr float kDefaultDotSize = 16.0f;
    // At least this: a step of 0 gives no stamp count.
    static constexpr float kMinStepDistance = 1.0f;

    using CControlDef::CControlDef;
    ~CMapPathDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_MAP_PATH; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    // -1 without "BITMAP" or when it did not load.
    std::int32_t GetTexture() const { return texture; }
    float GetStepDistance() const { return stepDistance; }
    float GetDotSize() const { return dotSize; }
    bool HasShadow() const { return shadow; }

private:
    void ReleaseTexture();

    std::int32_t texture = -1;
    float stepDistance = 32.0f;
    float dotSize = kDefaultDotSize;
    bool shadow = true;
};

// One queued stamp, in screen units.
struct SMapPathStamp {
    CVector2 centre;
    CVector2 size;
    float textureRotation = 0.0f;
    CColor colour;
};

class CMapPath : public CControl {
public:
    // Stamps of one pass at most: end points far apart must not stall a frame.
    static constexpr std::uint32_t kMaxStamps = 4096;
    static constexpr float kShadowDrop = 8.0f;

    using CControl::CControl;
    ~CMapPath() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_MAP_PATH; }
    void InitFromDef(CControlDef* definition) override;
    void ReadProperties(const DefinitionBlock::CDefNodeRef& block) override;
    void Render() override;

    void SetEndpoints(const CVector2& start, const CVector2& end, float margin);
    // Adds a reference of its own (none for -1).
    void SetTexture(std::int32_t handle);
    void ReleaseTexture();
    // Sizes the control to the segment plus a stamp where it sizes itself.
    void UpdateSize();
    // The stamps of one pass as Render queues them.
    std::vector<SMapPathStamp> ComputeStamps(bool shadowPass);

    std::int32_t GetTexture() const { return texture; }
    float GetStepDistance() const { return stepDistance; }
    float GetDotSize() const { return dotSize; }
    bool HasShadow() const { return shadow; }

private:
    std::int32_t texture = -1;
    float stepDistance = 24.0f;
    float dotSize = CMapPathDef::kDefaultDotSize;
    bool shadow = true;
    CVector2 startPoint;
    CVector2 endPoint;
    float endMargin = 0.0f;
};

} // namespace GUI
