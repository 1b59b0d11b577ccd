/*
 * Shows three kinds of on-screen message: one level title, a list of event banners and a list of
 * floating texts. Init must acquire the fonts and layouts first; the Show and Add methods then
 * create records, Update ages, moves and deletes them, Interpolate blends for the frame and Render
 * draws. Banners own their GUI controls through raw pointers, so whatever drops a banner deletes
 * its control first. Projection, fonts and floating-text drawing go through a replaceable canvas,
 * while the title and banners are drawn by the GUI controls themselves.
 */
#include "game/presentation/HUDMessageManager.h"

#include "core/math/Random.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/FontManager.h"
#include "engine/scene/nodes/Camera.h"
#include "game/rules/GameInfo.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kReferenceHeight = 1080.0f;
constexpr float kBannerDropY = 100.0f;

// Looks the engine objects up on each call and keeps none, so it holds no stale pointer if the
// rasterizer or camera is replaced. When one is absent a query gives false, 0 or -1 and a draw
// does nothing.
class CEngineHUDCanvas final : public IHUDMessageCanvas {
public:
    bool WorldToScreen(const CVector3& point, std::int32_t out[2]) override
    {
        Engine::CCamera* camera = Engine::GetActiveCamera();
        return camera && camera->WorldToScreen(point, out);
    }
    float GetBackBufferHeight() const override
    {
        const Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        return rasterizer ? static_cast<float>(rasterizer->GetBackBufferHeight()) : 0.0f;
    }
    std::int32_t AcquireFont(const char* path) override
    {
        Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        Engine::CFontManager* fonts = rasterizer ? rasterizer->GetFontManager() : nullptr;
        // -1 means no font, the value Init and ReleaseGUIs test for.
        return fonts ? fonts->Acquire(path) : -1;
    }
    void ReleaseFont(std::int32_t font) override
    {
        Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        if (Engine::CFontManager* fonts = rasterizer ? rasterizer->GetFontManager() : nullptr)
            fonts->Release(font);
    }
    void DrawRect(const CVector2& corner0, const CVector2& corner1, const CColor& colour, std::int32_t sourceBlend,
                  std::int32_t destBlend) override
    {
        if (Engine::CPrimitives2D* primitives = Primitives())
            primitives->DrawRect(corner0, corner1, colour, sourceBlend, destBlend);
    }
    void AddText(std::int32_t flags, const CVector2& position, const CVector2& size, const char* text,
                 std::int32_t font, const CColor& colour, bool effect, const CColor& effectColour,
                 const CVector2& effectOffset) override
    {
        if (Engine::CPrimitives2D* primitives = Primitives())
            primitives->AddText(flags, position, size, 0.0f, text, font, colour, effect, effectColour, effectOffset,
                                -1);
    }

private:
    static Engine::CPrimitives2D* Primitives()
    {
        Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        return rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
    }
};

struct SStatMessage {
    const char* title; // null: nothing shown
    CColor colour;
};

const CColor kGood(0.0f, 0.8f, 0.0f, 1.0f);
const CColor kBad(1.0f, 0.0f, 0.0f, 1.0f);
const CColor kGold(1.0f, 0.8f, 0.0f, 1.0f);

// Index = notification id; 18 to 22 are the god cards.
const SStatMessage kStatMessages[] = {
    {nullptr, CColor()},
    {"TEXT_GUIMSG_SECRETFOUND", kGood},
    {"TEXT_GUIMSG_QUESTITEMFOUND", kGood},
    {"TEXT_GUIMSG_HEALTHINCR", kGood},
    {"TEXT_GUIMSG_HEALTHDECR", kBad},
    {"TEXT_GUIMSG_DAMAGEINCR", kGood},
    {"TEXT_GUIMSG_DAMAGEDECR", kBad},
    {"TEXT_GUIMSG_SPEEDINCR", kGood},
    {"TEXT_GUIMSG_SPEEDDECR", kBad},
    {"TEXT_GUIMSG_ATTACKRATE", kGood},
    {nullptr, CColor()}, // a slower attack is not announced
    {"TEXT_GUIMSG_ALLSTATS", kGood},
    {"TEXT_GUIMSG_EXTRA_LIFE", kGood},
    {"TEXT_GUIMSG_INVENTORY", kGood},
    {"TEXT_GUIMSG_HEAL", kGood},
    {"TEXT_GUIMSG_DAMAGEBUFF", kGood},
    {"TEXT_GUIMSG_SPEEDBUFF", kGood},
    {"TEXT_GUIMSG_CRITBUFF", kGood},
    {nullptr, CColor()},
    {nullptr, CColor()},
    {nullptr, CColor()},
    {nullptr, CColor()},
    {nullptr, CColor()},
    {"TEXT_GUIMSG_BUYITEM", kGold},
    {"TEXT_GUIMSG_NEWJUVO_UNLOCKED", CColor(1.0f, 0.5f, 0.0f, 1.0f)},
    {"TEXT_GUIMSG_RESURRECT_BY_ITEM", kGold},
    {"TEXT_GUIMSG_RESURRECT_NOT_BY_ITEM", kGold},
};

