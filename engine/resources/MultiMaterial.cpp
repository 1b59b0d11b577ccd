#include "engine/resources/MultiMaterial.h"

#include "engine/resources/RecordIo.h"
#include "engine/resources/TextureManager.h"

#include <cstring>

namespace Engine {

namespace {

bool HasTerminator(const unsigned char* name, std::size_t bytes) { return std::memchr(name, 0, bytes) != nullptr; }

} // namespace

CMultiMaterial::CMultiMaterial(CRasterizerStateCache* cache) : IEngineResource(cache) {}

CMultiMaterial::~CMultiMaterial() { CMultiMaterial::ReleaseData(); }

bool CMultiMaterial::Parse()
{
    CStreamInMem* stream = GetStream();
    if (!stream)
        return false;
    CRecordReader reader(stream->CurrentPointer(), stream->Size() - stream->Tell());
    reader.Skip(kMaterialNameBytes);
    const std::uint32_t recordCount = reader.U32();
    if (!reader.Ok() || std::uint64_t(recordCount) * kMaterialRecordBytes > reader.Remaining())
        return false;
    std::vector<unsigned char> record(kMaterialRecordBytes > kTextureSlotBytes ? kMaterialRecordBytes : kTextureSlotBytes);
    ownedMaterials.assign(recordCount, SMaterialRecord());
    bool namesEnd = true;
    for (SMaterialRecord& material : ownedMaterials) {
        reader.Bytes(record.data(), kMaterialRecordBytes);
        namesEnd = namesEnd && HasTerminator(record.data(), kMaterialNameBytes);
        ReadMaterialRecord(record.data(), material);
    }
    const std::uint32_t textureSlotCount = reader.U32();
    if (!reader.Ok() || std::uint64_t(textureSlotCount) * kTextureSlotBytes > reader.Remaining()) {
        ownedMaterials.clear();
        return false;
    }
    ownedSlots.assign(textureSlotCount, STextureSlot());
    for (STextureSlot& slot : ownedSlots) {
        reader.Bytes(record.data(), kTextureSlotBytes);
        namesEnd = namesEnd && HasTerminator(record.data(), kMaterialNameBytes);
        ReadTextureSlot(record.data(), slot);
        slot.texture = -1; // the file's value is never a handle of ours
    }
    // A name cut to fit would name another material or texture; a slot range
    // past the slots would hand out slots the set does not have.
    bool rangesFit = true;
    for (const SMaterialRecord& material : ownedMaterials)
        rangesFit = rangesFit && std::uint64_t(material.firstTextureSlot) + material.textureSlotCount <= textureSlotCount;
    if (!reader.Ok() || !namesEnd || !rangesFit) {
        ownedMaterials.clear();
        ownedSlots.clear();
        return false;
    }
    materials = ownedMaterials.data();
    materialCount = recordCount;
    slots = ownedSlots.data();
    slotCount = textureSlotCount;
    LoadSlotTextures();
    return true;
}

bool CMultiMaterial::SetMaterials(SMaterialRecord* records, std::uint32_t recordCount, STextureSlot* textureSlots,
                                  std::uint32_t textureSlotCount)
{
    ReleaseData();
    if (!records || recordCount == 0)
        return false;
    materials = records;
    materialCount = recordCount;
    slots = textureSlots;
    slotCount = textureSlots ? textureSlotCount : 0;
    for (std::uint32_t i = 0; i < slotCount; ++i)
        slots[i].texture = -1;
    LoadSlotTextures();
    return true;
}

void CMultiMaterial::LoadSlotTextures()
{
    CTextureManager* textures = GetTextureManager();
    for (std::uint32_t i = 0; i < slotCount; ++i) {
        char name[kMaterialNameBytes];
        std::memcpy(name, slots[i].name, kMaterialNameBytes);
        name[kMaterialNameBytes - 1] = '\0';
        slots[i].texture = textures && name[0] ? textures->Load(name, 2) : -1;
    }
}

void CMultiMaterial::ReleaseData()
{
    CTextureManager* textures = GetTextureManager();
    for (std::uint32_t i = 0; i < slotCount; ++i) {
        if (slots[i].texture != -1 && textures)
            textures->Release(slots[i].texture);
        slots[i].texture = -1;
    }
    materials = nullptr;
    materialCount = 0;
    slots = nullptr;
    slotCount = 0;
    ownedMaterials.clear();
    ownedSlots.clear();
    IResource::ReleaseData();
}

const SMaterialRecord* CMultiMaterial::GetMaterial(std::uint32_t index) const
{
    return index < materialCount ? &materials[index] : nullptr;
}

const STextureSlot* CMultiMaterial::GetTextureSlot(std::uint32_t index) const
{
    return index < slotCount ? &slots[index] : nullptr;
}

std::int32_t CMultiMaterial::FindMaterial(const char* name) const
{
    if (!name)
        return -1;
    for (std::uint32_t i = 0; i < materialCount; ++i)
        if (std::strncmp(materials[i].name, name, kMaterialNameBytes) == 0 && std::strlen(name) < kMaterialNameBytes)
            return static_cast<std::int32_t>(i);
    return -1;
}

} // namespace Engine
