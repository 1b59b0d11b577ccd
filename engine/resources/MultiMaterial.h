#pragma once
// The material set of a model, a ray beam or a particle emitter: material
// records and the texture slots they use. Loaded from a compiled "MMAT"
// resource (the records are read into arrays the set owns) or handed over by
// code (the set points into the caller's storage, which must outlive it).
// Binding a material for a draw belongs to the renderer.

#include "engine/device/Buffers.h"
#include "engine/resources/MaterialRecord.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CMultiMaterial : public IEngineResource {
public:
    explicit CMultiMaterial(CRasterizerStateCache* cache);
    ~CMultiMaterial() override;

    std::int32_t GetKind() const override { return kResourceMultiMaterial; }
    void ReleaseData() override;
    bool Parse() override;

    // Keeps the pointers and loads every slot's texture by name; false for
    // no records.
    bool SetMaterials(SMaterialRecord* records, std::uint32_t recordCount, STextureSlot* textureSlots,
                      std::uint32_t textureSlotCount);

    std::uint32_t GetMaterialCount() const { return materialCount; }
    std::uint32_t GetTextureSlotCount() const { return slotCount; }
    // Null outside the set.
    const SMaterialRecord* GetMaterial(std::uint32_t index) const;
    const STextureSlot* GetTextureSlot(std::uint32_t index) const;
    // The first material of that exact name, or -1.
    std::int32_t FindMaterial(const char* name) const;

private:
    void LoadSlotTextures();

    SMaterialRecord* materials = nullptr;
    std::uint32_t materialCount = 0;
    STextureSlot* slots = nullptr;
    std::uint32_t slotCount = 0;
    // The records of a loaded resource.
    std::vector<SMaterialRecord> ownedMaterials;
    std::vector<STextureSlot> ownedSlots;
};

} // namespace Engine
