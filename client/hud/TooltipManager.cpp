/*
 * Turns a skill, an item or a plain text into tooltip windows on the screen. The two Build methods
 * flatten their source into an SItemTooltipInfo and hand it to ShowInfo, which stores the anchor
 * mode and fills windows 1 and 2. Update then moves those two after the cursor or the anchor for
 * as long as they are visible. Window 3 has its own path: ShowExtraText places it, and Update just
 * advances it. Create has to run first, since a null window is passed over without any error.
 */
#include "client/hud/TooltipManager.h"

#include "core/input/InputManager.h"
#include "engine/device/Rasterizer.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/rules/Skill.h"
#include "game/world/Archetype.h"
#include "gui/Control.h"
#include "gui/ControlTypes.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"

#include <algorithm>

namespace {

// Takes a null parent and gives null for a missing part, so FillWindow can ask for a part by name
// and test one pointer.
GUI::CControl* Part(GUI::CGUIControlWrapper* parent, const char* name)
{
    GUI::CGUIControlWrapper* found = parent ? parent->FindChild(name) : nullptr;
    return found ? found->GetControl() : nullptr;
}

GUI::CLabel* LabelPart(GUI::CGUIControlWrapper* parent, const char* name)
{
    GUI::CControl* control = Part(parent, name);
    // The type is checked before the cast: a layout may use the same name for another kind of
    // control, which then counts as missing.
    return control && control->GetControlType() == GUI::CONTROL_TYPE_LABEL ? static_cast<GUI::CLabel*>(control)
                                                                           : nullptr;
}

std::unique_ptr<GUI::CGUIControlWrapper> BuildWindow(std::int32_t layout)
{
    GUI::CGUIManager* gui = GetGUIManager();
    // A negative id gives null, which the rest of the class reads as "no such window".
    if (layout < 0 || !gui)
        return nullptr;
    std::unique_ptr<GUI::CGUIControlWrapper> window(gui->LoadGUIResource(layout));
    // Starts hidden, so the first FillWindow takes its not-visible branch and places the window at
    // once.
    if (window)
        window->SetVisible(false);
    return window;
}

void Destroy(std::unique_ptr<GUI::CGUIControlWrapper>& window) { window.reset(); }

// The height a line takes in its window: nothing for an empty line.
float LineHeight(const GUI::CLabel* label, bool empty)
{
    return label && !empty ? label->GetTargetState().size.y : 0.0f;
}

// Matched by name in IsScrollArchetype. A name added here also makes BuildItemText drop that
// item's description unless the caller keeps it.
constexpr const char* kScrollArchetypes[] = {"JUVO_SCROLL", "JUVO_SCROLLGUACA", "JUVO_SCROLLTF2"};

} // namespace

// Defined here, as is the destructor, because unique_ptr needs the full CGUIControlWrapper type
// and the header only declares it.
CTooltipManager::CTooltipManager() = default;

CTooltipManager::~CTooltipManager() { DestroyWindows(); }

bool CTooltipManager::Create(std::int32_t layout1, std::int32_t layout2, std::int32_t layout3)
{
    DestroyWindows();
    window1 = BuildWindow(layout1);
    window2 = BuildWindow(layout2);
    window3 = BuildWindow(layout3);
    return true;
}

void CTooltipManager::DestroyWindows()
{
    Destroy(window3);
    Destroy(window2);
    Destroy(window1);
}

void CTooltipManager::Update(float dt)
{
    for (GUI::CGUIControlWrapper* window : {window1.get(), window2.get()}) {
        if (!window)
            continue;
        window->SnapInterpolation();
        // A hidden window is not moved here; FillWindow places it when it is shown again.
        if (window->IsVisible())
            window->SetPosition(GetWindowPosition(window));
        window->Update(dt);
    }
    // No position is set for window 3: it stays where ShowExtraText put it, whatever the cursor
    // does.
    if (window3) {
        window3->SnapInterpolation();
        window3->Update(dt);
    }
}

void CTooltipManager::Interpolate(float dt, float alpha)
{
    for (GUI::CGUIControlWrapper* window : {window1.get(), window2.get(), window3.get()})
        if (window)
            window->Interpolate(dt, alpha);
}

void CTooltipManager::Render(bool second)
{
    if (second) {
        if (window2)
            window2->Render();
        return;
    }
    if (window1)
        window1->Render();
    if (window3)
        window3->Render();
}

