#include "engine/resources/MultiMaterial.h"

#include "engine/resources/RecordIo.h"
#include "engine/resources/TextureManager.h"

#include <cstring>

namespace Engine {

void ResetMaterialRecord(SMaterialRecord& record) { record = SMaterialRecord(); }

void ResetTextureSlot(STextureSlot& slot) { slot = STextureSlot(); }

void ReadMaterialRecord(const unsigned char* bytes, SMaterialRecord& record)
{
    CRecordReader reader(bytes, kMaterialRecordBytes);
    reader.Bytes(record.name, kMaterialNameBytes);
    record.name[kMaterialNameBytes - 1] = '\0';
    record.materialType = reader.U32();
    record.sourceBlend = reader.U32();
    record.destBlend = reader.U32();
    record.flags = reader.U32();
    record.textureMask = reader.U32();
    record.values[0] = reader.U32();
    record.values[1] = reader.U32();
    record.firstTextureSlot = reader.U32();
    record.textureSlotCount = reader.U32();
    record.color = reader.U32();
    record.secondColor = reader.U32();
    for (float& param : record.params)
        param = reader.F32();
}

void ReadTextureSlot(const unsigned char* bytes, STextureSlot& slot)
{
    CRecordReader reader(bytes, kTextureSlotBytes);
    reader.Bytes(slot.name, kMaterialNameBytes);
    slot.name[kMaterialNameBytes - 1] = '\0';
    slot.texture = reader.S32();
    slot.animationKind = reader.U32();
    for (float& value : slot.animation)
        value = reader.F32();
    slot.usage = reader.U32();
}

void WriteMaterialRecord(const SMaterialRecord& record, unsigned char* bytes)
{
    std::vector<unsigned char> out;
    CRecordWriter writer(out);
    writer.Text(record.name, kMaterialNameBytes);
    for (std::uint32_t value : {record.materialType, record.sourceBlend, record.destBlend, record.flags,
                                record.textureMask, record.values[0], record.values[1], record.firstTextureSlot,
                                record.textureSlotCount, record.color, record.secondColor})
        writer.U32(value);
    for (float param : record.params)
        writer.F32(param);
    std::memcpy(bytes, out.data(), kMaterialRecordBytes);
}

void WriteTextureSlot(const STextureSlot& slot, unsigned char* bytes)
{
    std::vector<unsigned char> out;
    CRecordWriter writer(out);
    writer.Text(slot.name, kMaterialNameBytes);
    writer.S32(slot.texture);
    writer.U32(slot.animationKind);
    for (float value : slot.animation)
        writer.F32(value);
    writer.U32(slot.usage);
    std::memcpy(bytes, out.data(), kTextureSlotBytes);
}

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
    for (SMaterialRecord& material : ownedMaterials) {
        reader.Bytes(record.data(), kMaterialRecordBytes);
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
        ReadTextureSlot(record.data(), slot);
        slot.texture = -1; // the file's value is never a handle of ours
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
