#pragma once
// The base of every GUI control: a named node of a control tree with a local
// state relative to its parent, held three times (previous, target, current)
// so that the frame's interpolation blends what fixed steps set; the absolute
// transform and colour are derived lazily behind validity flags. Children are
// held by name (ownership, look-up) and in a list by priority (update, input
// and drawing order). Main thread only.
//
// Behind the control, each job of its input has a part of its own: the path
// of an event through the tree (ControlInput.cpp), the pad capture
// (ControlPadCapture.h), the help tooltip (ControlTooltip.h) and the drag
// (ControlDrag.h).

#include "core/defs/DefNode.h"
#include "core/files/RefCounted.h"
#include "core/input/InputEvent.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "gui/ControlDrag.h"
#include "gui/ControlTooltip.h"
#include "gui/ControlTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Audio {
class CSoundBankInstance;
} // namespace Audio

namespace GUI {

class CControlDef;
class CGUIManager;

struct SControlState {
    CVector2 position;
    CVector2 size;
    CVector2 scale{1.0f, 1.0f};
    CColor colour = CColor::WHITE;
    float rotation = 0.0f;

    // Every component blended by t.
    static SControlState Lerp(const SControlState& from, const SControlState& to, float t);
};

enum EControlFlags : std::uint32_t {
    CONTROL_ENABLED = 0x1,
    CONTROL_VISIBLE = 0x2,
    CONTROL_AUTO_SIZE_X = 0x4,
    CONTROL_AUTO_SIZE_Y = 0x8,
    CONTROL_ACCEPTS_INPUT = 0x10,
    CONTROL_CHILD_ORDER_VALID = 0x80,
    CONTROL_TRANSFORM_VALID = 0x100,
    CONTROL_COLOR_VALID = 0x200,
    CONTROL_MOVED = 0x400,
    CONTROL_IGNORE_PARENT_COLOR = 0x800,
    CONTROL_SIZE_TO_RESOLUTION = 0x1000,
    CONTROL_SCALE_TO_RESOLUTION = 0x2000,
    CONTROL_ONLY_WITH_GAMEPAD = 0x4000,
    CONTROL_ONLY_WITHOUT_GAMEPAD = 0x8000,
    CONTROL_CAPTURE_GAMEPAD_INPUT = 0x10000,
    CONTROL_SELECTED = 0x20000,
};

constexpr std::uint32_t kControlInitialFlags = 0x1f;

// The point an anchor names on a rectangle spanned from origin by size x scale
// turned by rotation (degrees); an anchor above 8 gives the origin.
CVector2 ComputeAnchoredPosition(std::int32_t anchor, const CVector2& origin, float rotation, const CVector2& size,
                                 const CVector2& scale);
// The inverse: the rectangle's origin whose anchor lies at point (negative sizes count as 0).
CVector2 ComputePivotOrigin(std::int32_t anchor, const CVector2& point, float rotation, const CVector2& size,
                            const CVector2& scale);

class CControl : public IRefCounted {
public:
    using ChildMap = std::map<std::string, CControl*>;

    explicit CControl(CGUIManager* manager);
    ~CControl() override;

    // Virtual operations, in slot order after the reference count's.
    virtual void SetAcceptsInput(bool accepts);
    virtual void SetVisible(bool visible);
    virtual void SetEnabled(bool enabled);
    // Hover ends, and the press bytes are cleared in the whole subtree.
    virtual void ResetInputState();
    virtual void BeginDrag();
    virtual void EndDrag();
    virtual bool CanDrag();
    virtual void SetDraggable(bool value) { drag.SetDraggable(value); }
    virtual bool IsDragging() { return drag.IsDragged(); }
    virtual void InitFromDef(CControlDef* definition);
    virtual void Update(float dt);
    virtual void Interpolate(float dt, float alpha);
    virtual void OnResolutionChanged();
    virtual void Reset() {}
    virtual void SnapInterpolation();
    virtual void Render();
    virtual bool IsNavigable() { return false; }
    virtual void NotifyTree();
    virtual EGUIControlType GetControlType() const = 0;
    // The nearest visible drag target of this subtree below *bestDistance.
    virtual void FindDropTarget(CControl* dragged, float value, CControl** best, float* bestDistance);
    virtual void NotifyTextTree();
    virtual void ReadProperties(const DefinitionBlock::CDefNodeRef& block);
    // With propagate, every child is selected as well; without, only the
    // subtree's colours are recomputed.
    virtual void OnHoverBegin(bool propagate);
    virtual void OnHoverEnd(bool propagate);
    virtual void OnPress();
    virtual void OnActivate(std::int32_t value);
    virtual void PlaySound(const char* soundName);
    // An event reaches a control through DispatchInput alone, in three layers:
    //  - DispatchInput, the path: a hidden or disabled control takes nothing;
    //    its children by priority are offered the event first, until one
    //    takes it; then InterceptInput, when none did; the children below the
    //    taker lose their hover; then HandleInput, when the control accepts
    //    input, whether or not a child took the event (so a parent stays
    //    hovered over its hovered child); last the pad capture.
    //  - InterceptInput: the reaction of a control kind to an event none of
    //    its children took (a table's rows, a selector's arrows).
    //  - HandleInput: the cursor and key reaction every control shares:
    //    hover, press, activation, bound key, drag end.
    // Each gives whether it took the event.
    virtual bool InterceptInput(const SInputEvent&, bool) { return false; }
    virtual bool HandleInput(const SInputEvent& event, bool handled);
    virtual void OnHovered() {}
    virtual void OnKey(std::int32_t) {}
    virtual void OnChar(std::uint32_t) {}

