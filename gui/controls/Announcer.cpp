/*
 * Shows queued texts through a fixed set of label slots. Announce only adds to the queue;
 * CAnnouncer::Update hands the front text to an idle slot once the margin since the last start has
 * passed, and that slot then times its own run until it is idle again. Slots exist only after
 * InitFromDef, which also records the label's position, scale and alpha, the look from which each
 * run starts.
 */
#include "gui/controls/Announcer.h"

#include "core/math/MathUtils.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/ControlParts.h"
#include "gui/controls/Label.h"

#include <algorithm>
#include <new>

namespace GUI {

namespace {

CLabel* LabelOf(CGUIControlWrapper* wrapper)
{
    return wrapper ? dynamic_cast<CLabel*>(wrapper->GetControl()) : nullptr;
}

CVector2 LerpVector(const CVector2& from, const CVector2& to, float t)
{
    return CVector2(Lerp(from.x, to.x, t), Lerp(from.y, to.y, t));
}

} // namespace

CAnnouncerDef::~CAnnouncerDef() { ReleasePart(label); }

void CAnnouncerDef::Clear()
{
    CControlDef::Clear();
    ReleasePart(label);
}

void CAnnouncerDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    ReleasePart(label);
    label = ReadPartDef(GetManager(), block, "LABEL");
    // A part of another type is let go, because the slots can only set text on a CLabel.
    if (label && label->GetType() != CONTROL_TYPE_LABEL)
        ReleasePart(label);
    staticTime = block.GetFloat("STATIC_TIME", 1.0f);
    animTime = block.GetFloat("ANIM_TIME", 1.0f);
    marginTime = block.GetFloat("MARGIN_TIME", 1.0f);
    finalAlpha = block.GetFloat("ANIM_FINAL_ALPHA", 0.5f);
    finalScale = CVector2(block.GetFloat("ANIM_FINAL_SCALE_X", 0.5f), block.GetFloat("ANIM_FINAL_SCALE_Y", 0.5f));
    positionOffset = CVector2(block.GetFloat("ANIM_POS_OFFSET_X", 0.0f), block.GetFloat("ANIM_POS_OFFSET_Y", 10.0f));
}

SAnnouncerSlot::~SAnnouncerSlot()
{
    Reset();
    delete label;
}

// Hides the label but leaves its position, scale and alpha where the last run brought them; Start
// puts those back.
void SAnnouncerSlot::Reset()
{
    if (label) {
        label->SetVisible(false);
        if (CLabel* text = LabelOf(label))
            text->SetTextW(u"");
    }
    elapsed = 0.0f;
    idle = true;
}

void SAnnouncerSlot::Start(const SAnnouncement& announcement)
{
    // A busy slot keeps its present text; only a finished or reset one takes a new announcement.
    if (!label || !idle)
        return;
    label->SetVisible(true);
    if (CLabel* text = LabelOf(label))
        text->SetTextW(announcement.text);
    // The previous run left the label at its drifted, scaled and faded values, so the recorded
    // look is restored before the new text shows.
    label->SetPositionImmediate(basePosition);
    label->SetScaleImmediate(baseScale);
    label->SetAlphaImmediate(baseAlpha);
    label->SetColorImmediate(announcement.colour);
    elapsed = 0.0f;
    idle = false;
}

