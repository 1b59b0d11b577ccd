#include "gui/MsgBox.h"

#include "gui/Control.h"

namespace GUI {

CMsgBox::CMsgBox(CGUIManager* manager, IMsgBoxOpener* opener, std::int32_t priority)
    : manager(manager), opener(opener), priority(priority)
{
}

CMsgBox::~CMsgBox()
{
    if (root)
        root->Release();
}

void CMsgBox::Update(float dt)
{
    elapsed += dt;
    if (root)
        root->Update(dt);
}

void CMsgBox::Render()
{
    if (root)
        root->Render();
}

bool CMsgBox::HandleInput(const SInputEvent& event, bool handled)
{
    if (!root || !root->IsVisible() || !root->IsEnabled())
        return false;
    return root->DispatchInput(event, handled);
}

void CMsgBox::ResetInputState()
{
    if (root)
        root->ResetInputState();
}

void CMsgBox::OnResolutionChanged()
{
    if (root)
        root->OnResolutionChanged();
}

void CMsgBox::OnGUIEvent(const SGUIEvent&) {}

} // namespace GUI
