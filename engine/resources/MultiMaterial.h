#pragma once
// The material set of a model, a ray beam or a particle emitter: material
// records and the texture slots they use. Loaded from a compiled "MMAT"
// resource (the records are read into arrays the set owns) or handed over by
// code (the set points into the caller's storage, which must outlive it).
// Binding a material for a draw belongs to the renderer.

#include "engine/device/Buffers.h"

#include <cstdint>
#include <vector>

namespace Engine {

constexpr std::uint32_t kMaterialRecordBytes = 144;
constexpr std::uint32_t kTextureSlotBytes = 92;
constexpr std::uint32_t kMaterialNameBytes = 64;
constexpr std::uint32_t kMaterialParamCount = 9;

// Material flag bits the effect definitions set.
constexpr std::uint32_t kMaterialFlagEffect = 0x8;
constexpr std::uint32_t kMaterialFlagTranslucent = 0x20;
constexpr std::uint32_t kMaterialFlagBlend = 0x40;
constexpr std::uint32_t kMaterialFlagNoDepthTest = 0x80;
constexpr std::uint32_t kMaterialFlagSoftAlpha = 0x400;

struct SMaterialRecord {
    char name[kMaterialNameBytes] = {};
    std::uint32_t materialType = 0;
    std::uint32_t sourceBlend = 1;
    std::uint32_t destBlend = 0;
    std::uint32_t flags = 0;
    std::uint32_t textureMask = 0;
    std::uint32_t values[2] = {};
    std::uint32_t firstTextureSlot = 0;
    std::uint32_t textureSlotCount = 0;
    std::uint32_t color = 0xFFFFFFFFu;
    std::uint32_t secondColor = 0;
    float params[kMaterialParamCount] = {};
};

struct STextureSlot {
    char name[kMaterialNameBytes] = {};
    std::int32_t texture = -1;
    std::uint32_t animationKind = 0;
    float animation[4] = {};
    std::uint32_t usage = 0;
};

// The neutral record: no name, type 0, blend ONE/ZERO, no flags or
// textures, opaque white first colour, everything else zero.
void ResetMaterialRecord(SMaterialRecord& record);
void ResetTextureSlot(STextureSlot& slot);
// The 144- and 92-byte file records.
void ReadMaterialRecord(const unsigned char* bytes, SMaterialRecord& record);
void ReadTextureSlot(const unsigned char* bytes, STextureSlot& slot);
void WriteMaterialRecord(const SMaterialRecord& record, unsigned char* bytes);
void WriteTextureSlot(const STextureSlot& slot, unsigned char* bytes);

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