CVector2 CTooltipManager::GetWindowPosition(const GUI::CGUIControlWrapper* window) const
{
    if (!window)
        return CVector2(0.0f, 0.0f);
    // The anchor is also the fallback when the window should follow the cursor but there is no
    // input manager.
    CVector2 position = anchor;
    if (followCursor)
        if (const CInputManager* input = GetInputManager())
            position = input->GetCursorPosition();
    // Without a rasterizer the screen counts as 0 by 0, and the limits below then put the window
    // in the top left corner.
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    if (const Engine::CRasterizer* rasterizer = Engine::GetRasterizer()) {
        screenWidth = static_cast<float>(rasterizer->GetBackBufferWidth());
        screenHeight = static_cast<float>(rasterizer->GetBackBufferHeight());
    }
    const CVector2 size = window->GetAbsoluteSize();
    // A window larger than the screen keeps its left and top edges on it.
    position.x = std::max(std::min(position.x, screenWidth - size.x), 0.0f);
    // y is the window's bottom edge, so its least value is the window's height. On a 1280 by 720
    // screen, a 300 by 200 window with the cursor at (1200, 50) goes to (980, 200): right edge at
    // 1280, top edge at 0.
    position.y = std::max(std::min(position.y, screenHeight), size.y);
    return position;
}

void CTooltipManager::FillWindow(GUI::CGUIControlWrapper& window, const SItemTooltipInfo& info)
{
    // A window coming out of hiding jumps to its place. One already visible only gets new contents
    // here and is moved by Update.
    if (!window.IsVisible()) {
        window.SetPositionImmediate(GetWindowPosition(&window));
        window.SetVisible(true);
    }
    if (GUI::CLabel* name = LabelPart(&window, "ItemName"))
        name->SetText(info.name, true);
    GUI::CLabel* kind = LabelPart(&window, "ItemType");
    if (kind) {
        kind->SetText(info.kindText, true);
        kind->SetColorImmediate(info.kindColour);
    }
    if (GUI::CControl* equipped = Part(&window, "ItemEquipped")) {
        equipped->SetVisible(!info.noEquippedMark);
        // The mark keeps its own y and moves to the right of the kind text, so this runs after
        // that text is set. With the kind label at x 20 and 80 wide, the mark goes to 20 + 80 + 12
        // = 112.
        if (!info.noEquippedMark && kind) {
            const CVector2& kindAt = kind->GetTargetState().position;
            equipped->SetPositionImmediate(CVector2(kindAt.x + kind->GetTargetState().size.x + kEquippedMarkGap,
                                                    equipped->GetTargetState().position.y));
        }
    }
    GUI::CLabel* desc1 = LabelPart(&window, "ItemDesc1");
    GUI::CLabel* desc2 = LabelPart(&window, "ItemDesc2");
    GUI::CLabel* desc3 = LabelPart(&window, "ItemDesc3");
    if (desc1)
        desc1->SetText(info.desc1, true);
    if (desc2) {
        // The description lines are stacked from the top down, each placed by the target state of
        // the one above, so the order desc1, desc2, desc3 matters. If the label above is missing,
        // the line keeps its present position.
        if (desc1) {
            const CVector2& above = desc1->GetTargetState().position;
            desc2->SetPositionImmediate(CVector2(above.x, above.y + desc1->GetTargetState().size.y));
        }
        desc2->SetText(info.desc2, true);
    }
    if (desc3) {
        if (desc2) {
            const CVector2& above = desc2->GetTargetState().position;
            desc3->SetPositionImmediate(CVector2(above.x, above.y + desc2->GetTargetState().size.y));
        }
        desc3->SetText(info.desc3, true);
    }
    GUI::CGUIControlWrapper* background = window.FindChild("Background");
    GUI::CGUIControlWrapper* inner = background ? background->FindChild("Background2") : nullptr;
    if (background && inner) {
        // The first description counts even when its text is empty; the other two add height only
        // when they have text. Heights of 40 and 18 for the first and third, with the second
        // empty, give 40 + 56 + 0 + 18 = 114. Both panels get this height and keep their own
        // widths.
        const float height = LineHeight(desc1, false) + kBackgroundPadding + LineHeight(desc2, info.desc2.empty()) +
                             LineHeight(desc3, info.desc3.empty());
        for (GUI::CGUIControlWrapper* panel : {background, inner})
            panel->SetSizeImmediate(CVector2(panel->GetControl()->GetTargetState().size.x, height));
    }
    if (!info.bitmap.empty()) {
        GUI::CControl* bitmap = Part(&window, "ItemBitmap");
        if (bitmap && bitmap->GetControlType() == GUI::CONTROL_TYPE_BITMAP)
            static_cast<GUI::CBitmap*>(bitmap)->SetTexture(info.bitmap);
    }
}

void CTooltipManager::ShowInfo(const SItemTooltipInfo& info)
{
    // Stored before the windows are filled, because FillWindow asks GetWindowPosition, which reads
    // both members. Update goes on using them until the next ShowInfo.
    anchor = info.anchor;
    followCursor = !info.anchored;
    if (window1)
        FillWindow(*window1, info);
    if (window2)
        FillWindow(*window2, info);
}

void CTooltipManager::BuildSkillText(const CSkillDef& skill, const CVector2& position, bool anchored)
{
    SItemTooltipInfo info;
    info.name = skill.GetName();
    // The first step texture wins over the skill's own texture, which is used when there are no
    // steps.
    info.bitmap = skill.GetStepTextures().empty() ? skill.GetTexture() : skill.GetStepTextures().front();
    info.desc1 = skill.GetDesc();
    info.kindText = "TEXT_SKILL";
    info.kindColour = CColor(218.0f / 255.0f, 107.0f / 255.0f, 84.0f / 255.0f, 1.0f);
    info.anchor = position;
    info.anchored = anchored;
    // desc2 and desc3 stay empty and noEquippedMark keeps its default, so a skill shows one
    // description and no mark.
    ShowInfo(info);
}