// Indexed by notification id minus kFirstGodCard, so the order must follow the ids: 18 is ERZULIE
// and 19 is DAMBALLAH.
const char* const kGodCards[] = {"ERZULIE", "DAMBALLAH", "GHEDE", "LEGBA", "BRIGITTE"};

CVector2 Lerp(const CVector2& from, const CVector2& to, float alpha)
{
    return CVector2(from.x + (to.x - from.x) * alpha, from.y + (to.y - from.y) * alpha);
}

// A null layout or one without the named child is skipped, so a layout may leave out a label.
void SetLabel(GUI::CGUIControlWrapper* gui, const char* name, const std::string& text, bool localise)
{
    if (!gui)
        return;
    if (GUI::CGUIControlWrapper* child = gui->FindChild(name))
        GUI::CGUILabelWrapper(*child).SetText(text, localise);
}

} // namespace

// One canvas, built on first use and shared by all managers that have none of their own set.
IHUDMessageCanvas& GetEngineHUDCanvas()
{
    static CEngineHUDCanvas canvas;
    return canvas;
}

CHUDMessageManager::CHUDMessageManager(CClientWorld* world) : world(world) {}

CHUDMessageManager::~CHUDMessageManager()
{
    ClearMessages();
    delete levelTitle;
}

// Null goes back to the engine's canvas. Fonts are released through whichever canvas is current,
// so set it before Init and keep it until ReleaseGUIs.
void CHUDMessageManager::SetCanvas(IHUDMessageCanvas* newCanvas) { canvas = newCanvas; }

IHUDMessageCanvas& CHUDMessageManager::Canvas() const { return canvas ? *canvas : GetEngineHUDCanvas(); }

bool CHUDMessageManager::IsRogueLike() const { return world && world->IsRogueLike(); }

// Stops at the first required resource it can't get and keeps what it already has; ReleaseGUIs
// gives that back, skipping handles that are -1.
bool CHUDMessageManager::Init(CGameInfo* info)
{
    gameInfo = info;
    titleFont = Canvas().AcquireFont(kTitleFont);
    if (titleFont == -1)
        return false;
    // The smaller font is optional: rogue-like texts then fall back to the engine's default.
    smallFont = Canvas().AcquireFont(kSmallFont);
    GUI::CGUIManager* manager = GetGUIManager();
    if (!manager)
        return false;
    // A repeated Init replaces the title, so the old one must go first.
    delete levelTitle;
    levelTitle = manager->LoadGUI(kLevelTitleLayout);
    if (!levelTitle)
        return false;
    levelTitle->GetControl()->ScaleToScreenHeight(kReferenceHeight, 0.0f);
    levelTitle->SetVisible(false);
    titleActive = false;
    for (std::int32_t& layout : layouts) {
        // The element's position in the array picks its path, so layouts and kLayouts must keep
        // the same order, the one the LAYOUT_ constants index.
        const std::size_t index = static_cast<std::size_t>(&layout - layouts);
        layout = manager->Acquire(kLayouts[index]);
        if (layout == -1)
            return false;
    }
    return true;
}

// The counterpart of Init and the only place where fonts and layouts are given back; the
// destructor deletes just the title and the banners. Handles return to -1, so a second call
// releases nothing twice.
void CHUDMessageManager::ReleaseGUIs()
{
    GUI::CGUIManager* manager = GetGUIManager();
    for (std::int32_t& layout : layouts) {
        if (layout != -1 && manager)
            manager->Release(layout);
        layout = -1;
    }
    if (titleFont != -1)
        Canvas().ReleaseFont(titleFont);
    if (smallFont != -1)
        Canvas().ReleaseFont(smallFont);
    titleFont = -1;
    smallFont = -1;
    delete levelTitle;
    levelTitle = nullptr;
    titleActive = false;
    ClearMessages();
}

void CHUDMessageManager::ClearMessages()
{
    for (SEventBanner& banner : banners)
        delete banner.gui;
    banners.clear();
    floatingTexts.clear();
}

