#pragma once
// TAKE_DAMAGE: health bars, status icons, damage numbers and heal texts over
// an entity, its hit and death sounds, the grading of the local player's
// death and the particles of an exploding entity.

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <cstdint>
#include <string>

class CClientEntity;
class CComponentAudio;
class CComponentTakeDamageDef;
class CHUDMessageManager;

namespace GUI {
class CGUIControlWrapper;
}

// The colour of a damage number by its flags: the first bit that is set of
// 4 (blocked), 6 (percentage), 0, 1 (critical), 2 and 3.
CColor DamageStateColour(std::uint32_t flags);

class CComponentTakeDamageClient : public IClientComponent {
public:
    static constexpr float kDamageShowTime = 4.0f;
    static constexpr std::size_t kNameLength = 17; // with the terminator
    static constexpr float kBossBarTop = 60.0f;
    static constexpr float kBossBarStep = 34.0f;
    static constexpr std::uint32_t kDamageCritical = 0x2;
    static constexpr std::uint32_t kDamageBlocked = 0x10;
    static constexpr std::uint32_t kDamagePercent = 0x40;
    static constexpr std::int32_t kDeathGrading = 0;
    // Status icons, in the order of the definition's textures.
    enum EStatusIcon : std::int32_t {
        STATUS_NONE = -1,
        STATUS_CHATTING = 0,
        STATUS_MENU,
        STATUS_DEATH,
        STATUS_USING,
        STATUS_LOL,
        STATUS_OMG,
        STATUS_WTF,
    };

    // What the health GUI was last told, for the GUI and for inspection.
    struct SBarView {
        bool shown = false;
        bool nameVisible = false;
        bool healthVisible = false;
        bool statusVisible = false;
        CVector2 position;
        bool placedAtOnce = false; // jumped to its place instead of sliding
        float percent = 0.0f;
        bool percentAtOnce = false;
        CVector2 statusPosition;
    };

    CComponentTakeDamageClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentTakeDamageClient() override { CComponentTakeDamageClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_TAKE_DAMAGE; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    void SetPlayerName(const char16_t* name, bool isLocalPlayer) override;
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override;
    void OnDeath() override;
    bool OnHovered() override { return false; }

    std::uint32_t GetHealth() const { return health; }
    std::uint32_t GetMaxHealth() const { return maxHealth; }
    std::int32_t GetStatusIcon() const { return statusIcon; }
    bool ShowsBar() const { return showBar; }
    float GetDamageTimer() const { return damageTimer; }
    const std::u16string& GetPlayerName() const { return name; }
    const SBarView& GetBarView() const { return view; }
    bool IsGradingOn() const { return gradingOn; }
    GUI::CGUIControlWrapper* GetHealthGUI() const { return healthGUI; }
    // health / max health x 100, 0 for a maximum of 0.
    float GetHealthPercent() const;

protected:
    // What the component asks of its world; replaced in tests.
    // A new tree of the definition's layout, or null.
    virtual GUI::CGUIControlWrapper* LoadHealthGUI() const;
    virtual CClientEntity* LocalPlayerEntity() const;
    virtual bool OwnerIsPlayer() const;
    virtual CComponentAudio* Audio() const;
    virtual CHUDMessageManager* HUDMessages() const;
    virtual bool ProjectToScreen(const CVector3& point, std::int32_t out[2]) const;
    virtual std::int32_t NextBossBarIndex() const;
    virtual CColor PlayerColour() const;
    virtual bool IsRogueLikeWorld() const;
    virtual void SetDeathGrading(bool on);
    virtual void SpawnDeathParticles(std::int32_t particles, const CVector3& at);

private:
    const CComponentTakeDamageDef* Def() const;
    bool IsLocalPlayer() const;
    void UpdateBar(float dt);
    void ApplyView();

    std::uint32_t health = 0;
    std::uint32_t maxHealth = 0;
    std::uint32_t previousHealth = 0;
    std::int32_t statusIcon = STATUS_NONE;
    bool showBar = false;
    bool barHidden = true;
    float damageTimer = 0.0f;
    bool snapBar = false;
    std::u16string name;
    GUI::CGUIControlWrapper* healthGUI = nullptr; // owned
    bool coloursSet = false;
    bool gradingOn = false;
    bool firstUpdate = true;
    SBarView view;
};
