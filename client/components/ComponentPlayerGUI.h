#pragma once
// PLAYER_GUI: the local player's HUD; made only on the local player's own
// entity. It mirrors what the server sends about the player (panels, bars,
// skills, overlays) and turns keys, mouse buttons, pad buttons and the bars'
// slot events into logic commands; it decides nothing by itself. The panels
// and overlays are in ComponentPlayerGUI.cpp, the skills and input in
// ComponentPlayerGUISkills.cpp, the inventory mirror and slot events in
// ComponentPlayerGUIInventory.cpp, the server's notices, buffs, help pop-ups
// and tooltips in ComponentPlayerGUINotices.cpp.

#include "core/input/InputEvent.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/world/Handle.h"
#include "gui/GUIEvent.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CArchetype;
class CClientWorld;
class CComponentPickupDef;
class CSkillDef;
class CTooltipManager;
struct SBuffInfo;
struct SGodInfo;
struct SLibraryEntry;
struct SProfileData;
namespace Engine {
class CEngineDecalWrapper;
}
namespace GUI {
class CControl;
class CGUIControlWrapper;
}

// One inventory bar (normal or rogue-like) as the HUD drives it; every
// operation does nothing without its layout.
class CPlayerGUIBar {
public:
    CPlayerGUIBar() = default;
    explicit CPlayerGUIBar(GUI::CGUIControlWrapper* wrapper) : wrapper(wrapper) {}
    virtual ~CPlayerGUIBar();
    CPlayerGUIBar(const CPlayerGUIBar&) = delete;
    CPlayerGUIBar& operator=(const CPlayerGUIBar&) = delete;

    // The bar's slots and its rogue-like flag.
    virtual void CreateSlots(std::uint32_t usable, std::uint32_t relic, bool rogueLike);
    virtual void SetSkillCount(std::uint32_t count);
    virtual void SetMode(std::uint32_t usable, std::uint32_t relic);
    virtual void RefreshSlot(std::int32_t slot, std::int32_t flag);
    virtual void HideSlot(std::int32_t slot);
    virtual void SetSlot(std::int32_t slot, const std::string& texture, const CColor& colour, bool usable,
                         float cooldown, bool locked, const std::string& keyText, bool noCooldown);
    virtual void SetActiveWeapon(const std::string& texture, const CColor& colour);
    virtual void SetDefaultActiveWeapon(bool rogueLike);
    virtual void EndItemDrags();
    virtual void ResetSelection();
    virtual void ShowHelpText(std::uint32_t flags);
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const;
    virtual void SetEnabled(bool enabled);

    GUI::CGUIControlWrapper* GetWrapper() const { return wrapper; }

private:
    GUI::CGUIControlWrapper* wrapper = nullptr; // owned
};

// The list of active buffs as the HUD drives it; every operation does
// nothing without its layout.
class CPlayerGUIBuffList {
public:
    CPlayerGUIBuffList() = default;
    explicit CPlayerGUIBuffList(GUI::CGUIControlWrapper* wrapper) : wrapper(wrapper) {}
    virtual ~CPlayerGUIBuffList();
    CPlayerGUIBuffList(const CPlayerGUIBuffList&) = delete;
    CPlayerGUIBuffList& operator=(const CPlayerGUIBuffList&) = delete;

    virtual bool CreateSlots(std::uint32_t count);
    virtual void SetBuff(std::int32_t slot, std::uint16_t index, std::int32_t texture, float remaining, float total);
    virtual void HideBuffsFrom(std::int32_t slot);
    // -1 hides the god's slot.
    virtual void SetLoaPassive(std::int32_t texture);

    GUI::CGUIControlWrapper* GetWrapper() const { return wrapper; }

private:
    GUI::CGUIControlWrapper* wrapper = nullptr; // owned
};