    bool DispatchInput(const SInputEvent& event, bool handled);
    // Only events of the input manager's active pad.
    bool AcceptsPad(const SInputEvent& event) const;
    // The cursor inside the turned on-screen rectangle.
    bool IsCursorInside(std::int32_t pad);
    // Enabled, visible, and hovered (not ignoring the cursor) or with a child
    // under the cursor; a dragged control with children counts too.
    bool IsUnderCursor();
    bool IsLeftPressed() const { return leftPressed; }
    bool IsRightPressed() const { return rightPressed; }
    void SetDragTarget(bool value) { drag.SetDropTarget(value); }
    void SetIgnoreCursor(bool value) { ignoreCursor = value; }
    void SetSendPulsedEvent(bool value) { sendPulsedEvent = value; }
    void SetBindedKey(std::int32_t key) { bindedKey = key; }
    void SetCaptureGamepadInput(bool value) { SetFlag(CONTROL_CAPTURE_GAMEPAD_INPUT, value); }

    // Names and children.
    const std::string& GetName() const { return name; }
    // False when the parent already has a child of that name.
    bool SetName(const std::string& newName);
    CControl* FindChild(const std::string& childName) const;
    CControl* FindChildByName(const std::string& childName) const { return FindChild(childName); }
    // Takes a reference; false for null or a name already taken.
    bool AddChild(CControl* child);
    // Drops the child's reference; its parent link is cleared in any case.
    bool RemoveChild(CControl* child);
    void DetachFromParent();
    void RemoveAllChildren();
    CControl* GetParent() const { return parent; }
    const ChildMap& GetChildren() const { return children; }
    // By descending priority, equal priorities in name order; sorted on use.
    const std::vector<CControl*>& GetSortedChildren()
    {
        SortChildrenByPriority();
        return sortedChildren;
    }

    // Priority.
    std::int32_t GetPriority() const { return priority; }
    void SetPriority(std::int32_t value);
    void SortChildrenByPriority();

    // Target setters: reached through interpolation.
    void SetPosition(const CVector2& value);
    void SetSize(const CVector2& value);
    void SetScale(const CVector2& value);
    void SetRotation(float degrees);
    void SetColorAndRefresh(const CColor& value);
    void SetAlpha(float alpha);
    void MarkRefresh() { pending = true; }

    // Immediate setters: previous, target and current at once.
    void SetPositionImmediate(const CVector2& value);
    void SetSizeImmediate(const CVector2& value);
    // Keeps the auto-size flags: for controls that size themselves to their content.
    void SetContentSize(const CVector2& value);
    void SetScaleImmediate(const CVector2& value);
    void SetRotationImmediate(float degrees);
    void SetColorImmediate(const CColor& value);
    void SetAlphaImmediate(float alpha);

    // Current state.
    const CVector2& GetPosition() const { return position; }
    const CVector2& GetSize() const { return size; }
    const CVector2& GetScale() const { return scale; }
    float GetRotation() const { return rotation; }
    const CColor& GetColor() const { return colour; }
    float GetAlpha() const { return colour.a; }
    const SControlState& GetPreviousState() const { return previous; }
    const SControlState& GetTargetState() const { return target; }
    bool IsInterpolationPending() const { return pending; }

    // Absolute state, recomputed first when invalid.
    const CVector2& GetAbsolutePosition();
    const CVector2& GetAbsoluteSize();
    const CVector2& GetAbsoluteScale();
    float GetAbsoluteRotation();
    const CColor& GetAbsoluteColor();
    void UpdateAbsoluteTransform();
    void UpdateAbsoluteColor();
    // The same against another control as the parent: for the parts a
    // control places and draws without holding them as children (table rows).
    void ComputeAbsoluteTransform(CControl* asParent);
    void UpdateAbsoluteColor(CControl* asParent);

    // Invalidation.
    void MarkTransformDirty();
    void InvalidateColorTree();
    void InvalidateChildOrder() { flags &= ~CONTROL_CHILD_ORDER_VALID; }

    // Anchors.
    EGUIAnchor GetPivot() const { return pivot; }
    EGUIAnchor GetParentPivot() const { return parentPivot; }
    void SetPivot(EGUIAnchor anchor);
    void SetParentPivot(EGUIAnchor anchor);

