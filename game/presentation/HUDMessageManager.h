#pragma once
// The short-lived texts of play that belong to no fixed panel: the level
// title, event banners, the card of a newly unlocked god and the floating
// texts in the world (damage numbers, heals, pick-up cries). The client world
// owns one, drives it once per frame and renders it in its HUD pass.

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CClientEntity;
class CClientWorld;
class CGameInfo;

namespace GUI {
class CGUIControlWrapper;
}

// What the manager draws and projects through: the engine's 2D buffer, font
// manager and active camera by default, a recording one in tests.
class IHUDMessageCanvas {
public:
    virtual ~IHUDMessageCanvas() = default;
    // False without a camera or for a point behind it.
    virtual bool WorldToScreen(const CVector3& point, std::int32_t out[2]) = 0;
    virtual float GetBackBufferHeight() const = 0;
    // -1 when the font cannot be had.
    virtual std::int32_t AcquireFont(const char* path) = 0;
    virtual void ReleaseFont(std::int32_t font) = 0;
    virtual void DrawRect(const CVector2& corner0, const CVector2& corner1, const CColor& colour,
                          std::int32_t sourceBlend, std::int32_t destBlend) = 0;
    virtual void AddText(std::int32_t flags, const CVector2& position, const CVector2& size, const char* text,
                         std::int32_t font, const CColor& colour, bool effect, const CColor& effectColour,
                         const CVector2& effectOffset) = 0;
};

// The canvas of the running program.
IHUDMessageCanvas& GetEngineHUDCanvas();

struct SEventBanner {
    std::string title;
    std::string text;
    GUI::CGUIControlWrapper* gui = nullptr; // owned
    float time = 0.0f;
    bool leaving = false;
    float alpha = 0.0f;
    CVector2 position; // the target the banner slides to
};

struct SFloatingText {
    std::string text; // plain, never a localisation key
    CColor colour;
    float lifetime = 0.0f;
    bool shadow = false;
    CVector2 previousPosition, drawnPosition, position;
    CVector2 previousOffset, drawnOffset, offset;
    float previousScale = 1.0f, drawnScale = 1.0f, scale = 1.0f;
    float initialScale = 1.0f;
    bool growing = true;
    bool background = false;
    std::int32_t motion = 0; // 0 rise, 1 fling, other values stand still
    CVector2 velocity;
    bool anchored = false;
    CVector3 worldPosition;
    float speed = 1.0f;
    CHandle<CClientEntity> entity;
};

class CHUDMessageManager {
public:
    static constexpr const char* kTitleFont = "Fonts/edosz40border.fnt";
    static constexpr const char* kSmallFont = "Fonts/stan0753_25_border.fnt";
    static constexpr const char* kLevelTitleLayout = "GUI/LevelTitle.gui";
    enum ELayout : std::int32_t {
        LAYOUT_EVENT = 0,
        LAYOUT_EVENT_SIMPLE,
        LAYOUT_UNLOCK_GOD,
        LAYOUT_EVENT_ROGUE_LIKE,
        LAYOUT_EVENT_SIMPLE_ROGUE_LIKE,
        LAYOUT_UNLOCK_GOD_ROGUE_LIKE,
        LAYOUT_COUNT
    };
    static constexpr const char* kLayouts[LAYOUT_COUNT] = {
        "GUI/EventMsg.gui",          "GUI/EventMsgSimple.gui",          "GUI/UnlockGodMsg.gui",
        "GUI/EventMsgRogueLike.gui", "GUI/EventMsgSimpleRogueLike.gui", "GUI/UnlockGodMsgRogueLike.gui"};
    static constexpr float kBannerLifetime = 5.0f;
    static constexpr float kBannerLeaveTime = 4.0f;
    static constexpr float kTitleRiseEnd = 0.5f;
    static constexpr float kTitleHoldEnd = 2.0f;
    static constexpr float kTitleEnd = 3.0f;
    static constexpr float kGravity = 500.0f;
    static constexpr std::int32_t kFirstGodCard = 18;
    static constexpr std::int32_t kLastGodCard = 22;

    // The world is not owned and may be null (then nothing is rogue-like and
    // no entity is followed).
    explicit CHUDMessageManager(CClientWorld* world = nullptr);
    CHUDMessageManager(const CHUDMessageManager&) = delete;
    CHUDMessageManager& operator=(const CHUDMessageManager&) = delete;
    ~CHUDMessageManager();

    // Not owned; null goes back to the engine's canvas.
    void SetCanvas(IHUDMessageCanvas* canvas);

    // Each step only after the earlier ones succeeded; true when all did.
    bool Init(CGameInfo* gameInfo);
    void ReleaseGUIs();
    void ClearMessages();

    void Update(float dt);
    void Interpolate(float dt, float alpha);
    void Render(bool rogueLike);

    void ShowLevelTitle(const std::string& text);
    // Ids 1 to 26; any other shows nothing.
    void ShowStatMessage(std::int32_t id);
    void ShowEventBanner(const std::string& title, const std::string& text, const CColor& colour);
    void ShowGodCard(const std::string& godName, const std::string& text);
    // Nothing is added for a point behind or off the camera.
    void AddFloatingText(const std::string& text, const CVector3& worldPosition, const CColor& colour, float scale,
                         float lifetime, bool shadow, std::int32_t motion, bool background, bool anchored,
                         const CVector2& offset, float speed);
    void AddFloatingTextOnEntity(const std::string& text, CClientEntity* entity, const CColor& colour, float scale,
                                 float lifetime, bool shadow, std::int32_t motion, bool background,
                                 const CVector2& offset, float speed);
    void PushFloatingText(const std::string& text, const std::int32_t pixel[2], const CVector3& worldPosition,
                          const CColor& colour, float scale, float lifetime, bool shadow, std::int32_t motion,
                          bool background, bool anchored, const CVector2& offset, float speed,
                          const CHandle<CClientEntity>& entity);

    const std::deque<SFloatingText>& GetFloatingTexts() const { return floatingTexts; }
    const std::vector<SEventBanner>& GetBanners() const { return banners; }
    bool IsLevelTitleActive() const { return titleActive; }
    float GetLevelTitleAlpha() const { return titleAlpha; }
    float GetLevelTitleTime() const { return titleTime; }
    GUI::CGUIControlWrapper* GetLevelTitleGUI() const { return levelTitle; }
    std::int32_t GetFont(std::int32_t index) const { return index == 0 ? titleFont : smallFont; }
    std::int32_t GetLayoutHandle(std::int32_t layout) const
    {
        return layout >= 0 && layout < LAYOUT_COUNT ? layouts[layout] : -1;
    }

private:
    IHUDMessageCanvas& Canvas() const;
    bool IsRogueLike() const;
    void MarkBannersLeaving();

    CClientWorld* world;
    IHUDMessageCanvas* canvas = nullptr;
    std::deque<SFloatingText> floatingTexts;
    std::vector<SEventBanner> banners;
    GUI::CGUIControlWrapper* levelTitle = nullptr; // owned
    float titleTime = 0.0f;
    float titleAlpha = 0.0f;
    bool titleActive = false;
    std::int32_t titleFont = -1;
    std::int32_t smallFont = -1;
    std::int32_t layouts[LAYOUT_COUNT] = {-1, -1, -1, -1, -1, -1};
    CGameInfo* gameInfo = nullptr;
};