class CComponentPlayerGUI : public IClientComponent,
                            public IInputReceiver,
                            public GUI::IGUIEventListener,
                            public IDialogBoxOpener,
                            public IPlayerGUIAccess {
public:
    static constexpr int kSlotCount = 11;
    static constexpr int kRelicSlots = 5; // slots 0 to 4; 5 to 10 are usable
    static constexpr std::int32_t kActiveWeaponSlot = 128;
    static constexpr std::uint8_t kNoSkill = 255;
    static constexpr int kSkillSlots = 2;
    static constexpr float kDamageFlashTime = 1.5f;
    static constexpr float kCastLockTime = 0.25f;
    static constexpr float kCooldownMargin = 0.3f;
    static constexpr std::size_t kLabelBuffer = 64;
    static constexpr int kMaxLifeMarks = 32;
    static constexpr std::uint32_t kBuffSlots = 20;
    static constexpr float kNoticeTime = 2.0f;
    static constexpr float kNoticeFadeOut = 0.5f;
    // An item taken before its entity reached this client (a drop picked up in
    // the step it appeared) waits this long for the snapshot that brings it.
    static constexpr float kTakenWaitTime = 2.0f;
    static constexpr std::size_t kMaxTakenWaiting = 16;
    static constexpr std::uint16_t kNoEntity = 0xFFFF;

    // The one-time help pop-ups, as bits of the profile's hidden topics.
    enum EHelpTopic : std::uint32_t {
        HELP_JUVO_PICKED = 1,
        HELP_REVIVE = 2,
        HELP_MEDALS = 4,
        HELP_LOW_HEALTH = 8,
        HELP_QUEST_RECEIVED = 16,
        HELP_QUEST_FINISHED = 32,
    };

    // The logic commands of the server the HUD shows.
    enum EServerCommand : std::int32_t {
        SERVER_INVENTORY_FULL = 6,
        SERVER_NOT_ENOUGH_GOLD = 7,
        SERVER_SKILL_ADDED = 17,
        SERVER_BUFF_ADDED = 18,
        SERVER_BUFF_REFRESHED = 19,
        SERVER_BUFF_REMOVED = 20,
        SERVER_ITEM_TAKEN = 28,
        SERVER_ITEM_USED = 29,
        SERVER_USABLE_USED = 30,
        SERVER_HIDE_MINIMAP = 34,
        SERVER_REVEAL_MINIMAP = 36,
        SERVER_RESURRECTED_BY_ITEM = 39,
        SERVER_RESURRECTED_WITHOUT = 40,
        SERVER_HORDE = 47,
    };

    // The stat messages of the HUD message manager the HUD asks for.
    enum EStatMessage : std::int32_t {
        MESSAGE_BUY_ITEM = 23,
        MESSAGE_NEW_JUVO = 24,
        MESSAGE_RESURRECTED_BY_ITEM = 25,
        MESSAGE_RESURRECTED_WITHOUT = 26,
    };

    enum ETooltip : std::size_t { TOOLTIP_CURSOR, TOOLTIP_ANCHORED, TOOLTIP_AIM, TOOLTIP_COUNT };

    struct SBuffRecord {
        std::uint16_t key = 0;
        std::uint16_t index = 0; // into the game info's buffs
        std::string name;
        std::string texture;
        float total = 0.0f; // below 0: no time limit
        float remaining = 0.0f;
    };

    // What the HUD reads of another entity of the world.
    struct SEntityInfo {
        bool hasPickupClient = false;
        bool forSale = false;
        std::uint16_t variant = 0;
        std::uint16_t itemValue = 1;
        std::int32_t archetypeId = -1;
        std::string archetypeName;
        const CComponentPickupDef* pickup = nullptr;
        std::string usableMessage; // the usable compound's notification name
    };
    enum EEntitySound { ENTITY_SOUND_PICKUP, ENTITY_SOUND_USE, ENTITY_SOUND_USABLE_USE };

    // The logic commands the HUD sends.
    enum ECommand : std::uint16_t {
        COMMAND_USE_SLOT = 0,
        COMMAND_UNEQUIP_WEAPON = 1,
        COMMAND_DROP_SLOT = 2,
        COMMAND_MOVE_SLOT = 3,
        COMMAND_POTION = 5,
        COMMAND_USE_PRESSED = 8,
        COMMAND_USE_RELEASED = 9,
        COMMAND_CAST_SKILL = 13,
        COMMAND_EXPRESSION = 37,
    };

    struct SSkillRecord {
        std::uint8_t id = kNoSkill;
        float elapsed = 0.0f;
        bool cooling = false;
        std::uint32_t step = 0;
        float timeOut = 0.0f;
    };

    struct SSlotRecord {
        std::int32_t archetypeId = -1;
        std::uint16_t key = 0;
        std::uint16_t value = 1;
        std::int32_t kind = 0; // 0 usable, 1 relic

        void Reset()
        {
            archetypeId = -1;
            key = 0;
            value = 1;
        }
    };

    // What the HUD reads of an item's archetype.
    struct SItemInfo {
        bool known = false;     // the archetype manager has it
        bool hasPickup = false; // it has a PICKUP definition
        bool usable = false;
        bool weapon = false;
        bool relic = false;
        std::string texture; // the inventory texture of the variant key
        std::string rogueLikeTexture;
        CColor rogueLikeColour{1.0f, 1.0f, 1.0f, 1.0f};
        bool hasPowerColour = false; // a SHOOTINFO definition
        CColor powerColour{0.0f, 1.0f, 0.0f, 1.0f};
    };

    CComponentPlayerGUI(CClientEntity* owner, const IComponentDef* def);
    ~CComponentPlayerGUI() override;

    EComponentType GetType() const override { return COMPONENT_PLAYER_GUI; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void RenderLocalPlayer(bool rogueLike) override;
    void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) override;
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override;
    void OnLevelLoaded() override;

    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;
    void ShowEntityTooltip(const CHandle<CClientEntity>& entity) override;
    bool CanTakePickup(const CHandle<CClientEntity>& pickup) override;
    void SetHUDVisible(bool visible) override;
    // Also for the match and quest clients, with their topic bits.
    void ShowHelpPopup(std::uint32_t topic);

    // Buffs; key -1 queues every buff.
    void QueueBuffRemoval(std::int32_t key);
    void UpdateBuffs(float dt);
    const std::map<std::uint16_t, SBuffRecord>& GetBuffs() const { return buffRecords; }
    // Tooltips.
    void ShowSlotTooltip(std::int32_t slot, const CVector2& position, bool anchored);
    void ShowSkillTooltip(int slot, const CVector2& position, bool anchored);
    void ShowBuffTooltip(std::uint16_t index, const CVector2& position);
    void ShowGodTooltip(const CVector2& position);
    // Help.
    std::uint32_t GetHelpShown() const { return helpShown; }
    std::uint32_t GetHelpOnScreen() const { return helpOnScreen; }
    float GetNoticeTimer() const { return noticeTimer; }

    // Skills.
    bool CanCastSkill(int slot) const;
    void CastSkill(int slot);
    void UpdateSkillTimers(float dt);
    void UpdateSkillButtons();
    // Items.
    void UseSlot(std::int32_t slot);
    void UseQuickSlot(int n);
    std::uint32_t GetSlotHelpFlags(bool isSkill, std::int32_t slot) const;

    // Installs the bars in place of those Init builds (the tests' recording bars).
    void SetBars(CPlayerGUIBar* normal, CPlayerGUIBar* rogueLike);
    // The same for the buff list, the help pop-up and the notice (owned).
    void SetBuffList(CPlayerGUIBuffList* list);
    void SetPopups(GUI::CGUIControlWrapper* help, GUI::CGUIControlWrapper* inventoryNotice);

    const SSkillRecord& GetSkill(int slot) const { return skills[static_cast<std::size_t>(slot)]; }
    const SSlotRecord& GetSlot(int slot) const { return slots[static_cast<std::size_t>(slot)]; }
    const SSlotRecord& GetActiveWeapon() const { return activeWeapon; }
    bool IsDamageFlashOn() const { return flashOn; }
    float GetDamageFlashTimer() const { return flashTimer; }
    std::int32_t GetChosenStain() const { return chosenStain; }
    bool IsLowHealthOn() const { return lowHealthOn; }
    std::int32_t GetChosenLowLife() const { return chosenLowLife; }
    bool IsCastLocked() const { return castLockOn; }
    bool IsMoveMode() const { return moveMode; }
    std::uint32_t GetGold() const { return gold; }
    std::uint32_t GetMedals() const { return medals; }
    float GetJuvo() const { return juvo; }
    float GetSpeed() const { return speed; }
    float GetAttackRate() const { return attackRate; }
    float GetWeaponPower() const { return weaponPower; }
    std::uint32_t GetHealth() const { return health; }
    std::uint32_t GetMaxHealth() const { return maxHealth; }
    bool IsFrenzy() const { return frenzy; }
    bool IsHUDVisible() const { return hudVisible; }
    // The targeting decal's place and heading (about the vertical axis).
    const CVector3& GetDecalPosition() const { return decalPosition; }
    float GetDecalHeading() const { return decalHeading; }
    // What RenderLocalPlayer draws, in its order: the root controls, then the
    // full-screen overlays (texture, alpha).
    struct SDrawnParts {
        std::vector<GUI::CControl*> controls;
        std::size_t tooltipsAt = 0; // the tooltips go before this control
        std::vector<std::pair<std::int32_t, float>> overlays;
    };
    SDrawnParts GetDrawnParts(bool rogueLikeLevel) const;
    // The rogue-like panel's texts as they were last written.
    std::string GetRogueLikeLabel(const char* name) const;
    // The texts of the rogue-like panel for the current values.
    static std::string FormatLives(std::int32_t lives);

protected:
    // What the HUD reaches outside itself; the tests record these.
    virtual bool SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size);
    virtual const SProfileData& Profile() const;
    // The console is open or the client is paused.
    virtual bool IsClientBlocked() const;
    virtual std::int32_t GetActivePad() const;
    virtual bool IsUsingGamepad() const;
    virtual bool IsGUIInputCaptured() const;
    virtual bool IsGUIDragging() const;
    virtual void PlaySound(const char* name);
    virtual void AddFloatingText(const char* text, const CColor& colour);
    virtual const CSkillDef* FindSkillDef(std::uint8_t id) const;
    virtual SItemInfo DescribeItem(std::uint16_t archetypeId, std::uint16_t key) const;
    virtual std::int16_t GetRemainingLives() const;
    // Where the cursor's pixel meets the ground plane (height 0.5) through
    // the active camera; false without a camera or a hit.
    virtual bool CursorOnGround(CVector3& out) const;
    virtual bool IsRogueLikeWorld() const;
    // The profile the HUD changes (help topics, library cards); null without one.
    virtual SProfileData* EditProfile();
    virtual void RequestProfileSave();
    virtual const SBuffInfo* FindBuffDef(std::uint16_t index) const;
    virtual const SGodInfo* FindGodDef(std::uint32_t index) const;
    virtual const SLibraryEntry* FindLibraryEntry(const std::string& archetypeName) const;
    virtual const CArchetype* FindArchetype(std::int32_t id) const;
    // Entities of the client world by id; null when the manager lacks it.
    virtual CClientEntity* FindEntity(std::uint16_t id) const;
    virtual SEntityInfo DescribeEntity(const CClientEntity& entity) const;
    virtual void PlayEntitySound(CClientEntity& entity, EEntitySound sound);
    // The player panel's own sound bank.
    virtual void PlayPanelSound(const char* name);
    virtual void ShowStatMessage(std::int32_t id);
    virtual void ShowLevelTitle(const std::string& text);
    virtual void SetMinimapHidden(bool hidden);
    virtual void SetMinimapRevealAll(bool reveal);
    // The pickup the client entity manager found nearest last frame.
    virtual std::uint16_t GetNearestPickup() const;
    virtual bool IsLeftMouseDown() const;
    virtual CVector2 GetCursor() const;
    virtual CVector2 GetBackBufferSize() const;

    CClientWorld* World() const;

