/*
 * Puts a loaded GUI layout behind the panel interface. Loading checks the manager, the handle and
 * the wrapper before a panel is built, so the methods can use the wrapper without testing it; most
 * simply forward, while the label and progress setters first find a control and check its kind.
 */
#include "client/components/ClientPanel.h"

#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"
#include "gui/controls/ProgressBar.h"

#include <new>

// The wrapper must not be null: the methods dereference it unchecked, and the destructor deletes
// it.
CGUIClientPanel::CGUIClientPanel(GUI::CGUIControlWrapper* wrapper) : wrapper(wrapper) {}

CGUIClientPanel::~CGUIClientPanel() { delete wrapper; }

GUI::CGUIControlWrapper* CGUIClientPanel::Find(const std::string& name) const
{
    // A name that matches no child can come back as null, which both setters turn into false.
    return name.empty() ? wrapper : wrapper->FindChild(name);
}

void CGUIClientPanel::SetVisible(bool visible) { wrapper->SetVisible(visible); }
bool CGUIClientPanel::IsVisible() const { return wrapper->IsVisible(); }
void CGUIClientPanel::FadeIn(float seconds) { wrapper->FadeIn(seconds); }
void CGUIClientPanel::FadeOut(float seconds) { wrapper->FadeOut(seconds); }
void CGUIClientPanel::SnapInterpolation() { wrapper->SnapInterpolation(); }

void CGUIClientPanel::MoveTo(const CVector2& point, bool immediate)
{
    if (immediate)
        wrapper->SetPositionImmediate(point);
    else
        wrapper->SetPosition(point);
}

bool CGUIClientPanel::SetLabel(const std::string& name, const std::string& text, bool localise)
{
    GUI::CGUIControlWrapper* found = Find(name);
    if (!found)
        return false;
    // A temporary typed view over the found control; IsOfKind has to pass before the text is set.
    GUI::CGUILabelWrapper label(*found);
    if (!label.IsOfKind())
        return false;
    label.SetText(text, localise);
    return true;
}

bool CGUIClientPanel::SetProgress(const std::string& name, float percent, bool immediate)
{
    GUI::CGUIControlWrapper* found = Find(name);
    GUI::CControl* control = found ? found->GetControl() : nullptr;
    if (!control || control->GetControlType() != GUI::CONTROL_TYPE_PROGRESS_BAR)
        return false;
    // The type check above is what makes this static_cast valid.
    auto* bar = static_cast<GUI::CProgressBar*>(control);
    if (immediate)
        bar->SetValue(percent);
    else
        bar->SetPercent(percent);
    return true;
}

void CGUIClientPanel::Update(float dt) { wrapper->Update(dt); }
void CGUIClientPanel::Interpolate(float dt, float alpha) { wrapper->Interpolate(dt, alpha); }
void CGUIClientPanel::Render() { wrapper->Render(); }

std::unique_ptr<IClientPanel> LoadClientPanel(std::int32_t layoutHandle)
{
    GUI::CGUIManager* manager = GetGUIManager();
    GUI::CGUIControlWrapper* wrapper = manager && layoutHandle != -1 ? manager->LoadGUIResource(layoutHandle) : nullptr;
    if (!wrapper)
        return nullptr;
    auto* panel = new (std::nothrow) CGUIClientPanel(wrapper);
    // No panel took ownership, so the wrapper is deleted here or it would leak. The return below
    // then holds null.
    if (!panel)
        delete wrapper;
    return std::unique_ptr<IClientPanel>(panel);
}
