#pragma once
// What the customization client asks of the entity's visualization: models
// hung at bones in numbered slots, and material textures swapped by name.
// The visualization component offers it; an entity whose visualization does
// not is left as its archetype made it.

#include "core/math/Color.h"

#include <cstdint>
#include <string>

class ICustomizationTarget {
public:
    static constexpr std::uint32_t kSlotAttachable = 0;
    static constexpr std::uint32_t kSlotWeapon = 1;

    virtual ~ICustomizationTarget() = default;
    // Replaces what the slot held. tint null keeps the model's own colour;
    // localPlayer marks the attachment as the local player's own.
    virtual bool AttachModel(std::uint32_t slot, std::int32_t modelId, const std::string& bone, const CColor* tint,
                             bool localPlayer) = 0;
    virtual void DetachModel(std::uint32_t slot) = 0;
    virtual void SetMaterialTexture(const std::string& material, std::int32_t textureId) = 0;
    virtual void SetMaterialEmissive(const std::string& material, std::int32_t textureId) = 0;
    // Back to the model's own.
    virtual void ResetMaterialTexture(const std::string& material) = 0;
    virtual void ResetMaterialEmissive(const std::string& material) = 0;
};