// Runs one text through hold, move and hold again. With a static time of 1 and an animation time
// of 1, it rests until 1, moves until 2, rests until 3 and is then hidden.
void SAnnouncerSlot::Update(float dt, const CAnnouncerDef& def)
{
    if (!idle) {
        const float still = def.GetStaticTime();
        const float moving = def.GetAnimTime();
        const float tolerance = GetEpsilon();
        if (CompareFloats(elapsed, 2.0f * still + moving, tolerance) >= 0) {
            if (label)
                label->SetVisible(false);
            idle = true;
        } else {
            // With an animation time of 0 these two tests contradict each other, so the division
            // by it below is never reached.
            if (label && CompareFloats(elapsed, still, tolerance) > 0 &&
                CompareFloats(elapsed, still + moving, tolerance) <= 0) {
                // With both times at 1, an elapsed time of 1.5 gives t = 0.5: half the offset, and
                // an alpha of 0.75 on the way from 1 to 0.5.
                const float t = std::clamp((elapsed - still) / moving, 0.0f, 1.0f);
                label->SetPosition(LerpVector(basePosition, basePosition + def.GetPositionOffset(), t));
                label->SetScale(LerpVector(baseScale, def.GetFinalScale(), t));
                label->SetAlpha(Lerp(baseAlpha, def.GetFinalAlpha(), t));
            }
            elapsed += dt;
        }
    }
    if (label)
        label->Update(dt);
}

CAnnouncer::~CAnnouncer() { DeleteSlots(); }

void CAnnouncer::DeleteSlots()
{
    for (SAnnouncerSlot*& slot : slots) {
        delete slot;
        slot = nullptr;
    }
}

void CAnnouncer::InitFromDef(CControlDef* definition)
{
    // A second call starts from fresh slots; running texts go, but the queue stays.
    DeleteSlots();
    CControl::InitFromDef(definition);
    const auto* announcerDef = dynamic_cast<const CAnnouncerDef*>(definition);
    for (SAnnouncerSlot*& slot : slots) {
        // A failed allocation leaves a null slot, which the loops over the slots skip.
        slot = new (std::nothrow) SAnnouncerSlot(this);
        if (!slot || !announcerDef || !announcerDef->GetLabelDef() || !GetManager())
            continue;
        CGUIControlWrapper* wrapper = GetManager()->CreateFromDef(announcerDef->GetLabelDef());
        CLabel* label = LabelOf(wrapper);
        if (!label) {
            // The wrapper holds something other than a label, or is null, and no slot will own it,
            // so it is deleted here.
            delete wrapper;
            continue;
        }
        slot->label = wrapper;
        slot->basePosition = label->GetPosition();
        slot->baseScale = label->GetScale();
        slot->baseAlpha = label->GetAlpha();
        wrapper->SetVisible(false);
    }
}

void CAnnouncer::Update(float dt)
{
    const auto* announcerDef = dynamic_cast<const CAnnouncerDef*>(GetDef());
    if (IsEnabled() && announcerDef)
        for (SAnnouncerSlot* slot : slots) {
            if (!slot)
                continue;
            // An idle slot is updated only while the queue is empty; otherwise it waits for the
            // margin.
            if (queue.empty() || !slot->idle) {
                slot->Update(dt, *announcerDef);
            } else if (CompareFloats(sinceLastStart, announcerDef->GetMarginTime(), GetEpsilon()) >= 0) {
                // Without a label the text is used up all the same.
                slot->Start(queue.front());
                queue.pop_front();
                // Resetting inside the loop makes the next slot wait too: with a margin of 1, two
                // queued texts start at least 1 apart, not in the same frame.
                sinceLastStart = 0.0f;
            }
        }
    // Counted even while the control is disabled, though the running slots stand still then.
    sinceLastStart += dt;
    CControl::Update(dt);
}

void CAnnouncer::Interpolate(float dt, float alpha)
{
    if (IsEnabled())
        for (SAnnouncerSlot* slot : slots)
            if (slot && slot->label)
                slot->label->Interpolate(dt, alpha);
    CControl::Interpolate(dt, alpha);
}

void CAnnouncer::Render()
{
    if (IsDrawn())
        for (SAnnouncerSlot* slot : slots)
            if (slot && slot->label)
                slot->label->Render();
    CControl::Render();
}

void CAnnouncer::Announce(const std::u16string& text, const CColor& colour) { queue.push_back({text, colour}); }

void CAnnouncer::Clear()
{
    queue.clear();
    for (SAnnouncerSlot* slot : slots)
        if (slot)
            slot->Reset();
    sinceLastStart = 0.0f;
}

} // namespace GUI
