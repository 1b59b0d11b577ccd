#pragma once
// The material record and texture slot of a material set, as kept in memory
// and as their 144- and 92-byte file records.

#include <cstdint>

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

} // namespace Engine
