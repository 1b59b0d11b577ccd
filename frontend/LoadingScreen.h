#pragma once
// The client's loading screen: "GUI/Loading.gui" drawn over everything while
// a mode or a level loads. Without a tip it shows the game's title on its
// glow ("DefBitmap"); with one, the tip's text ("TipText") and, when the tip
// names one, its picture ("TipBitmap") in the title's place. Laid out for a
// screen 1080 pixels high and scaled to the screen's height.

#include "net/ClientServices.h"

#include <memory>

namespace GUI {
class CGUIControlWrapper;
}

class CLoadingScreen {
public:
    static constexpr float kReferenceHeight = 1080.0f;

    CLoadingScreen();
    ~CLoadingScreen();
    CLoadingScreen(const CLoadingScreen&) = delete;
    CLoadingScreen& operator=(const CLoadingScreen&) = delete;

    // False when the layout does not load. Without a GUI manager (a headless
    // client) there is nothing to draw and the screen loads all the same.
    bool Load(const char* layout);
    void Show(const SLoadingScreenView& view);
    void Hide();
    bool IsShown() const { return shown; }
    void Update(float dt);
    void Render();

    GUI::CGUIControlWrapper* GetGUI() const { return gui.get(); }

private:
    std::unique_ptr<GUI::CGUIControlWrapper> gui;
    bool shown = false;
};
