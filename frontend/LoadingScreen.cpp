/*
 * Loads one GUI layout and shows it with either a tip or the title. Load puts the layout in place
 * hidden, Show fills, scales and reveals it, and Update and Render act only while a layout exists
 * and the screen is shown.
 */
#include "frontend/LoadingScreen.h"

#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"

CLoadingScreen::CLoadingScreen() = default;
CLoadingScreen::~CLoadingScreen() = default;

bool CLoadingScreen::Load(const char* layout)
{
    // The old layout goes first, so a failed load leaves no layout instead of the previous one.
    gui.reset();
    shown = false;
    GUI::CGUIManager* manager = GetGUIManager();
    if (!manager)
        return true;
    gui.reset(layout ? manager->LoadGUI(layout) : nullptr);
    if (!gui)
        return false;
    gui->SetVisible(false);
    return true;
}

void CLoadingScreen::Show(const SLoadingScreenView& view)
{
    // Set before the layout check, so IsShown is also true on a headless client.
    shown = true;
    if (!gui)
        return;
    const bool tip = view.withTip && !view.tipText.empty();
    // A picture needs a tip with text: a texture name with empty text still shows the title.
    const bool picture = tip && !view.tipTexture.empty();
    if (GUI::CGUIControlWrapper* text = gui->FindChild("TipText")) {
        GUI::CGUILabelWrapper label(*text);
        if (label.IsOfKind())
            label.SetText(tip ? view.tipText : std::string(), true);
        text->SetVisible(tip);
    }
    if (GUI::CGUIControlWrapper* bitmap = gui->FindChild("TipBitmap")) {
        GUI::CGUIBitmapWrapper image(*bitmap);
        if (picture && image.IsOfKind())
            image.SetTexture(view.tipTexture);
        bitmap->SetVisible(picture);
    }
    if (GUI::CGUIControlWrapper* title = gui->FindChild("DefBitmap"))
        title->SetVisible(!picture);
    gui->GetControl()->ScaleToScreenHeight(kReferenceHeight, 0.0f);
    gui->SetVisible(true);
}

void CLoadingScreen::Hide()
{
    shown = false;
    if (gui)
        gui->SetVisible(false);
}

void CLoadingScreen::Update(float dt)
{
    if (gui && shown)
        gui->Update(dt);
}

void CLoadingScreen::Render()
{
    if (gui && shown)
        gui->Render();
}