void CTooltipManager::BuildItemText(const CArchetype& archetype, const CVector2& position, bool anchored,
                                    std::uint16_t variantKey, std::int32_t statsParameter,
                                    bool keepScrollDescription, bool noEquippedMark)
{
    // An archetype without a pickup component returns before ShowInfo, so the windows keep what
    // they showed, visible or not.
    const auto* pickup = dynamic_cast<const CComponentPickupDef*>(archetype.GetComponentDef(COMPONENT_PICKUP));
    if (!pickup)
        return;
    SItemTooltipInfo info;
    // The same variant key goes into the name, texture, description and stats calls, so that all
    // of them speak of one variant of the item.
    info.name = pickup->GetRandomName(variantKey);
    info.bitmap = pickup->GetInventoryTexture(variantKey);
    info.desc1 = pickup->GetRandomDesc(variantKey);
    if (!keepScrollDescription && IsScrollArchetype(&archetype))
        info.desc1.clear();
    pickup->BuildStatsText(info.desc2, variantKey, statsParameter);
    info.desc3 = pickup->GetQuote();
    info.kindText = GetItemKindText(pickup->GetPickupType(), pickup->HasFlag(PICKUP_FLAG_UNIQUE), info.kindColour,
                                    &archetype);
    info.anchor = position;
    info.anchored = anchored;
    info.noEquippedMark = noEquippedMark;
    ShowInfo(info);
}

bool CTooltipManager::IsScrollArchetype(const CArchetype* archetype)
{
    if (!archetype)
        return false;
    return std::any_of(std::begin(kScrollArchetypes), std::end(kScrollArchetypes),
                       [&](const char* name) { return archetype->GetName() == name; });
}

// The order of the tests decides when several fit. A unique weapon is still a wand, a unique doll
// is a unique relic, and a scroll archetype whose pickup type is relic shows as a relic. Each
// branch writes the colour before it returns, so the caller's value is always replaced.
std::string CTooltipManager::GetItemKindText(std::int32_t pickupType, bool unique, CColor& colour,
                                             const CArchetype* archetype)
{
    if (pickupType == PICKUP_WEAPON) {
        colour = CColor(0.1f, 0.3f, 0.8f, 1.0f);
        return "TEXT_WAND";
    }
    if (unique) {
        colour = CColor(0.3f, 1.0f, 0.7f, 1.0f);
        return "TEXT_RELIC_UNIQUE";
    }
    if (pickupType == PICKUP_ZUMBRA) {
        colour = CColor(0.4f, 0.9f, 0.45f, 1.0f);
        return "TEXT_ZUMBRADOLL";
    }
    if (pickupType == PICKUP_RELIC) {
        colour = CColor(0.3f, 1.0f, 0.7f, 1.0f);
        return "TEXT_RELIC";
    }
    if (IsScrollArchetype(archetype)) {
        colour = CColor(0.8f, 0.5f, 0.1f, 1.0f);
        return "TEXT_SCROLL";
    }
    colour = CColor(0.9f, 0.7f, 0.3f, 1.0f);
    return "TEXT_ITEM";
}

void CTooltipManager::ShowExtraText(float x, float y, const std::string& text)
{
    if (!window3)
        return;
    // The position is used as given, without the screen limits that GetWindowPosition applies to
    // the item windows.
    window3->SetPosition(CVector2(x, y));
    window3->SetVisible(true);
    GUI::CLabel* desc = LabelPart(window3.get(), "ItemDesc");
    if (desc)
        desc->SetText(text, true);
    GUI::CGUIControlWrapper* background = window3->FindChild("Background");
    if (desc && background) {
        const CVector2& size = desc->GetAbsoluteSize();
        const CVector2& at = desc->GetTargetState().position;
        // Measured after the text is set. The label's x offset is counted on both sides and its y
        // offset once: a 200 by 40 label at (10, 8) gives a 220 by 48 panel.
        background->SetSizeImmediate(CVector2(size.x + 2.0f * at.x, size.y + at.y));
    }
}

void CTooltipManager::Hide()
{
    if (window1)
        window1->SetVisible(false);
    if (window2)
        window2->SetVisible(false);
}

void CTooltipManager::HideExtraWindow()
{
    if (window3)
        window3->SetVisible(false);
}

// Indices count from 1, and others give null. The manager keeps ownership: the pointer is good
// until Create, DestroyWindows or the destructor runs.
GUI::CGUIControlWrapper* CTooltipManager::GetWindow(int index) const
{
    switch (index) {
    case 1:
        return window1.get();
    case 2:
        return window2.get();
    case 3:
        return window3.get();
    default:
        return nullptr;
    }
}
