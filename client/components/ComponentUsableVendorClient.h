#pragma once
// USABLE_VENDOR: a vendor's shop window: three items with their prices,
// bought with the local player's gold. The server fills the shop once with
// its offers; buying and closing go back to it as logic commands.

#include "client/components/ComponentUsableClient.h"
#include "gui/GUIEvent.h"

#include <array>
#include <cstdint>
#include <string>

namespace GUI {
class CControl;
class CGUIControlWrapper;
}

class CComponentUsableVendorClient : public CComponentUsableClient, public GUI::IGUIEventListener {
public:
    static constexpr std::int32_t kOffersCommand = 10;
    static constexpr std::uint16_t kBuyCommand = 11;
    static constexpr std::uint16_t kCloseCommand = 12;
    static constexpr std::size_t kOfferCount = 3;
    static constexpr std::int32_t kConsoleStyle = 3;
    // The server's offers reach the client before the snapshot that opens the
    // shop; they wait this long for it.
    static constexpr float kOffersWaitTime = 1.0f;
    static constexpr const char* kNoGoldLine = "No tienes oro suficiente";

    struct SOffer {
        std::uint16_t archetype = 0;
        std::uint16_t price = 0;
    };

    CComponentUsableVendorClient(CClientEntity* owner, const IComponentDef* def) : CComponentUsableClient(owner, def) {}
    ~CComponentUsableVendorClient() override { CComponentUsableVendorClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_USABLE_VENDOR; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override;

    void OnGUIEvent(const GUI::SGUIEvent& event) override;

    bool IsOpen() const { return open; }
    bool AreItemsFilled() const { return itemsFilled; }
    bool IsListening() const { return listening; }
    float GetWindowAlpha() const { return windowAlpha; }
    std::int32_t GetGold() const { return gold; }
    // The shop's window with its offers; null without its layout.
    GUI::CGUIControlWrapper* GetShopWindow() const { return vendorGUI; }

protected:
    // What the component asks of its world; replaced in tests.
    virtual GUI::CGUIControlWrapper* LoadVendorGUI();
    virtual bool Listen(bool on);
    // The texture the shop shows for an archetype, false when the client's
    // archetype manager lacks it or it is no pickup.
    virtual bool ItemTexture(std::uint16_t archetype, std::string& texture) const;
    virtual bool AddShopItem(std::uint16_t archetype, const std::string& texture, std::uint16_t price);
    virtual void ShowShop(std::int32_t gold, float alpha, float dt);
    virtual std::int32_t LocalPlayerGold() const;
    virtual bool OwnsControl(const GUI::CControl* control) const;
    virtual void SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size);
    virtual void ConsoleLine(const char* line);

private:
    void Fill(const std::array<SOffer, kOfferCount>& offers);

    bool listening = false;
    bool itemsFilled = false;
    GUI::CGUIControlWrapper* vendorGUI = nullptr; // owned
    bool open = false;
    float windowAlpha = 0.0f;
    std::int32_t gold = 0;
    // Offers that came while this shop was not open.
    std::array<SOffer, kOfferCount> pendingOffers{};
    float pendingTime = -1.0f;
};