// Restarts the fade from zero even when a title is already showing, as there is only one title
// control.
void CHUDMessageManager::ShowLevelTitle(const std::string& text)
{
    if (!levelTitle)
        return;
    titleActive = true;
    titleTime = 0.0f;
    titleAlpha = 0.0f;
    levelTitle->SetVisible(true);
    levelTitle->SetAlphaImmediate(0.0f);
    // Dungeon titles are text keys; a plain title is not one and shows as it is.
    SetLabel(levelTitle, "Title", text, true);
}

// Runs before a new banner is added, so the older ones move off and fade while the new one stays.
void CHUDMessageManager::MarkBannersLeaving()
{
    for (SEventBanner& banner : banners)
        banner.leaving = true;
}

void CHUDMessageManager::ShowEventBanner(const std::string& title, const std::string& text, const CColor& colour)
{
    MarkBannersLeaving();
    SEventBanner banner;
    banner.title = title;
    banner.text = text;
    std::int32_t layout = text.empty() ? LAYOUT_EVENT_SIMPLE : LAYOUT_EVENT;
    // Added as an offset: the rogue-like layouts must follow the same order as the plain pair,
    // simple or with text, for the sum to hit the right one.
    if (IsRogueLike())
        layout += LAYOUT_EVENT_ROGUE_LIKE;
    GUI::CGUIManager* manager = GetGUIManager();
    if (manager && layouts[layout] != -1)
        banner.gui = manager->LoadGUIResource(layouts[layout]);
    if (banner.gui) {
        SetLabel(banner.gui, "EventTitle", title, true);
        if (!text.empty())
            SetLabel(banner.gui, "EventText", text, true);
        if (GUI::CGUIControlWrapper* background = banner.gui->FindChild("EventBackground"))
            background->SetColorImmediate(colour);
        // Starts 100 below the middle: a back buffer 1080 high gives y = 640. The rise in Update
        // then lifts it by about 50 in its first half second.
        banner.position = CVector2(0.0f, Canvas().GetBackBufferHeight() * 0.5f + kBannerDropY);
        banner.gui->SetPositionImmediate(banner.position);
        banner.gui->SetAlphaImmediate(0.0f);
    }
    // A banner whose layout could not be loaded is stored too; it draws nothing and expires like
    // the others.
    banners.push_back(std::move(banner));
}

void CHUDMessageManager::ShowGodCard(const std::string& godName, const std::string& text)
{
    MarkBannersLeaving();
    SEventBanner banner;
    banner.title = "Unlock God";
    banner.text = text;
    const std::int32_t layout = IsRogueLike() ? LAYOUT_UNLOCK_GOD_ROGUE_LIKE : LAYOUT_UNLOCK_GOD;
    GUI::CGUIManager* manager = GetGUIManager();
    if (manager && layouts[layout] != -1)
        banner.gui = manager->LoadGUIResource(layouts[layout]);
    if (banner.gui) {
        banner.gui->GetControl()->ScaleToScreenHeight(kReferenceHeight, 0.0f);
        SetLabel(banner.gui, "Text", text, true);
        const SGodInfo* god = gameInfo ? gameInfo->FindGodByName(godName) : nullptr;
        // Without game info or with an unknown god name the card keeps the texture its layout gave
        // it.
        if (god)
            if (GUI::CGUIControlWrapper* card = banner.gui->FindChild("Card"))
                GUI::CGUIBitmapWrapper(*card).SetTexture(god->texture);
        // Update writes banner.position to the control, so the layout's own place is read here,
        // after the scaling, and the movement starts from it.
        banner.position = banner.gui->GetControl()->GetPosition();
    }
    banners.push_back(std::move(banner));
}

void CHUDMessageManager::ShowStatMessage(std::int32_t id)
{
    // Tested before the table, whose entries for these ids have no title and would show nothing.
    if (id >= kFirstGodCard && id <= kLastGodCard) {
        ShowGodCard(kGodCards[id - kFirstGodCard], "TEXT_GOD_UNLOCKED");
        return;
    }
    // Keeps the index inside the table: ids of zero or below and ids past its end are ignored.
    if (id <= 0 || id >= static_cast<std::int32_t>(std::size(kStatMessages)))
        return;
    const SStatMessage& message = kStatMessages[id];
    if (message.title)
        ShowEventBanner(message.title, std::string(), message.colour);
}

void CHUDMessageManager::AddFloatingText(const std::string& text, const CVector3& worldPosition,
                                         const CColor& colour, float scale, float lifetime, bool shadow,
                                         std::int32_t motion, bool background, bool anchored,
                                         const CVector2& offset, float speed)
{
    std::int32_t pixel[2] = {0, 0};
    // A point the canvas can't project adds no text at all, instead of one at the screen's corner.
    if (!Canvas().WorldToScreen(worldPosition, pixel))
        return;
    PushFloatingText(text, pixel, worldPosition, colour, scale, lifetime, shadow, motion, background, anchored,
                     offset, speed, CHandle<CClientEntity>());
}

