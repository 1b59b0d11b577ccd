#pragma once
// Queued announcement texts shown one after another in a label of the
// announcer's own: each shows in the label's place, stays still, drifts by an
// offset while it scales and fades towards final values, holds and goes. Two
// can show at once, the second starting a margin after the first. The labels
// are not children: the announcer updates, interpolates and draws them.

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstddef>
#include <deque>
#include <string>

namespace GUI {

class CAnnouncer;
class CGUIControlWrapper;

struct SAnnouncement {
    std::u16string text;
    CColor colour = CColor::WHITE;
};

class CAnnouncerDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CAnnouncerDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_ANNOUNCER; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    // Null unless "LABEL" defines a label.
    CControlDef* GetLabelDef() const { return label; }
    float GetStaticTime() const { return staticTime; }
    float GetAnimTime() const { return animTime; }
    float GetMarginTime() const { return marginTime; }
    float GetFinalAlpha() const { return finalAlpha; }
    const CVector2& GetFinalScale() const { return finalScale; }
    const CVector2& GetPositionOffset() const { return positionOffset; }

private:
    CControlDef* label = nullptr;
    float staticTime = 1.0f;
    float animTime = 1.0f;
    float marginTime = 1.0f;
    float finalAlpha = 0.5f;
    CVector2 finalScale{0.5f, 0.5f};
    CVector2 positionOffset{0.0f, 10.0f};
};

// One display place: a label tree of its own with its laid-out look.
struct SAnnouncerSlot {
    explicit SAnnouncerSlot(CAnnouncer* owner) : owner(owner) {}
    ~SAnnouncerSlot();
    SAnnouncerSlot(const SAnnouncerSlot&) = delete;
    SAnnouncerSlot& operator=(const SAnnouncerSlot&) = delete;

    // Hidden with the empty text, idle.
    void Reset();
    void Start(const SAnnouncement& announcement);
    void Update(float dt, const CAnnouncerDef& def);

    CAnnouncer* owner;
    CGUIControlWrapper* label = nullptr;
    float elapsed = 0.0f;
    bool idle = true;
    float baseAlpha = 1.0f;
    CVector2 basePosition;
    CVector2 baseScale{1.0f, 1.0f};
};

class CAnnouncer : public CControl {
public:
    static constexpr std::size_t kSlotCount = 2;

    using CControl::CControl;
    ~CAnnouncer() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_ANNOUNCER; }
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;

    void Announce(const std::u16string& text, const CColor& colour);
    // Drops the queue and hides what shows; the next text waits a margin.
    void Clear();

    std::size_t GetQueueSize() const { return queue.size(); }
    float GetSinceLastStart() const { return sinceLastStart; }
    // Null past the slots.
    const SAnnouncerSlot* GetSlot(std::size_t index) const { return index < kSlotCount ? slots[index] : nullptr; }

private:
    void DeleteSlots();

    SAnnouncerSlot* slots[kSlotCount] = {};
    std::deque<SAnnouncement> queue;
    // Before the first start nothing holds the first text back.
    float sinceLastStart = 3.402823466e+38f;
};

} // namespace GUI