    // Fader: state 0 none, 1 fading in, 2 fading out.
    void FadeTo(float value, float duration);
    void FadeIn(float duration) { FadeTo(1.0f, duration); }
    void FadeOut(float duration) { FadeTo(0.0f, duration); }
    void SetFaderImmediate(float value);
    float GetFader() const { return fader; }
    std::int32_t GetFadeState() const { return fadeState; }

    // Moves by rate x the remaining way per second until it passes the destination.
    void SlideTo(const CVector2& destination, float rate);
    bool IsSliding() const { return sliding; }
    // Uniform immediate scale screen height / referenceHeight, at least minimum.
    void ScaleToScreenHeight(float referenceHeight, float minimum);
    void SetIgnoreParentColor(bool ignore);

    // Logic values for game code.
    std::int32_t GetLogicButton() const { return logicButton; }
    std::int32_t GetLogicData() const { return logicData; }
    std::int32_t GetBindedKey() const { return bindedKey; }
    std::uint32_t GetLogicParam1() const { return logicParam1; }
    std::uint32_t GetLogicParam2() const { return logicParam2; }
    std::uint32_t GetLogicParam3() const { return logicParam3; }
    void SetLogicParam1(std::uint32_t value) { logicParam1 = value; }
    void SetLogicParam2(std::uint32_t value) { logicParam2 = value; }
    void SetLogicParam3(std::uint32_t value) { logicParam3 = value; }

    // Null for a control made in code.
    CControlDef* GetDef() const { return def; }
    const std::string& GetHelpTooltip() const { return helpTooltip.GetText(); }
    // An empty text turns the help tooltip off.
    void SetHelpTooltip(const std::string& text) { helpTooltip.SetText(text); }

    // Queries.
    std::uint32_t GetFlags() const { return flags; }
    bool IsEnabled() const { return (flags & CONTROL_ENABLED) != 0; }
    // The visible flag, a non-zero alpha x fader, and the pad rules.
    bool IsVisible() const;
    // The same with the absolute alpha, which takes in the parents'.
    bool IsDrawn();
    bool IsSelected() const { return (flags & CONTROL_SELECTED) != 0; }
    bool AcceptsInput() const { return (flags & CONTROL_ACCEPTS_INPUT) != 0; }
    bool CapturesGamepadInput() const { return (flags & CONTROL_CAPTURE_GAMEPAD_INPUT) != 0; }
    bool IgnoresParentVisibility() const { return ignoreParentVisible; }
    bool IgnoresCursor() const { return ignoreCursor; }
    bool IsDraggable() const { return drag.IsDraggable(); }
    bool IsDragTarget() const { return drag.IsDropTarget(); }
    bool IsHovered() const { return hovered; }
    CGUIManager* GetManager() const { return manager; }
    Audio::CSoundBankInstance* GetSoundBank() const { return soundBank; }

    // The .gui layout handle held with one reference (-1 for none).
    void SetGUIResource(std::int32_t handle);
    void ReleaseGUIResource();
    std::int32_t GetGUIResource() const { return guiResource; }

protected:
    void SetFlag(std::uint32_t flag, bool set) { flags = set ? (flags | flag) : (flags & ~flag); }
    void ClearInputState();

    std::int32_t guiResource = -1;
    CControlDef* def = nullptr;
    ChildMap children;
    std::vector<CControl*> sortedChildren;
    std::string name;
    SControlState previous;
    SControlState target;
    bool pending = false;
    CColor colour = CColor::WHITE;
    CVector2 position;
    CVector2 size;
    CVector2 scale{1.0f, 1.0f};
    CColor absColour = CColor::WHITE;
    CVector2 absPosition;
    CVector2 absSize;
    CVector2 absScale{1.0f, 1.0f};
    float fader = 1.0f;
    float faderTarget = 0.0f;
    float faderSpeed = 0.0f;
    float rotation = 0.0f;
    float absRotation = 0.0f;
    bool sendPulsedEvent = false;
    bool ignoreCursor = false;
    bool ignoreParentVisible = false;
    std::int32_t priority = 0;
    std::uint32_t flags = kControlInitialFlags;
    std::int32_t fadeState = 0;
    EGUIAnchor pivot = TOP_LEFT;
    EGUIAnchor parentPivot = TOP_LEFT;
    CGUIManager* manager;
    CControl* parent = nullptr;
    std::int32_t logicButton = 0;
    std::int32_t logicData = 0;
    std::int32_t bindedKey = 256;
    std::uint32_t logicParam1 = 0;
    std::uint32_t logicParam2 = 0;
    std::uint32_t logicParam3 = 0;
    CControlDrag drag;
    CHelpTooltip helpTooltip;
    CVector2 slideStart;
    CVector2 slideDest;
    float slideRate = 100.0f;
    bool sliding = false;
    Audio::CSoundBankInstance* soundBank = nullptr;
    bool hovered = false;
    bool leftPressed = false;
    bool rightPressed = false;

private:
    void InvalidateTransformTree();
    void StepFader(float dt);
    // The back-buffer size the layouts are laid out against.
    CVector2 ScreenSize() const;
};

} // namespace GUI