void CHUDMessageManager::AddFloatingTextOnEntity(const std::string& text, CClientEntity* entity,
                                                 const CColor& colour, float scale, float lifetime, bool shadow,
                                                 std::int32_t motion, bool background, const CVector2& offset,
                                                 float speed)
{
    if (!entity)
        return;
    const CVector3 at = entity->GetSmoothedPosition();
    std::int32_t pixel[2] = {0, 0};
    if (!Canvas().WorldToScreen(at, pixel))
        return;
    // Always anchored, and it keeps a handle, not the pointer, so the text may outlive the entity.
    PushFloatingText(text, pixel, at, colour, scale, lifetime, shadow, motion, background, true, offset, speed,
                     entity->GetHandle());
}

void CHUDMessageManager::PushFloatingText(const std::string& text, const std::int32_t pixel[2],
                                          const CVector3& worldPosition, const CColor& colour, float scale,
                                          float lifetime, bool shadow, std::int32_t motion, bool background,
                                          bool anchored, const CVector2& offset, float speed,
                                          const CHandle<CClientEntity>& entity)
{
    SFloatingText record;
    record.text = text;
    record.colour = colour;
    record.lifetime = lifetime;
    record.shadow = shadow;
    const CVector2 at(static_cast<float>(pixel[0]), static_cast<float>(pixel[1]));
    // Previous, drawn and current values start equal, so the first blend doesn't slide in from
    // zero.
    record.previousPosition = record.drawnPosition = record.position = at;
    record.previousOffset = record.drawnOffset = record.offset = offset;
    record.previousScale = record.drawnScale = record.scale = record.initialScale = scale;
    record.growing = true;
    record.background = background;
    record.motion = motion;
    // Motion 1 throws the text: up to 130 to either side and 120 to 130 upwards, as screen y grows
    // downwards. Update then pulls it down with kGravity.
    if (motion == 1) {
        const float x = RandomRange(GetGlobalRandom(), -130.0f, 130.0f);
        const float y = RandomRange(GetGlobalRandom(), -130.0f, -120.0f);
        record.velocity = CVector2(x, y);
    }
    record.anchored = anchored;
    record.worldPosition = worldPosition;
    record.speed = speed;
    record.entity = entity;
    floatingTexts.push_back(std::move(record));
}

void CHUDMessageManager::Update(float dt)
{
    if (levelTitle) {
        if (titleActive) {
            titleTime += dt;
            if (titleTime < kTitleRiseEnd) {
                // Reaches 1 in half a second. The sum can overshoot, so it is clamped where it is
                // used.
                titleAlpha += 2.0f * dt;
            } else if (titleTime >= kTitleHoldEnd) {
                titleAlpha -= dt;
                if (titleTime >= kTitleEnd) {
                    titleActive = false;
                    levelTitle->SetVisible(false);
                }
            } else {
                // Set to exactly 1, so the fade out starts from full whatever the frame steps
                // added up to.
                titleAlpha = 1.0f;
            }
            levelTitle->SetAlphaImmediate(std::clamp(titleAlpha, 0.0f, 1.0f));
        }
        levelTitle->Update(dt);
    }

    for (auto it = banners.begin(); it != banners.end();) {
        SEventBanner& banner = *it;
        banner.time += dt;
        if (banner.time >= kBannerLifetime) {
            delete banner.gui;
            // erase returns the next element, so the loop must not advance again.
            it = banners.erase(it);
            continue;
        }
        if (banner.time >= kBannerLeaveTime)
            banner.leaving = true;
        if (banner.time < 0.5f) {
            // Follows the age, not a running sum: at 0.25 seconds the alpha is 0.5.
            banner.alpha = 2.0f * banner.time;
            banner.position.y -= 100.0f * dt;
        } else if (!banner.leaving) {
            // Skipped for a leaving banner, because setting 1 again on each update would undo its
            // fade.
            banner.alpha = 1.0f;
        }
        if (banner.leaving) {
            banner.position.y -= 200.0f * dt;
            if (banner.alpha > 0.0f)
                banner.alpha = std::max(0.0f, banner.alpha - 3.0f * dt);
        }
        if (banner.gui) {
            banner.gui->SetPosition(banner.position);
            banner.gui->SetAlpha(banner.alpha);
            banner.gui->Update(dt);
        }
        ++it;
    }

    for (auto it = floatingTexts.begin(); it != floatingTexts.end();) {
        SFloatingText& text = *it;
        text.lifetime -= dt;
        // Saved before anything moves, so Interpolate has the last update's values to blend from.
        text.previousPosition = text.drawnPosition = text.position;
        text.previousOffset = text.drawnOffset = text.offset;
        text.previousScale = text.drawnScale = text.scale;
        // Once the entity is gone the handle gives null and the text stays at the last known
        // place.
        if (const CClientEntity* entity = text.entity.Get())
            text.worldPosition = entity->GetSmoothedPosition();
        if (text.motion == 0) {
            // At speed 1 the text climbs 32 pixels a second.
            text.offset.y -= text.speed * 32.0f * dt;
        } else if (text.motion == 1) {
            text.offset.x += text.velocity.x * text.speed * dt;
            text.offset.y += text.velocity.y * text.speed * dt;
            if (text.velocity.x > 0.0f)
                text.velocity.x -= text.velocity.x * 0.5f * dt;
            else if (text.velocity.x < 0.0f)
                text.velocity.x += 100.0f * dt;
            text.velocity.y += kGravity * dt;
            // Grows by 0.8 in about 0.32 seconds, then shrinks at 1.5 a second. Clearing growing
            // makes the change final; otherwise the scale would hover around the peak.
            if (text.growing && text.scale < text.initialScale + 0.8f) {
                text.scale += 2.5f * dt;
            } else {
                text.growing = false;
                text.scale -= 1.5f * dt;
            }
        }
        // Render draws the shadow with a fixed alpha of 1, so it would stay solid behind text that
        // fades in its last second.
        if (text.lifetime <= 1.0f)
            text.shadow = false;
        if (text.lifetime <= 0.0f) {
            it = floatingTexts.erase(it);
            continue;
        }
        ++it;
    }
}

