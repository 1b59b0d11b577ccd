#pragma once
// Up to three tooltip windows for a screen or the HUD: window 1 the item
// window, window 2 an alternative item window (drawn apart, in a second
// pass), window 3 a plain text window. The item windows follow the cursor or
// sit at an anchor, kept on the back buffer; they are filled from an
// SItemTooltipInfo, which the manager also builds for skills and items.
//
// A window layout: an item window has the labels "ItemName", "ItemType",
// "ItemDesc1" to "ItemDesc3", the mark "ItemEquipped", the bitmap
// "ItemBitmap" and the panel "Background" with its child "Background2"; a
// text window has the label "ItemDesc" and the panel "Background". Missing
// parts are skipped. The windows are placed by their bottom-left corner.

#include "core/math/Color.h"
#include "core/math/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace GUI {
class CGUIControlWrapper;
}
class CArchetype;
class CSkillDef;

struct SItemTooltipInfo {
    std::string name;     // a text key or plain text
    std::string kindText; // a text key
    std::string desc1;
    std::string desc2;
    std::string desc3;
    std::string bitmap; // a texture path; empty keeps the window's picture
    CColor kindColour = CColor(1.0f, 1.0f, 1.0f, 1.0f);
    CVector2 anchor = CVector2(0.0f, 0.0f); // screen pixels
    bool anchored = false;                  // false: the window follows the cursor
    bool noEquippedMark = true;
};

class CTooltipManager {
public:
    // Added to the height of "ItemDesc1" for an item window's background.
    static constexpr float kBackgroundPadding = 56.0f;
    // Between the kind text and the equipped mark.
    static constexpr float kEquippedMarkGap = 12.0f;

    CTooltipManager();
    virtual ~CTooltipManager();
    CTooltipManager(const CTooltipManager&) = delete;
    CTooltipManager& operator=(const CTooltipManager&) = delete;

    // Builds the windows from loaded layout ids (-1: no window 2 or 3), all
    // hidden; the current windows go first. True.
    bool Create(std::int32_t layout1, std::int32_t layout2, std::int32_t layout3);
    void DestroyWindows();

    void Update(float dt);
    void Interpolate(float dt, float alpha);
    // false: windows 1 and 3; true: window 2 only.
    void Render(bool second);

    // Where an item window goes: the cursor or the anchor, kept inside the
    // back buffer by the window's on-screen size. (0, 0) for no window.
    CVector2 GetWindowPosition(const GUI::CGUIControlWrapper* window) const;

    // Shows and fills windows 1 and 2 (those that exist).
    void ShowInfo(const SItemTooltipInfo& info);
    void BuildSkillText(const CSkillDef& skill, const CVector2& position, bool anchored);
    // The item's pickup texts for its variant key; nothing without a pickup
    // component. The scroll archetypes lose their description unless kept.
    void BuildItemText(const CArchetype& archetype, const CVector2& position, bool anchored, std::uint16_t variantKey,
                       std::int32_t statsParameter, bool keepScrollDescription, bool noEquippedMark);
    // The kind's text key, writing its colour; archetype may be null.
    static std::string GetItemKindText(std::int32_t pickupType, bool unique, CColor& colour,
                                       const CArchetype* archetype);
    static bool IsScrollArchetype(const CArchetype* archetype);

    // Window 3 at (x, y) with the text key, its background fitted around it.
    void ShowExtraText(float x, float y, const std::string& text);
    // Windows 1 and 2.
    void Hide();
    void HideExtraWindow();

    GUI::CGUIControlWrapper* GetWindow(int index) const;
    const CVector2& GetAnchor() const { return anchor; }
    bool IsFollowingCursor() const { return followCursor; }

private:
    void FillWindow(GUI::CGUIControlWrapper& window, const SItemTooltipInfo& info);

    std::unique_ptr<GUI::CGUIControlWrapper> window1;
    std::unique_ptr<GUI::CGUIControlWrapper> window2;
    std::unique_ptr<GUI::CGUIControlWrapper> window3;
    CVector2 anchor = CVector2(0.0f, 0.0f);
    bool followCursor = false;
};
