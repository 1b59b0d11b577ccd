/*
 * Converts material records and texture slots between their in-memory structs and fixed-size file
 * bytes. Reader and writer of a record go through the same fields in the same order, and that
 * order is the file layout, so a field added or moved in one has to change in its partner and in
 * the byte constants too.
 */
#include "engine/resources/MaterialRecord.h"

#include "engine/resources/RecordIo.h"

#include <cstring>
#include <vector>

namespace Engine {

void ResetMaterialRecord(SMaterialRecord& record) { record = SMaterialRecord(); }

void ResetTextureSlot(STextureSlot& slot) { slot = STextureSlot(); }

// The fields add up to the whole record: 64 name bytes, 11 words and 9 floats make 64 + 44 + 36 =
// 144.
void ReadMaterialRecord(const unsigned char* bytes, SMaterialRecord& record)
{
    CRecordReader reader(bytes, kMaterialRecordBytes);
    reader.Bytes(record.name, kMaterialNameBytes);
    // A name that fills all 64 bytes has no terminator, so its last byte is given up for one.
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

// 64 name bytes, two words, four floats and the usage word: 64 + 8 + 16 + 4 = 92.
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
    // The copy has a fixed length, so the fields written above have to fill the record completely.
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

} // namespace Engine
