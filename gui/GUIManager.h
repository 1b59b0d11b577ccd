#pragma once
// The GUI service: one instance for the program, created at start-up after
// the input manager. It is the resource manager of .gui layouts (kind 24),
// the factory of control trees built from them, the holder of the screen
// size layouts are laid out against, and the source of generated control
// names. Main thread only.

#include "engine/resources/ResourceManager.h"
#include "gui/GUIDef.h"

#include <cstdint>
#include <string>

namespace GUI {

class CControl;
class CControlDef;

class CGUIManager : public CResourceManager<CGUIDef, kResourceGui> {
public:
    static constexpr const char* kDefaultFontPath = "Fonts/Arial16.fnt";

    CGUIManager() = default;
    ~CGUIManager() override;

    // Replaces the program's instance with a new one and runs its Init; false
    // (and no instance) when Init fails.
    static bool Create();
    static void Destroy();

    // Shuts down first, so a second Init starts clean.
    bool Init() override;
    void Shutdown() override;
    CGUIDef* CreateResource(int param) override;

    // Bare control trees with one reference, the caller's; null when nothing
    // could be built.
    CControl* CreateControlTree(CControlDef* definition);
    // The root holds the layout handle, so the layout stays loaded while it lives.
    CControl* InstantiateGUI(std::int32_t handle);
    CControl* InstantiateGUIFile(const char* path);

    // "DEFAULT_CONTROL_%u" from a counter that runs for the whole program.
    std::string GenerateDefaultName();

    // Per frame.
    void Update(float dt);
    void Render();
    void SnapInterpolation();
    // The root follows the new size at once; true.
    bool SetResolution(std::uint32_t width, std::uint32_t height);
    std::uint32_t GetScreenWidth() const { return screenWidth; }
    std::uint32_t GetScreenHeight() const { return screenHeight; }

    // The font of labels without their own; -1 when it could not be loaded.
    std::int32_t GetDefaultFont() const { return defaultFont; }
    // The screen-sized container centred on the screen; null before Init.
    CControl* GetRoot() const { return root; }

    // Hides the help tooltip when it shows the control's text.
    void HideHelpTooltip(CControl* control);

private:
    void ReleaseOwnControls();
    void LayOutRoot();

    CControl* root = nullptr;
    std::int32_t defaultFont = -1;
    std::uint32_t controlCounter = 0;
    CControl* tooltip = nullptr;
    CControl* tooltipOwner = nullptr;
    std::uint32_t screenWidth = 1;
    std::uint32_t screenHeight = 1;
};

} // namespace GUI

// The program's GUI manager (GUI::CGUIManager::Create and Destroy).
bool CreateGUIManager();
void DestroyGUIManager();
GUI::CGUIManager* GetGUIManager();
