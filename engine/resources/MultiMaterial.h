#pragma once
// The material set of a model, a ray beam or a particle emitter: material
// records and the texture slots they use. Loaded from a compiled "MMAT"
// resource (the records are read into arrays the set owns) or handed over by
// code (the set points into the caller's storage, which must outlive it).
// Apply binds one material for a draw after its material type was begun, and
// Restore puts back what Apply saved; a material instance overrides textures
// and colours of chosen materials for one object.

#include "core/files/RefCounted.h"
#include "core/math/Color.h"
#include "engine/device/Buffers.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/resources/MaterialRecord.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Engine {

class CMultiMaterialInstance;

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
    // The instance's override when it has one for the index, else the set's own.
    const SMaterialRecord* GetMaterial(const CMultiMaterialInstance* instance, std::uint32_t index) const;
    const STextureSlot* GetTextureSlot(std::uint32_t index) const;
    // The first material of that exact name, or -1.
    std::int32_t FindMaterial(const char* name) const;
    // Whether the record's slot range lies inside the slot array.
    bool SlotsFit(const SMaterialRecord& record) const;

    // Colours and parameters to the current material type's first pixel
    // registers, its accepted slots to its stages after the type's own;
    // gives the next free pixel register. An index or slot range outside the
    // set binds nothing. Apply and Restore come in pairs around one draw.
    std::int32_t Apply(const CMultiMaterialInstance* instance, std::uint32_t index);
    void Restore();

    // The slot positions a material binds at most: one saved animation each.
    static constexpr std::uint32_t kMaxBoundSlots = 8;

    std::int32_t GetCurrentIndex() const { return currentIndex; }
    const CMultiMaterialInstance* GetCurrentInstance() const { return currentInstance; }

private:
    void LoadSlotTextures();

    SMaterialRecord* materials = nullptr;
    std::uint32_t materialCount = 0;
    STextureSlot* slots = nullptr;
    std::uint32_t slotCount = 0;
    // The records of a loaded resource.
    std::vector<SMaterialRecord> ownedMaterials;
    std::vector<STextureSlot> ownedSlots;

    // Per draw, between Apply and Restore.
    std::int32_t currentIndex = -1;
    const CMultiMaterialInstance* currentInstance = nullptr;
    std::uint32_t savedIntConstant = 0;
    bool intConstantSaved = false;
    std::uint32_t boundSlots = 0;
    STexCoordAnim savedAnimations[kMaxBoundSlots];
};

// Per-object copies of chosen materials of a set, with their own texture
// slots; each copy holds one texture reference per slot that has a texture.
class CMultiMaterialInstance : public IEngineManaged, public IRefCounted {
public:
    struct SEntry {
        SMaterialRecord record;
        std::vector<STextureSlot> slots;
    };

    explicit CMultiMaterialInstance(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}
    ~CMultiMaterialInstance() override;
    CMultiMaterialInstance(const CMultiMaterialInstance&) = delete;
    CMultiMaterialInstance& operator=(const CMultiMaterialInstance&) = delete;

    // Releases every entry's textures and forgets the entries.
    virtual void Clear();

    // True at once when the entry exists; false when the set has no such
    // material or its slot range passes the set's slots.
    bool AddMaterial(const CMultiMaterial* material, std::uint32_t index);
    void RemoveMaterial(std::uint32_t index);

    const SEntry* GetEntry(std::uint32_t index) const;
    const SMaterialRecord* FindOverride(std::uint32_t index) const;
    SMaterialRecord* GetOverride(std::uint32_t index);

    // The first slot of the key gets the handle (-1 for none); false without
    // an entry or when the key is not in its slot mask or in no slot.
    bool SetTexture(std::uint32_t index, std::uint32_t key, std::int32_t texture);
    // The first slot of the key gets the set's texture of the same slot position.
    bool ResetTexture(const CMultiMaterial* material, std::uint32_t index, std::uint32_t key);
    bool SetColor(std::uint32_t index, const CColor& color);
    bool SetParamColor(std::uint32_t index, const CColor& color);
    bool ResetColor(const CMultiMaterial* material, std::uint32_t index);
    bool ResetParamColor(const CMultiMaterial* material, std::uint32_t index);

    std::size_t GetEntryCount() const { return entries.size(); }

private:
    SEntry* FindEntry(std::uint32_t index);
    void ReplaceTexture(std::int32_t& slot, std::int32_t texture);
    void ReleaseTextures(SEntry& entry);

    std::map<std::uint32_t, SEntry> entries;
};

} // namespace Engine
