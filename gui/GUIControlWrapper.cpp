/*
 * Mirrors a control tree with wrappers and forwards calls to the wrapped controls. The constructor
 * builds the mirror recursively and the destructor takes it down. References follow the tree: a
 * top-level wrapper holds its control, while a wrapper made for a child relies on the parent
 * control's hold. AddChild and RemoveChild move a wrapper between the manager's list and another
 * wrapper's map, and change the control tree in the same call.
 */
#include "gui/GUIControlWrapper.h"

#include "gui/Control.h"
#include "gui/GUIManager.h"

namespace GUI {

// Recurses through the control's children, so one call on a root wraps the whole tree. It doesn't
// register with the manager; CGUIManager::Wrap does that for top-level wrappers.
CGUIControlWrapper::CGUIControlWrapper(CControl* control, CGUIControlWrapper* parent)
    : control(control), parent(parent)
{
    control->AddRef();
    for (const auto& [childName, child] : control->GetChildren()) {
        auto* wrapper = new CGUIControlWrapper(child, this);
        // The parent control keeps its children alive.
        child->Release();
        // The reference taken by the child's constructor was just given back, so its destructor
        // must not release again.
        wrapper->holdsControl = false;
        children[childName] = wrapper;
    }
}

CGUIControlWrapper::~CGUIControlWrapper()
{
    // A wrapper with a parent is not in the manager's list. The manager is reached through the
    // control, so this has to come before the release.
    if (!parent)
        if (CGUIManager* manager = control->GetManager())
            manager->RemoveWrapper(this);
    // An adopted top-level wrapper still holds its control.
    if (holdsControl)
        control->Release();
    // Child wrappers have a parent, so they skip the manager and, unless adopted, leave their
    // control alone; it may be gone by now.
    for (auto& [childName, child] : children)
        delete child;
    children.clear();
}

void CGUIControlWrapper::Update(float dt)
{
    if (!parent)
        control->Update(dt);
}

void CGUIControlWrapper::Interpolate(float dt, float alpha)
{
    if (!parent)
        control->Interpolate(dt, alpha);
}

void CGUIControlWrapper::Render()
{
    if (!parent)
        control->Render();
}

void CGUIControlWrapper::SnapInterpolation() { control->SnapInterpolation(); }

void CGUIControlWrapper::ResetInputState() { control->ResetInputState(); }

bool CGUIControlWrapper::HandleInputEvent(const SInputEvent& event, bool handled)
{
    return control->DispatchInput(event, handled);
}

CGUIControlWrapper* CGUIControlWrapper::FindChild(const std::string& name) const
{
    const auto found = children.find(name);
    return found == children.end() ? nullptr : found->second;
}

void CGUIControlWrapper::AddChild(CGUIControlWrapper* child)
{
    // Leaves the manager's list first, so the child isn't fed input both by the manager and
    // through its new parent. Its own reference stays, as holdsControl is not cleared.
    if (CGUIManager* manager = child->control->GetManager())
        manager->RemoveWrapper(child);
    control->AddChild(child->control);
    child->parent = this;
    children[child->control->GetName()] = child;
}

void CGUIControlWrapper::RemoveChild(CGUIControlWrapper* child)
{
    // Has to come before control->RemoveChild, which could otherwise drop the last reference. An
    // adopted wrapper still has its own and takes no second one.
    if (!child->holdsControl) {
        // The wrapper takes the hold the parent control gives up.
        child->control->AddRef();
        child->holdsControl = true;
    }
    control->RemoveChild(child->control);
    children.erase(child->control->GetName());
    child->parent = nullptr;
    if (CGUIManager* manager = child->control->GetManager())
        manager->AddWrapper(child);
}

// This and RemoveChildControl change the control tree only: the children map keeps its entries, so
// FindChild doesn't find a control added this way.
void CGUIControlWrapper::AddChildControl(CControl* child) { control->AddChild(child); }

void CGUIControlWrapper::RemoveChildControl(CControl* child) { control->RemoveChild(child); }

bool CGUIControlWrapper::SetName(const std::string& name) { return control->SetName(name); }

void CGUIControlWrapper::SetVisible(bool visible) { control->SetVisible(visible); }
void CGUIControlWrapper::SetEnabled(bool enabled) { control->SetEnabled(enabled); }
bool CGUIControlWrapper::IsVisible() const { return control->IsVisible(); }
void CGUIControlWrapper::FadeIn(float seconds) { control->FadeIn(seconds); }
void CGUIControlWrapper::FadeOut(float seconds) { control->FadeOut(seconds); }
std::int32_t CGUIControlWrapper::GetFadeState() const { return control->GetFadeState(); }
void CGUIControlWrapper::SetPosition(const CVector2& value) { control->SetPosition(value); }
void CGUIControlWrapper::SetPositionImmediate(const CVector2& value) { control->SetPositionImmediate(value); }
void CGUIControlWrapper::SetSize(const CVector2& value) { control->SetSize(value); }
void CGUIControlWrapper::SetSizeImmediate(const CVector2& value) { control->SetSizeImmediate(value); }
void CGUIControlWrapper::SetRotation(float degrees) { control->SetRotation(degrees); }
void CGUIControlWrapper::SetRotationImmediate(float degrees) { control->SetRotationImmediate(degrees); }
void CGUIControlWrapper::SetScale(const CVector2& value) { control->SetScale(value); }
void CGUIControlWrapper::SetScaleImmediate(const CVector2& value) { control->SetScaleImmediate(value); }
void CGUIControlWrapper::SetColor(const CColor& value) { control->SetColorAndRefresh(value); }
void CGUIControlWrapper::SetColorImmediate(const CColor& value) { control->SetColorImmediate(value); }
void CGUIControlWrapper::SetAlpha(float alpha) { control->SetAlpha(alpha); }
void CGUIControlWrapper::SetAlphaImmediate(float alpha) { control->SetAlphaImmediate(alpha); }
void CGUIControlWrapper::SetPivot(EGUIAnchor anchor) { control->SetPivot(anchor); }
void CGUIControlWrapper::SetParentPivot(EGUIAnchor anchor) { control->SetParentPivot(anchor); }
void CGUIControlWrapper::SetPriority(std::int32_t priority) { control->SetPriority(priority); }
const CVector2& CGUIControlWrapper::GetAbsoluteSize() const { return control->GetAbsoluteSize(); }
const CVector2& CGUIControlWrapper::GetAbsoluteScale() const { return control->GetAbsoluteScale(); }
std::int32_t CGUIControlWrapper::GetLogicButton() const { return control->GetLogicButton(); }
std::int32_t CGUIControlWrapper::GetLogicData() const { return control->GetLogicData(); }

} // namespace GUI
