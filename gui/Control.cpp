// A control as a node: its children, its interpolated state, its absolute
// transform and colour, its visibility, its definition and its per-frame
// steps. Its input is in ControlInput.cpp.

#include "gui/Control.h"

#include "audio/AudioManager.h"
#include "audio/SoundBank.h"
#include "audio/SoundBankInstance.h"
#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "gui/ControlDef.h"
#include "gui/GUIManager.h"

#include <algorithm>
#include <cmath>

namespace GUI {

namespace {

// The anchor's offset from the rectangle's origin along its turned axes.
CVector2 AnchorOffset(std::int32_t anchor, float rotation, const CVector2& extent)
{
    // The origin itself: no need to turn anything.
    if (anchor <= TOP_LEFT || anchor > BOTTOM_RIGHT)
        return CVector2();
    // The rectangle's two edges after the turn; each anchor is a sum of halves or wholes of them.
    // For an extent of 200 x 100 turned by 90 degrees, x is (0, 200) and y is (-100, 0), so
    // BOTTOM_RIGHT lies at (-100, 200).
    const float radians = rotation * (PI / 180.0f);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const CVector2 x(c * extent.x, s * extent.x);
    const CVector2 y(-s * extent.y, c * extent.y);
    switch (anchor) {
    case TOP_CENTER:
        return x * 0.5f;
    case TOP_RIGHT:
        return x;
    case CENTER_LEFT:
        return y * 0.5f;
    case CENTER:
        return x * 0.5f + y * 0.5f;
    case CENTER_RIGHT:
        return x + y * 0.5f;
    case BOTTOM_LEFT:
        return y;
    case BOTTOM_CENTER:
        return x * 0.5f + y;
    case BOTTOM_RIGHT:
        return x + y;
    default:
        return CVector2();
    }
}

bool IsUsingGamepad()
{
    // Without an input manager the answer is false, so controls marked for gamepad use stay
    // hidden.
    const CInputManager* input = GetInputManager();
    return input && input->IsUsingGamepad();
}

// An axis laid out against the screen: screen / size, or the fallback for a
// size of 0 or below (left out, or to be sized by content), which would give
// a mirrored or infinite scale.
float ScaleToScreen(float screen, float sizeValue, float fallback)
{
    // A 1920 wide screen and a size of 960 give 2; a size of -1 keeps the fallback.
    return sizeValue > 0.0f ? screen / sizeValue : fallback;
}

} // namespace

SControlState SControlState::Lerp(const SControlState& from, const SControlState& to, float t)
{
    SControlState out;
    from.position.Lerp(out.position, to.position, t);
    from.size.Lerp(out.size, to.size, t);
    from.scale.Lerp(out.scale, to.scale, t);
    from.colour.Lerp(out.colour, to.colour, t);
    // The leading :: is needed: inside the class a plain Lerp names this member, not the free
    // function for floats.
    out.rotation = ::Lerp(from.rotation, to.rotation, t);
    return out;
}

CVector2 ComputeAnchoredPosition(std::int32_t anchor, const CVector2& origin, float rotation, const CVector2& size,
                                 const CVector2& scale)
{
    const CVector2 extent(size.x * scale.x, size.y * scale.y);
    return origin + AnchorOffset(anchor, rotation, extent);
}

CVector2 ComputePivotOrigin(std::int32_t anchor, const CVector2& point, float rotation, const CVector2& size,
                            const CVector2& scale)
{
    // An axis of size -1 gives no offset instead of one to the wrong side. With the point (400,
    // 300), CENTER, no rotation and 200 x 100 at scale 1, the origin is (300, 250).
    const CVector2 extent(MaxFloat(size.x, 0.0f) * scale.x, MaxFloat(size.y, 0.0f) * scale.y);
    return point - AnchorOffset(anchor, rotation, extent);
}

CControl::CControl(CGUIManager* manager) : manager(manager) {}

// Gives back the references the control holds. The manager is called for the layout handle, so it
// must still exist while one is held.
CControl::~CControl()
{
    if (soundBank) {
        soundBank->Release();
        soundBank = nullptr;
    }
    RemoveAllChildren();
    DetachFromParent();
    if (def) {
        def->Release();
        def = nullptr;
    }
    ReleaseGUIResource();
}

CVector2 CControl::ScreenSize() const
{
    if (!manager)
        return CVector2(1.0f, 1.0f);
    return CVector2(static_cast<float>(manager->GetScreenWidth()), static_cast<float>(manager->GetScreenHeight()));
}

// Names and children.

bool CControl::SetName(const std::string& newName)
{
    // A control without a parent is in no map, so any name will do; a clash comes out later, when
    // AddChild refuses it.
    if (!parent) {
        name = newName;
        return true;
    }
    // The control's own entry counts too: the name it already has succeeds without a change, a
    // sibling's name is refused.
    if (parent->children.count(newName) != 0)
        return newName == name;
    // Re-keyed in place: the parent's reference moves with the entry, so the
    // control stays alive throughout.
    CControl* holder = parent;
    const auto at = holder->children.find(name);
    if (at != holder->children.end() && at->second == this)
        holder->children.erase(at);
    name = newName;
    holder->children.emplace(name, this);
    // Equal priorities are ordered by name, so a new name can move the control in the sorted list.
    holder->InvalidateChildOrder();
    return true;
}

CControl* CControl::FindChild(const std::string& childName) const
{
    // Looks among the direct children; deeper levels are not searched.
    const auto at = children.find(childName);
    return at == children.end() ? nullptr : at->second;
}

bool CControl::AddChild(CControl* child)
{
    if (!child || children.count(child->name) != 0)
        return false;
    // Never an ancestor of its own: the tree walks would not end.
    for (const CControl* above = this; above; above = above->parent)
        if (above == child)
            return false;
    // A control has one parent: moving it takes it from the old one first.
    child->AddRef();
    // The old parent drops its reference here; the one just taken keeps the child alive in
    // between.
    if (child->parent)
        child->DetachFromParent();
    child->parent = this;
    children.emplace(child->name, child);
    InvalidateChildOrder();
    child->MarkTransformDirty();
    child->InvalidateColorTree();
    return true;
}

bool CControl::RemoveChild(CControl* child)
{
    if (!child)
        return false;
    // The name alone is not enough: another control may be held under it, so the entry must be
    // this very child.
    const auto at = children.find(child->name);
    const bool found = at != children.end() && at->second == child;
    if (found) {
        children.erase(at);
        // The sorted list holds no references: it must not keep a pointer that may go now.
        sortedChildren.erase(std::remove(sortedChildren.begin(), sortedChildren.end(), child), sortedChildren.end());
        InvalidateChildOrder();
    }
    // Cleared before the Release below: if that destroys the child, its destructor finds no parent
    // and does not call back in here.
    if (child->parent == this)
        child->parent = nullptr;
    if (found) {
        // Its place was measured from this control.
        child->MarkTransformDirty();
        child->InvalidateColorTree();
        child->Release();
    }
    return found;
}

// May destroy this control if the parent held the last reference; a caller that goes on using it
// needs one of its own.
void CControl::DetachFromParent()
{
    if (parent)
        parent->RemoveChild(this);
}

// The children are moved to a local map and unlinked before the first Release, so a child
// destroyed there has no parent to call back into and cannot disturb the loop.
void CControl::RemoveAllChildren()
{
    ChildMap held;
    held.swap(children);
    sortedChildren.clear();
    InvalidateChildOrder();
    for (auto& [key, child] : held)
        child->parent = nullptr;
    for (auto& [key, child] : held)
        child->Release();
}

// Priority.

void CControl::SetPriority(std::int32_t value)
{
    if (value == priority)
        return;
    priority = value;
    if (parent)
        parent->InvalidateChildOrder();
}

void CControl::SortChildrenByPriority()
{
    if (flags & CONTROL_CHILD_ORDER_VALID)
        return;
    sortedChildren.clear();
    sortedChildren.reserve(children.size());
    for (auto& [key, child] : children)
        sortedChildren.push_back(child);
    // The map is walked in name order and the sort is stable, so ties stay in that order: a and c
    // with 0 and b with 5 give b, a, c.
    std::stable_sort(sortedChildren.begin(), sortedChildren.end(),
                     [](const CControl* a, const CControl* b) { return a->priority > b->priority; });
    flags |= CONTROL_CHILD_ORDER_VALID;
}

// Setters.

void CControl::SetPosition(const CVector2& value)
{
    // Writes the goal alone: the current position follows when Interpolate blends or
    // SnapInterpolation copies, and both look at pending first.
    target.position = value;
    pending = true;
}

void CControl::SetSize(const CVector2& value)
{
    target.size = value;
    // An explicit size ends the automatic sizing of both axes.
    flags &= ~(CONTROL_AUTO_SIZE_X | CONTROL_AUTO_SIZE_Y);
    pending = true;
}

void CControl::SetScale(const CVector2& value)
{
    target.scale = value;
    pending = true;
}

void CControl::SetRotation(float degrees)
{
    target.rotation = degrees;
    pending = true;
}

void CControl::SetColorAndRefresh(const CColor& value)
{
    target.colour = value;
    pending = true;
}

void CControl::SetAlpha(float alpha)
{
    target.colour.a = alpha;
    pending = true;
}

void CControl::SetPositionImmediate(const CVector2& value)
{
    // All three copies are written; with an old previous or target left behind, a pending blend
    // would pull the position away again.
    previous.position = target.position = position = value;
    MarkTransformDirty();
}

void CControl::SetSizeImmediate(const CVector2& value)
{
    flags &= ~(CONTROL_AUTO_SIZE_X | CONTROL_AUTO_SIZE_Y);
    SetContentSize(value);
}

void CControl::SetContentSize(const CVector2& value)
{
    previous.size = target.size = size = value;
    MarkTransformDirty();
}

void CControl::SetScaleImmediate(const CVector2& value)
{
    previous.scale = target.scale = scale = value;
    MarkTransformDirty();
}

void CControl::SetRotationImmediate(float degrees)
{
    previous.rotation = target.rotation = rotation = degrees;
    MarkTransformDirty();
}

void CControl::SetColorImmediate(const CColor& value)
{
    // Colour has a validity flag of its own: changing it leaves the transform valid and does not
    // count as a move.
    previous.colour = target.colour = colour = value;
    InvalidateColorTree();
}

void CControl::SetAlphaImmediate(float alpha)
{
    previous.colour.a = target.colour.a = colour.a = alpha;
    InvalidateColorTree();
}

void CControl::SetPivot(EGUIAnchor anchor)
{
    pivot = anchor;
    MarkTransformDirty();
}

void CControl::SetParentPivot(EGUIAnchor anchor)
{
    parentPivot = anchor;
    MarkTransformDirty();
}

// Overwrites the flag in the whole subtree, whatever each child had before. Each control clears
// its own colour validity on the way, so no separate walk is needed.
void CControl::SetIgnoreParentColor(bool ignore)
{
    SetFlag(CONTROL_IGNORE_PARENT_COLOR, ignore);
    flags &= ~CONTROL_COLOR_VALID;
    for (auto& [key, child] : children)
        child->SetIgnoreParentColor(ignore);
}

// Invalidation.

void CControl::MarkTransformDirty()
{
    // Set even when the transform is already invalid and the walk below stops at once, so that
    // Update still learns of the move.
    flags |= CONTROL_MOVED;
    InvalidateTransformTree();
}

// A control computes its transform only after its parent's, so below an
// invalid control every control is invalid too: the walk stops there.
void CControl::InvalidateTransformTree()
{
    if (!(flags & CONTROL_TRANSFORM_VALID))
        return;
    flags &= ~CONTROL_TRANSFORM_VALID;
    for (auto& [key, child] : children)
        child->InvalidateTransformTree();
}

// The same holds for colours.
void CControl::InvalidateColorTree()
{
    if (!(flags & CONTROL_COLOR_VALID))
        return;
    flags &= ~CONTROL_COLOR_VALID;
    for (auto& [key, child] : children)
        child->InvalidateColorTree();
}

// The reference is to the cached value, which a later recomputation overwrites; copy it to compare
// positions over time.
const CVector2& CControl::GetAbsolutePosition()
{
    UpdateAbsoluteTransform();
    return absPosition;
}

const CVector2& CControl::GetAbsoluteSize()
{
    UpdateAbsoluteTransform();
    return absSize;
}

const CVector2& CControl::GetAbsoluteScale()
{
    UpdateAbsoluteTransform();
    return absScale;
}

float CControl::GetAbsoluteRotation()
{
    UpdateAbsoluteTransform();
    return absRotation;
}

const CColor& CControl::GetAbsoluteColor()
{
    UpdateAbsoluteColor();
    return absColour;
}

void CControl::UpdateAbsoluteTransform()
{
    if (!(flags & CONTROL_TRANSFORM_VALID))
        ComputeAbsoluteTransform(parent);
}

// Recomputes without asking the validity flag and leaves the result marked valid. Scale and
// rotation come first because the size and the pivot step need them.
void CControl::ComputeAbsoluteTransform(CControl* asParent)
{
    // Hides the member of the same name, so the code below works against the control passed in.
    CControl* const parent = asParent;
    absScale = scale;
    absRotation = rotation;
    if (parent) {
        // Brings the ancestors up to date first. This keeps the rule that nothing valid lies below
        // an invalid control, which lets the invalidation walk stop early.
        parent->UpdateAbsoluteTransform();
        absScale.MultiplyComponents(parent->absScale);
        absRotation += parent->absRotation;
    }
    absSize = CVector2(MaxFloat(size.x, 0.0f) * absScale.x, MaxFloat(size.y, 0.0f) * absScale.y);
    CVector2 placed;
    if (parent) {
        const float radians = parent->absRotation * (PI / 180.0f);
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        // The position is an offset in the parent's units along its turned axes. With both pivots
        // TOP_LEFT, a parent at (100, 50) with scale 2 and no rotation puts a child with position
        // (10, 5) at (120, 60).
        const CVector2 axisX = CVector2(c, s) * parent->absScale.x;
        const CVector2 axisY = CVector2(-s, c) * parent->absScale.y;
        const CVector2 anchor = ComputeAnchoredPosition(parentPivot, parent->absPosition, parent->absRotation,
                                                        parent->size, parent->absScale);
        placed = anchor + axisX * position.x + axisY * position.y;
    } else {
        // At the root the offset is in screen pixels, unscaled: parent pivot CENTER on a 1920 x
        // 1080 screen and position (10, 0) give (970, 540).
        placed = ComputeAnchoredPosition(parentPivot, CVector2(), 0.0f, ScreenSize(), CVector2(1.0f, 1.0f)) + position;
    }
    // The placed point is where the control's own pivot must land; stepping back from it gives the
    // top left corner that is stored.
    absPosition = ComputePivotOrigin(pivot, placed, absRotation, size, absScale);
    flags |= CONTROL_TRANSFORM_VALID;
}

void CControl::UpdateAbsoluteColor() { UpdateAbsoluteColor(parent); }

void CControl::UpdateAbsoluteColor(CControl* asParent)
{
    CControl* const parent = asParent;
    if (flags & CONTROL_COLOR_VALID)
        return;
    // The selected colour replaces the control's own, alpha included; the fader applies to either.
    const bool useSelected = (flags & CONTROL_SELECTED) && def && def->HasSelectedColor();
    absColour = useSelected ? def->GetSelectedColor() : colour;
    absColour.a *= fader;
    if (parent) {
        const CColor& above = parent->GetAbsoluteColor();
        // Even when the parent's colour is ignored its alpha counts, so a fading parent takes the
        // child along: alpha 0.8, fader 0.5 and a parent alpha of 0.5 give 0.2.
        if (flags & CONTROL_IGNORE_PARENT_COLOR)
            absColour.a *= above.a;
        else
            absColour = absColour.Modulate(above);
    }
    flags |= CONTROL_COLOR_VALID;
}

// Visibility.

bool CControl::IsVisible() const
{
    if (!(flags & CONTROL_VISIBLE))
        return false;
    // Looks at the control's own alpha and fader alone, so a control under a faded-out parent
    // still counts as visible here, though not in IsDrawn.
    if (CompareFloats(colour.a * fader, 0.0f, GetEpsilon()) == 0)
        return false;
    // With both flags set the control is hidden in either mode.
    if (flags & (CONTROL_ONLY_WITH_GAMEPAD | CONTROL_ONLY_WITHOUT_GAMEPAD)) {
        const bool pad = IsUsingGamepad();
        if ((flags & CONTROL_ONLY_WITH_GAMEPAD) && !pad)
            return false;
        if ((flags & CONTROL_ONLY_WITHOUT_GAMEPAD) && pad)
            return false;
    }
    return true;
}

bool CControl::IsDrawn()
{
    if (!(flags & CONTROL_VISIBLE))
        return false;
    if (CompareFloats(GetAbsoluteColor().a, 0.0f, GetEpsilon()) == 0)
        return false;
    if (flags & (CONTROL_ONLY_WITH_GAMEPAD | CONTROL_ONLY_WITHOUT_GAMEPAD)) {
        const bool pad = IsUsingGamepad();
        if ((flags & CONTROL_ONLY_WITH_GAMEPAD) && !pad)
            return false;
        if ((flags & CONTROL_ONLY_WITHOUT_GAMEPAD) && pad)
            return false;
    }
    return true;
}

void CControl::SetAcceptsInput(bool accepts)
{
    SetFlag(CONTROL_ACCEPTS_INPUT, accepts);
    for (auto& [key, child] : children)
        child->SetAcceptsInput(accepts);
}

void CControl::SetVisible(bool visible)
{
    if (visible) {
        flags |= CONTROL_VISIBLE;
        PlaySound("ON_VISIBLE");
    } else {
        flags &= ~CONTROL_VISIBLE;
        // A hidden control takes no events, so a hover or press left standing would not be ended
        // by one.
        ClearInputState();
    }
    // The flag is copied down, not derived: showing a parent also shows children hidden one by one
    // before. A child that ignores its parent's visibility is passed over together with its
    // subtree.
    for (auto& [key, child] : children)
        if (!child->ignoreParentVisible)
            child->SetVisible(visible);
}

void CControl::SetEnabled(bool enabled)
{
    SetFlag(CONTROL_ENABLED, enabled);
    if (!enabled)
        ClearInputState();
    // Copied down as well, with no exemption: enabling a parent also enables children that were
    // disabled on their own.
    for (auto& [key, child] : children)
        child->SetEnabled(enabled);
}

void CControl::PlaySound(const char* soundName)
{
    if (soundBank)
        soundBank->Play(soundName, true, 1.0f, 1.0f);
}

// The base does nothing but pass the call on, so an override that still wants its children
// notified has to call it.
void CControl::NotifyTree()
{
    for (auto& [key, child] : children)
        child->NotifyTree();
}

void CControl::NotifyTextTree()
{
    for (auto& [key, child] : children)
        child->NotifyTextTree();
}

// Definition.

void CControl::InitFromDef(CControlDef* definition)
{
    // Leaving the parent comes before the new name: the name is assigned directly below, and a
    // parent's map would keep the old key.
    RemoveAllChildren();
    DetachFromParent();
    // The new definition is referenced before the old one is released, so passing the one already
    // held does not destroy it in between.
    if (definition)
        definition->AddRef();
    if (def)
        def->Release();
    def = definition;
    if (!def)
        return;

    name = def->GetName();
    // Names are the keys of the parent's map, so two unnamed siblings would clash; the manager
    // supplies a name instead.
    if (name.empty() && manager)
        name = manager->GenerateDefaultName();

    priority = def->GetPriority();
    SetFlag(CONTROL_VISIBLE, def->IsVisible());
    SetFlag(CONTROL_ENABLED, def->IsEnabled());
    SetFlag(CONTROL_ONLY_WITH_GAMEPAD, def->IsOnlyWithGamepad());
    SetFlag(CONTROL_ONLY_WITHOUT_GAMEPAD, def->IsOnlyWithoutGamepad());
    SetFlag(CONTROL_CAPTURE_GAMEPAD_INPUT, def->CapturesGamepadInput());
    // The three copies start out equal, so a first blend has nothing to move.
    previous.colour = target.colour = colour = def->GetColor();
    if (def->IgnoresParentColor())
        flags |= CONTROL_IGNORE_PARENT_COLOR;
    ignoreParentVisible = def->IgnoresParentVisible();
    fader = def->GetFader();

    previous.position = target.position = position = def->GetPosition();
    previous.rotation = target.rotation = rotation = def->GetRotation();

    const CVector2 screen = ScreenSize();
    SetFlag(CONTROL_SIZE_TO_RESOLUTION, def->SizesToResolution());
    const CVector2 sizeValue = def->SizesToResolution() ? screen : def->GetSize();
    previous.size = target.size = size = sizeValue;

    SetFlag(CONTROL_SCALE_TO_RESOLUTION, def->ScalesToResolution());
    SetFlag(CONTROL_AUTO_SIZE_X, def->IsAutoSizeX());
    SetFlag(CONTROL_AUTO_SIZE_Y, def->IsAutoSizeY());

    CVector2 scaleValue = def->GetScale();
    // Each axis is stretched to the screen by itself; an axis of size 0 or below keeps the defined
    // scale, and one already sized to the screen comes out at 1.
    if (def->ScalesToResolution())
        scaleValue = CVector2(ScaleToScreen(screen.x, sizeValue.x, scaleValue.x),
                              ScaleToScreen(screen.y, sizeValue.y, scaleValue.y));
    // Comes last and so replaces either scale above. It is uniform: a reference of 1280 on a 1920
    // wide screen gives 1.5 on both axes, which keeps the proportions.
    if (def->GetScaleReferenceX() > 0.0f) {
        scaleValue.x = screen.x / def->GetScaleReferenceX();
        scaleValue.y = scaleValue.x;
    }
    previous.scale = target.scale = scale = scaleValue;

    pivot = def->GetPivot();
    parentPivot = def->GetParentPivot();
    drag.SetDraggable(def->IsDraggable());
    drag.SetDropTarget(def->IsDragTarget());
    sendPulsedEvent = def->SendsPulsedEvent();
    ignoreCursor = def->IgnoresCursor();
    helpTooltip.SetText(def->GetHelpTooltip());
    logicButton = def->GetLogicButton();
    logicData = def->GetLogicData();
    bindedKey = def->GetBindedKey();
    logicParam1 = def->GetLogicParam1();
    logicParam2 = def->GetLogicParam2();
    logicParam3 = def->GetLogicParam3();

    if (soundBank) {
        soundBank->Release();
        soundBank = nullptr;
    }
    // A bank number of -1 stands for none. The former instance is already gone, so the control is
    // then silent.
    if (def->GetSoundBank() != -1)
        if (Audio::CSoundBankManager* banks = GetSoundBankManager())
            soundBank = banks->CreateInstance(def->GetSoundBank());

    MarkTransformDirty();
    InvalidateColorTree();
}

void CControl::ReadProperties(const DefinitionBlock::CDefNodeRef& block)
{
    MarkTransformDirty();
    // Colour and fader change too: the cached colour must follow them.
    InvalidateColorTree();
    if (block.GetBool("IGNORE_PARENT_COLOR", false))
        flags |= CONTROL_IGNORE_PARENT_COLOR;
    // A parameter the block leaves out falls back to a fixed default here, not to the value the
    // control has now.
    fader = block.GetFloat("FADER", 1.0f);
    priority = block.GetInt("PRIORITY", 0);
    colour.r = block.GetFloat("COLOR_R", 1.0f);
    colour.g = block.GetFloat("COLOR_G", 1.0f);
    colour.b = block.GetFloat("COLOR_B", 1.0f);
    colour.a = block.GetFloat("COLOR_A", 1.0f);
    position.x = block.GetFloat("POS_X", 0.0f);
    position.y = block.GetFloat("POS_Y", 0.0f);
    rotation = block.GetFloat("ROT", 0.0f);
    const CVector2 screen = ScreenSize();
    const bool toResolution = block.GetBool("SET_SIZE_TO_GAME_RESOLUTION", false);
    const bool scaleToResolution = block.GetBool("SCALE_TO_GAME_RESOLUTION", false);
    // A written size wins over the screen's. With neither, -1 marks the axis as sized by content,
    // and the two flags below are read from that sign.
    size.x = block.GetFloat("SIZE_X", toResolution ? screen.x : -1.0f);
    size.y = block.GetFloat("SIZE_Y", toResolution ? screen.y : -1.0f);
    SetFlag(CONTROL_AUTO_SIZE_X, size.x < 0.0f);
    SetFlag(CONTROL_AUTO_SIZE_Y, size.y < 0.0f);
    const CVector2 scaleDefault = scaleToResolution ? CVector2(ScaleToScreen(screen.x, size.x, 1.0f),
                                                               ScaleToScreen(screen.y, size.y, 1.0f))
                                                    : CVector2(1.0f, 1.0f);
    // The size has to be read first, as the default scale depends on it: a SIZE_X of 640 on a 1920
    // wide screen gives 3, unless SCALE_X is written.
    scale.x = block.GetFloat("SCALE_X", scaleDefault.x);
    scale.y = block.GetFloat("SCALE_Y", scaleDefault.y);
    pivot = AnchorFromName(block.GetString("PIVOT", "TOP_LEFT"));
    parentPivot = AnchorFromName(block.GetString("PARENT_PIVOT", "TOP_LEFT"));

    const DefinitionBlock::CDefNodeRef childBlocks = block.GetChild("CHILDREN");
    const std::uint32_t count = childBlocks.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef childBlock = childBlocks.GetChildAt(i);
        if (!childBlock.HasParam("NAME"))
            continue;
        // Blocks are matched by name to children that already exist. None is created here, and a
        // block without a match is skipped with everything under it.
        if (CControl* child = FindChild(childBlock.GetString("NAME", "")))
            child->ReadProperties(childBlock);
    }
}

