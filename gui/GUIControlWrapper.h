#pragma once
// The handle game code drives a control tree through. A top-level wrapper
// holds the tree's root (one reference), is registered with the GUI manager
// (which feeds it input, snaps and re-lays it out) and is deleted by its
// owner; it mirrors the tree with one child wrapper per child control, in
// name order, so that named parts are found level by level. A wrapper always
// wraps a control: nothing here checks for null.

#include "core/input/InputEvent.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "gui/ControlTypes.h"

#include <cstdint>
#include <map>
#include <string>

namespace GUI {

class CControl;

class CGUIControlWrapper {
public:
    CGUIControlWrapper(CControl* control, CGUIControlWrapper* parent);
    virtual ~CGUIControlWrapper();
    CGUIControlWrapper(const CGUIControlWrapper&) = delete;
    CGUIControlWrapper& operator=(const CGUIControlWrapper&) = delete;

    // Top-level wrappers only: a child's tree is driven by its parent control.
    void Update(float dt);
    void Interpolate(float dt, float alpha);
    void Render();
    void SnapInterpolation();
    void ResetInputState();
    bool HandleInputEvent(const SInputEvent& event, bool handled);

    CControl* GetControl() const { return control; }
    CGUIControlWrapper* GetParent() const { return parent; }
    // The direct child of that name, or null: no deeper search.
    CGUIControlWrapper* FindChild(const std::string& name) const;
    // Takes over a top-level wrapper: it leaves the manager's list and its
    // control becomes a child of this one.
    void AddChild(CGUIControlWrapper* child);
    // The reverse: the wrapper is top-level again, owned by the caller.
    void RemoveChild(CGUIControlWrapper* child);
    void AddChildControl(CControl* child);
    void RemoveChildControl(CControl* child);
    bool SetName(const std::string& name);

    void SetVisible(bool visible);
    void SetEnabled(bool enabled);
    bool IsVisible() const;
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    std::int32_t GetFadeState() const;
    void SetPosition(const CVector2& value);
    void SetPositionImmediate(const CVector2& value);
    void SetSize(const CVector2& value);
    void SetSizeImmediate(const CVector2& value);
    void SetRotation(float degrees);
    void SetRotationImmediate(float degrees);
    void SetScale(const CVector2& value);
    void SetScaleImmediate(const CVector2& value);
    void SetColor(const CColor& value);
    void SetColorImmediate(const CColor& value);
    void SetAlpha(float alpha);
    void SetAlphaImmediate(float alpha);
    void SetPivot(EGUIAnchor anchor);
    void SetParentPivot(EGUIAnchor anchor);
    void SetPriority(std::int32_t priority);
    const CVector2& GetAbsoluteSize() const;
    const CVector2& GetAbsoluteScale() const;
    std::int32_t GetLogicButton() const;
    std::int32_t GetLogicData() const;

protected:
    CControl* control;
    CGUIControlWrapper* parent;
    std::map<std::string, CGUIControlWrapper*> children;
    // Top-level wrappers, adopted ones included, hold one reference.
    bool holdsControl = true;
};

} // namespace GUI
