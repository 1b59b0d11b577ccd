#pragma once
// The library: a card for every item of the item library, lit once the
// player has found the item, marked while it is new, and the item's tooltip
// over the lit card under the cursor. Leaving the screen marks the new cards
// seen.

#include "client/hud/TooltipManager.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/rules/GameInfo.h"
#include "net/GameMode.h"

#include <cstdint>
#include <memory>

namespace GUI {
class CGUIControlWrapper;
}

class CLibraryState : public IGameModeState, public IDialogBoxOpener {
public:
    static constexpr const char* kLayout = "GUI/Library.gui";
    static constexpr const char* kTooltipLayout = "GUI/ItemTooltip.gui";
    static constexpr std::uint32_t kCardSize = 128;
    static constexpr float kFadeSeconds = 0.5f;
    // The profile's library-card states.
    static constexpr std::uint8_t kCardLocked = 0;
    static constexpr std::uint8_t kCardNew = 1;
    static constexpr std::uint8_t kCardSeen = 2;

    explicit CLibraryState(IGameMode* mode) : IGameModeState(mode) {}
    ~CLibraryState() override { CLibraryState::Unload(); }

    bool Load() override;
    void Unload() override;
    void ActiveUpdate(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    std::int32_t GetStateId() const override { return STATE_LIBRARY; }
    void Enter() override;
    void Leave() override;
    bool OnInputEvent(const SInputEvent&) override { return false; }
    void OnGUIEvent(const GUI::SGUIEvent& event) override;

    // Rebuilds the cards from the library and the profile.
    void FillCards();
    // The table the screen lists; null: the client's game info.
    void SetLibraryTable(const CGameInfo::LibraryTable* table) { libraryOverride = table; }

    GUI::CGUIControlWrapper* GetLayout() const { return root.get(); }
    GUI::CGUIControlWrapper* GetPanel() const { return panel; }
    CTooltipManager* GetTooltips() const { return tooltips.get(); }
    std::int32_t GetTooltipLayout() const { return tooltipLayout; }

private:
    const CGameInfo::LibraryTable* Library() const;

    std::unique_ptr<GUI::CGUIControlWrapper> root;
    GUI::CGUIControlWrapper* panel = nullptr; // under root
    std::unique_ptr<CTooltipManager> tooltips;
    std::int32_t tooltipLayout = -1;
    const CGameInfo::LibraryTable* libraryOverride = nullptr;
};