// Per frame.

void CControl::FadeTo(float value, float duration)
{
    faderTarget = value;
    // With no time to spread the change over, the fader jumps; this also keeps the division below
    // from a zero duration.
    if (CompareFloats(duration, 0.0f, GetEpsilon()) == 0) {
        fadeState = 0;
        fader = value;
        faderSpeed = 0.0f;
    } else if (CompareFloats(fader, value, GetEpsilon()) == 0) {
        fadeState = 0;
        faderSpeed = 0.0f;
    } else {
        // The speed is signed: 0.2 to 1 in 2 seconds gives 0.4 and state 1, 1 to 0 in 2 seconds
        // gives -0.5 and state 2. The state tells StepFader from which side the target is reached.
        faderSpeed = (value - fader) / duration;
        fadeState = value > fader ? 1 : 2;
    }
    InvalidateColorTree();
}

void CControl::SetFaderImmediate(float value)
{
    fader = faderTarget = value;
    faderSpeed = 0.0f;
    fadeState = 0;
    InvalidateColorTree();
}

void CControl::StepFader(float dt)
{
    if (fadeState == 1) {
        fader += faderSpeed * dt;
        // A long step may overshoot and is cut back: 0.9 at speed 0.5 with a dt of 0.5 gives 1.15,
        // which becomes a target of 1.
        if (fader >= faderTarget) {
            fader = faderTarget;
            fadeState = 0;
        }
        InvalidateColorTree();
    } else if (fadeState == 2) {
        fader += faderSpeed * dt;
        if (fader <= faderTarget) {
            fader = faderTarget;
            fadeState = 0;
        }
        InvalidateColorTree();
    }
}