void CHUDMessageManager::Interpolate(float dt, float alpha)
{
    if (levelTitle)
        levelTitle->Interpolate(dt, alpha);
    for (SEventBanner& banner : banners)
        if (banner.gui)
            banner.gui->Interpolate(dt, alpha);
    for (SFloatingText& text : floatingTexts) {
        std::int32_t pixel[2] = {0, 0};
        // Projected again each frame, so an anchored text stays over its world point while the
        // camera moves. If the projection fails it keeps its last pixel position.
        if (text.anchored && Canvas().WorldToScreen(text.worldPosition, pixel))
            text.position = CVector2(static_cast<float>(pixel[0]), static_cast<float>(pixel[1]));
        // With 100 before, 110 now and an alpha of 0.5, the text is drawn at 105.
        text.drawnPosition = Lerp(text.previousPosition, text.position, alpha);
        text.drawnOffset = Lerp(text.previousOffset, text.offset, alpha);
        text.drawnScale = text.previousScale + (text.scale - text.previousScale) * alpha;
    }
}

// The flag comes from the caller, not from IsRogueLike. It hides the level title and picks the
// smaller font, but banners are drawn either way.
void CHUDMessageManager::Render(bool rogueLike)
{
    if (levelTitle && !rogueLike)
        levelTitle->Render();
    for (SEventBanner& banner : banners)
        if (banner.gui)
            banner.gui->Render();
    IHUDMessageCanvas& target = Canvas();
    const std::int32_t font = rogueLike ? smallFont : titleFont;
    for (const SFloatingText& text : floatingTexts) {
        // The last second is the fade: 0.4 seconds left give alpha 0.4, replacing the alpha of the
        // colour passed in.
        const float alpha = std::min(text.lifetime, 1.0f);
        CColor colour = text.colour;
        colour.a = alpha;
        const CVector2 at(text.drawnPosition.x + text.drawnOffset.x, text.drawnPosition.y + text.drawnOffset.y);
        if (text.background) {
            // Estimated from the byte count, not measured: five characters of one byte give 66, so
            // the box runs from 10 left of the text to 66 right of it.
            const float width = 10.0f * static_cast<float>(text.text.size()) + 16.0f;
            target.DrawRect(CVector2(at.x - 10.0f, at.y), CVector2(at.x + width, at.y + 24.0f),
                            CColor(0.0f, 0.0f, 0.0f, alpha), 4, 5);
        }
        target.AddText(text.background ? 0 : 4, at, CVector2(text.drawnScale, text.drawnScale), text.text.c_str(),
                       font, colour, text.shadow, CColor(0.0f, 0.0f, 0.0f, 1.0f), CVector2(1.0f, 1.0f));
    }
}
