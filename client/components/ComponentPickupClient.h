#pragma once
// PICKUP: an item lying in the world. Gold takes the look of its coin tier,
// an item the texture of its variant, and goods for sale carry a price tag
// above them; the pickup also offers itself to the entity manager as the one
// nearest the local player.

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentInterfaces.h"

#include <cstdint>

class CComponentPickupDef;
namespace GUI {
class CGUIControlWrapper;
}

class CComponentPickupClient : public IClientComponent, public IPickupClientAccess {
public:
    // The tag's middle sits this many pixels above the item.
    static constexpr float kTagHeight = 80.0f;
    static constexpr const char* kLookMaterial = "01 - Default";
    static constexpr const char* kVariantMaterial = "Standard_3";
    static constexpr std::int32_t kPickupCollisionGroup = 8;

    CComponentPickupClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentPickupClient() override;

    EComponentType GetType() const override { return COMPONENT_PICKUP; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    bool IsForSale() const override { return forSale; }
    std::uint16_t GetVariant() const { return variant; }
    bool IsLookPending() const { return lookPending; }
    GUI::CGUIControlWrapper* GetPriceTag() const { return priceTag; }
    // Installs the tag in place of the one Init builds (owned).
    void SetPriceTag(GUI::CGUIControlWrapper* tag);
    // "Gold: %d" of the price at the level.
    static void FormatPrice(char* out, std::size_t size, std::uint32_t price, std::int32_t level);

protected:
    // What the pickup reaches outside itself; the tests record these.
    // False without a camera or for a point behind it.
    virtual bool ProjectToScreen(const CVector3& point, CVector2& out) const;
    virtual std::int32_t GetLevelNumber() const;
    virtual void ApplyLook(const CVector3& scale, const CColor& colour, std::int32_t model, std::int32_t texture);
    virtual void ApplyVariantTexture(std::int32_t texture);
    virtual void OfferAsNearest();

private:
    const CComponentPickupDef* PickupDef() const;
    void PlacePriceTag();

    bool forSale = false;
    GUI::CGUIControlWrapper* priceTag = nullptr; // owned
    std::uint16_t variant = 0;
    bool variantChanged = false;
    bool placeAtOnce = true;
    bool lookPending = false;
};