void CControl::SlideTo(const CVector2& destination, float rate)
{
    // The start is kept for the end test in Update, which compares the remaining way with the
    // whole one.
    slideStart = position;
    slideDest = destination;
    slideRate = rate;
    sliding = true;
}

void CControl::ScaleToScreenHeight(float referenceHeight, float minimum)
{
    // The reference must not be 0. A height of 1080 against 720 gives 1.5; 600 against 720 gives
    // about 0.83, which a minimum of 1 raises to 1.
    float value = ScreenSize().y / referenceHeight;
    if (value < minimum)
        value = minimum;
    SetScaleImmediate(CVector2(value, value));
}

void CControl::Update(float dt)
{
    // The children are not reached either, so fades and slides stand still in the whole subtree.
    if (!IsEnabled())
        return;
    // Must come before the visibility test: a control faded to 0 is not visible and could
    // otherwise not fade back in.
    StepFader(dt);
    if (IsVisible()) {
        // A control that moved under a resting cursor may need a new hover state, so a cursor
        // event is asked for. Until this branch is taken the flag stays set, for instance while a
        // gamepad is in use.
        if (!ignoreCursor && (flags & CONTROL_MOVED) && !IsUsingGamepad()) {
            if (CInputManager* input = GetInputManager())
                input->ForceCursorEvent();
            flags &= ~CONTROL_MOVED;
        }
        if (!ignoreCursor && hovered)
            OnHovered();
        SortChildrenByPriority();
        // By index: a child's update may change this list (a removal takes its entry out).
        for (std::size_t i = 0; i < sortedChildren.size(); ++i)
            sortedChildren[i]->Update(dt);
    }
    // Dragging and sliding lie outside the visibility test, so an enabled control goes on moving
    // while hidden.
    if (drag.IsDragged())
        CControlDrag::Follow(*this);
    if (sliding) {
        // Each step covers rate x dt of the remaining way: from 0 to 100 at rate 2 and a dt of 0.1
        // the target becomes 20. The dot product is 0 or below once the destination is reached or
        // passed, or if it equals the start; the destination then replaces the step just set.
        const CVector2 remaining = slideDest - position;
        const CVector2 whole = slideDest - slideStart;
        SetPosition(position + remaining * (slideRate * dt));
        if (remaining.Dot(whole) <= 0.0f) {
            sliding = false;
            SetPosition(slideDest);
        }
    }
}