private:
    // Panels and overlays.
    void UpdatePanels();
    void WriteRogueLikeLabel(const char* name, const char* text);
    void RenderOverlay(std::int32_t texture, float alpha);
    void ReleaseTextures();
    // Skills and input.
    void StartCooldown(SSkillRecord& skill);
    void PulseCastFX(int slot);
    void HideSkillPopUps();
    bool PressBinding(std::int32_t code, std::int32_t kind);
    bool ReleaseBinding(std::int32_t code, std::int32_t kind);
    bool PressRow(int row, bool press);
    bool IsBusy() const;
    // Inventory.
    void MirrorInventory(const SNetPlayerBlock& player);
    void SlotTextures(const SItemInfo& item, std::string& texture, CColor& colour) const;
    bool SlotHasItem(std::int32_t slot) const;
    SItemInfo SlotItem(std::int32_t slot) const;
    void UpdateWeaponPower();
    void UpdateDecal();
    bool SendDrop(std::int32_t slot);
    // Notices, buffs, help and tooltips.
    void ShowInventoryNotice(const char* key);
    void UpdateNotice(float dt);
    void OnItemTaken(std::uint16_t id);
    void ShowItemTaken(CClientEntity& entity);
    void UpdateTakenWaiting(float dt);
    void OnItemUsed(std::uint16_t id);
    void OnUsableUsed(std::uint16_t id);
    void ShowNotification(const std::string& name);
    bool HandleHelpEvent(const GUI::SGUIEvent& event);
    void HandleTooltipEvent(const GUI::SGUIEvent& event);
    void ShowAnchoredTooltip(bool isSkill, std::int32_t slot);
    void UpdateTooltipBookkeeping();
    void UpdateAimTooltip();
    void CreateTooltips(const class CComponentPlayerGUIDef* def);
    void DeleteTooltips();
    CTooltipManager* Tooltip(ETooltip which) const { return tooltips[which]; }

    std::array<CPlayerGUIBar*, 2> bars{}; // normal, rogue-like; owned
    GUI::CGUIControlWrapper* panel = nullptr;
    GUI::CGUIControlWrapper* rogueLikePanel = nullptr;
    CPlayerGUIBuffList* buffList = nullptr;
    GUI::CGUIControlWrapper* helpPopup = nullptr;
    GUI::CGUIControlWrapper* notice = nullptr;
    Engine::CEngineDecalWrapper* decal = nullptr;
    CVector3 decalPosition;
    float decalHeading = 0.0f;
    std::int32_t skillButtonLayout = -1;
    bool guiListener = false;
    bool inputReceiver = false;

    std::uint32_t health = 0;
    std::uint32_t maxHealth = 0;
    std::int32_t statHealth = 0;
    std::int32_t statDamage = 0;
    float speed = 0.0f;
    float attackRate = 0.0f;
    std::uint32_t gold = 0;
    std::uint32_t medals = 0;
    float juvo = 0.0f;
    float weaponPower = 0.0f;
    std::uint8_t extraLives = 0;
    std::uint32_t stateWord0 = 0;
    std::uint32_t stateWord1 = 0;
    bool frenzy = false;
    std::uint8_t godIndex = 0;
    bool rogueLike = false;
    bool hudVisible = false;

    bool flashOn = false;
    float flashTimer = 0.0f;
    std::array<std::int32_t, 3> stains{-1, -1, -1};
    std::int32_t chosenStain = -1;
    bool lowHealthOn = false;
    float pulsePhase = 0.0f;
    std::array<std::int32_t, 3> lowLifes{-1, -1, -1};
    std::int32_t chosenLowLife = -1;
    std::array<std::int32_t, 3> hearts{-1, -1, -1};
    bool firstStatePending = true;

    std::array<SSkillRecord, kSkillSlots> skills{};
    std::array<SSlotRecord, kSlotCount> slots{};
    SSlotRecord activeWeapon;
    std::uint8_t unlockedUsable = 0;
    std::uint8_t unlockedRelic = 0;
    std::uint32_t skillCount = 0;
    bool moveMode = false;
    std::int32_t moveSource = 0;
    bool inspect = false;
    bool castLockOn = false;
    float castLockTimer = 0.0f;
    float castLockDuration = 0.0f;
    std::array<std::string, 9> rogueLikeTexts;

    std::array<CTooltipManager*, TOOLTIP_COUNT> tooltips{}; // owned
    bool cursorTooltipShown = false;
    bool extraTooltipShown = false;
    std::uint16_t lastAimed = kNoEntity;
    std::map<std::uint16_t, SBuffRecord> buffRecords;
    std::vector<std::uint16_t> buffRemovals;
    struct STakenWaiting {
        std::uint16_t id;
        float waited;
    };
    std::vector<STakenWaiting> takenWaiting;
    std::uint32_t helpShown = 0;
    std::uint32_t helpOnScreen = 0;
    float noticeTimer = 0.0f;
    bool firstItemPending = true;
};