void CControl::Interpolate(float dt, float alpha)
{
    if (!IsEnabled())
        return;
    // The flag stays set here, so several frames can blend between the same two states: previous
    // 0, target 10 and an alpha of 0.25 give 2.5. SnapInterpolation ends it.
    if (pending) {
        const SControlState blended = SControlState::Lerp(previous, target, alpha);
        position = blended.position;
        size = blended.size;
        scale = blended.scale;
        colour = blended.colour;
        rotation = blended.rotation;
        InvalidateColorTree();
        MarkTransformDirty();
    }
    SortChildrenByPriority();
    for (std::size_t i = 0; i < sortedChildren.size(); ++i)
        sortedChildren[i]->Interpolate(dt, alpha);
}

void CControl::SnapInterpolation()
{
    if (pending) {
        position = target.position;
        size = target.size;
        scale = target.scale;
        colour = target.colour;
        rotation = target.rotation;
        // The next blend then starts from where this one ended.
        previous = target;
        InvalidateColorTree();
        MarkTransformDirty();
        pending = false;
    }
    // Children are visited even when nothing was pending here, and no enabled test stands in the
    // way.
    for (auto& [key, child] : children)
        child->SnapInterpolation();
}

void CControl::Render()
{
    if (!IsDrawn())
        return;
    SortChildrenByPriority();
    // Runs from the lowest priority to the highest, so higher ones are drawn on top. The index is
    // tested again because a child's Render may have shortened the list.
    for (std::size_t i = sortedChildren.size(); i-- > 0;)
        if (i < sortedChildren.size())
            sortedChildren[i]->Render();
}

void CControl::OnResolutionChanged()
{
    // A control made without a definition keeps its size and scale; its transform is still
    // invalidated below, as the screen it is placed against has changed.
    if (def) {
        const CVector2 screen = ScreenSize();
        if (def->SizesToResolution())
            size = screen;
        if (def->ScalesToResolution())
            scale = CVector2(ScaleToScreen(screen.x, size.x, scale.x), ScaleToScreen(screen.y, size.y, scale.y));
        if (def->GetScaleReferenceX() > 0.0f) {
            scale.x = screen.x / def->GetScaleReferenceX();
            scale.y = scale.x;
        }
    }
    for (auto& [key, child] : children)
        child->OnResolutionChanged();
    flags &= ~CONTROL_TRANSFORM_VALID;
}

// Layout resource.

void CControl::SetGUIResource(std::int32_t handle)
{
    ReleaseGUIResource();
    // The handle is kept only if the manager counted the reference; otherwise it stays -1 and
    // nothing is released for it later.
    if (handle != -1 && manager && manager->AddRef(handle) > 0)
        guiResource = handle;
}

void CControl::ReleaseGUIResource()
{
    if (guiResource != -1 && manager)
        manager->Release(guiResource);
    // Back to none, so a second call, such as the destructor's, releases nothing twice.
    guiResource = -1;
}

} // namespace GUI
