/*
 * Fills a material set from a stream or from a caller's arrays, binds one of its materials at a
 * time to the rasterizer state cache, and keeps per-object copies that may differ from the set.
 * Both ways of filling end in the same loading of slot names into texture handles, which
 * ReleaseData gives back. Apply takes record and slots from the instance's copy when there is one
 * for the index, else from the set, and keeps the old state that Restore needs. Instance copies
 * hold texture references of their own, taken and dropped through ReplaceTexture.
 */
#include "engine/resources/MultiMaterial.h"

#include "engine/device/Rasterizer.h"
#include "engine/pipeline/renderer/MaterialType.h"
#include "engine/resources/RecordIo.h"
#include "engine/resources/TextureManager.h"

#include <bit>
#include <cstring>

namespace Engine {

namespace {

bool HasTerminator(const unsigned char* name, std::size_t bytes) { return std::memchr(name, 0, bytes) != nullptr; }

// The alpha packed in argb is ignored: the fourth component is the caller's, so a material
// parameter can travel in it.
void SetColorConstant(CRasterizerStateCache& cache, std::uint32_t reg, std::uint32_t argb, float alpha)
{
    CColor color;
    color.FromARGB(argb);
    cache.SetPSConstant(reg, color.r, color.g, color.b, alpha);
}

// An instance made without a rasterizer falls back to the global manager, and may still get null
// from it.
CTextureManager* TexturesOf(CRasterizer* rasterizer)
{
    return rasterizer ? rasterizer->GetTextureManager() : GetTextureManager();
}

} // namespace

CMultiMaterial::CMultiMaterial(CRasterizerStateCache* cache) : IEngineResource(cache) {}

// The slots hold plain handles that no destructor gives back, so the release has to be called
// here.
CMultiMaterial::~CMultiMaterial() { CMultiMaterial::ReleaseData(); }

bool CMultiMaterial::Parse()
{
    CStreamInMem* stream = GetStream();
    if (!stream)
        return false;
    CRecordReader reader(stream->CurrentPointer(), stream->Size() - stream->Tell());
    reader.Skip(kMaterialNameBytes);
    const std::uint32_t recordCount = reader.U32();
    // Multiplied in 64 bits, since a large count could wrap in 32 and pass. It is tested before
    // the array is sized, so a bad count cannot ask for more records than the stream holds.
    if (!reader.Ok() || std::uint64_t(recordCount) * kMaterialRecordBytes > reader.Remaining())
        return false;
    // One scratch buffer serves both loops, so it takes the larger of the two record sizes.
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
    // The sum needs 64 bits: first slot 4294967295 with count 2 would wrap to 1 and seem to fit.
    for (const SMaterialRecord& material : ownedMaterials)
        rangesFit = rangesFit && std::uint64_t(material.firstTextureSlot) + material.textureSlotCount <= textureSlotCount;
    if (!reader.Ok() || !namesEnd || !rangesFit) {
        ownedMaterials.clear();
        ownedSlots.clear();
        return false;
    }
    // Set only once the checks have passed. The vectors must keep their size from here on, because
    // these pointers look into their storage.
    materials = ownedMaterials.data();
    materialCount = recordCount;
    slots = ownedSlots.data();
    slotCount = textureSlotCount;
    LoadSlotTextures();
    return true;
}

// The old contents go first, so a false result leaves the set empty. Texture handles are written
// into the caller's slots, which must therefore still exist when ReleaseData runs, at the latest
// in the destructor.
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
    // Whatever handles the caller's array held are not references taken by this set, so they are
    // dropped without a release.
    for (std::uint32_t i = 0; i < slotCount; ++i)
        slots[i].texture = -1;
    LoadSlotTextures();
    return true;
}

// Overwrites each handle without releasing it, so it may only run on slots that hold no reference.
void CMultiMaterial::LoadSlotTextures()
{
    CTextureManager* textures = GetTextureManager();
    for (std::uint32_t i = 0; i < slotCount; ++i) {
        char name[kMaterialNameBytes];
        std::memcpy(name, slots[i].name, kMaterialNameBytes);
        // SetMaterials does not check for a terminator as Parse does, so a name that fills its
        // whole field loses its last byte here rather than being read past the end.
        name[kMaterialNameBytes - 1] = '\0';
        slots[i].texture = textures && name[0] ? textures->Load(name, 2) : -1;
    }
}

// Walks the slots before the vectors are cleared, since slots may point into ownedSlots. Handles
// are reset to -1 and the count to 0, so a second call releases no texture twice.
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

const SMaterialRecord* CMultiMaterial::GetMaterial(const CMultiMaterialInstance* instance, std::uint32_t index) const
{
    if (instance)
        if (const SMaterialRecord* record = instance->FindOverride(index))
            return record;
    return GetMaterial(index);
}

// SetMaterials takes records without checking their ranges, so Apply and AddMaterial ask here
// before they index the slot array.
bool CMultiMaterial::SlotsFit(const SMaterialRecord& record) const
{
    return std::uint64_t(record.firstTextureSlot) + record.textureSlotCount <= slotCount;
}

const STextureSlot* CMultiMaterial::GetTextureSlot(std::uint32_t index) const
{
    return index < slotCount ? &slots[index] : nullptr;
}

std::int32_t CMultiMaterial::FindMaterial(const char* name) const
{
    if (!name)
        return -1;
    // The length test turns away names that fill the field or exceed it: strncmp stops at
    // kMaterialNameBytes and would accept a longer name that only begins like the stored one.
    for (std::uint32_t i = 0; i < materialCount; ++i)
        if (std::strncmp(materials[i].name, name, kMaterialNameBytes) == 0 && std::strlen(name) < kMaterialNameBytes)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The result is the type's first register plus 3 on every path, so the caller's register layout
// does not depend on whether the material was found.
std::int32_t CMultiMaterial::Apply(const CMultiMaterialInstance* instance, std::uint32_t index)
{
    currentIndex = static_cast<std::int32_t>(index);
    currentInstance = instance;
    // Reset before the early returns, so that a Restore after an Apply that bound nothing puts
    // nothing back. A second Apply without Restore would lose the values saved by the first.
    boundSlots = 0;
    intConstantSaved = false;
    const CMaterialType* type = GetCurrentMaterialType();
    const std::int32_t firstRegister = type ? type->GetFirstPixelConstant() : 0;
    const std::int32_t firstStage = type ? type->GetFirstTextureStage() : 0;
    const std::uint32_t typeMask = GetCurrentTextureMask();
    if (!cache)
        return firstRegister + 3;

    // The slots: the override's own copies, or the set's from the record's first slot on.
    const SMaterialRecord* record = nullptr;
    const STextureSlot* recordSlots = nullptr;
    std::uint32_t recordSlotCount = 0;
    const CMultiMaterialInstance::SEntry* entry = instance ? instance->GetEntry(index) : nullptr;
    if (entry) {
        record = &entry->record;
        // The copied slots start at 0, so the record's firstTextureSlot, which counts from the
        // start of the set's array, is not used here.
        recordSlots = entry->slots.data();
        recordSlotCount = static_cast<std::uint32_t>(entry->slots.size());
    } else if (index < materialCount && SlotsFit(materials[index])) {
        record = &materials[index];
        recordSlots = slots ? slots + record->firstTextureSlot : nullptr;
        recordSlotCount = slots ? record->textureSlotCount : 0;
    }
    // A material the set does not have draws with its type alone.
    if (!record)
        return firstRegister + 3;

    CRasterizerStateCache& c = *cache;
    const std::uint32_t r = static_cast<std::uint32_t>(firstRegister);
    SetColorConstant(c, r, record->color, CColor().FromARGB(record->color).a);
    c.SetPSConstant(r + 1, record->params[0], record->params[1], record->params[4], record->params[2]);
    SetColorConstant(c, r + 2, record->secondColor, record->params[3]);

    savedIntConstant = c.GetVSIntConstant();
    intConstantSaved = true;
    // The count comes from the two masks, not from the slots bound below: textureMask 7 with
    // typeMask 5 gives 2.
    c.SetVSIntConstant(static_cast<std::uint32_t>(std::popcount(record->textureMask & typeMask)));

    std::uint32_t extraRegister = r + 6;
    // Slots the type does not accept use up no position. With usages 1, 2 and 4, typeMask 5 and
    // firstStage 1, the first and third slots go to stages 1 and 2 and to animations 0 and 1. The
    // limit keeps boundSlots inside savedAnimations.
    for (std::uint32_t k = 0; k < recordSlotCount && boundSlots < kMaxBoundSlots; ++k) {
        const STextureSlot& slot = recordSlots[k];
        if ((slot.usage & typeMask) == 0)
            continue;
        // Each slot of this usage takes a further register from r + 6 on, beyond the three written
        // above.
        if (slot.usage == 32)
            c.SetPSConstant(extraRegister++, record->params[5], 0.0f, 0.0f, 0.0f);
        savedAnimations[boundSlots] = c.GetTexCoordAnimation(boundSlots);
        STexCoordAnim animation;
        animation.kind = slot.animationKind;
        for (int p = 0; p < 4; ++p)
            animation.p[p] = slot.animation[p];
        c.SetTexCoordAnimation(boundSlots, animation);
        c.SetTexture(static_cast<std::uint32_t>(firstStage) + boundSlots, slot.texture);
        ++boundSlots;
    }
    return firstRegister + 3;
}

// Puts back the coordinate animations and the integer constant only; textures and pixel constants
// stay as Apply set them until something else writes them.
void CMultiMaterial::Restore()
{
    if (cache) {
        for (std::uint32_t i = 0; i < boundSlots; ++i)
            cache->SetTexCoordAnimation(i, savedAnimations[i]);
        if (intConstantSaved)
            cache->SetVSIntConstant(savedIntConstant);
    }
    boundSlots = 0;
    intConstantSaved = false;
    currentIndex = -1;
    currentInstance = nullptr;
}

// CMultiMaterialInstance ------------------------------------------------------------

CMultiMaterialInstance::~CMultiMaterialInstance() { CMultiMaterialInstance::Clear(); }

void CMultiMaterialInstance::Clear()
{
    for (auto& [index, entry] : entries)
        ReleaseTextures(entry);
    entries.clear();
}

// SEntry does not release its handles when destroyed, so this must run before an entry is erased.
void CMultiMaterialInstance::ReleaseTextures(SEntry& entry)
{
    for (STextureSlot& slot : entry.slots)
        ReplaceTexture(slot.texture, -1);
}

// The slot takes a reference of its own and the caller keeps theirs. Without a manager no
// reference can be taken, so the slot becomes -1 instead of naming a texture it does not hold.
void CMultiMaterialInstance::ReplaceTexture(std::int32_t& slot, std::int32_t texture)
{
    CTextureManager* textures = TexturesOf(rasterizer);
    // The new reference first: the same handle must not go to zero in between.
    if (texture != -1 && textures)
        textures->AddRef(texture);
    if (slot != -1 && textures)
        textures->Release(slot);
    slot = textures ? texture : -1;
}

// An existing entry is left as it is, with any changes made to it, even if the set's material has
// changed since. Both refusals come before the first reference is taken, so there is nothing to
// undo.
bool CMultiMaterialInstance::AddMaterial(const CMultiMaterial* material, std::uint32_t index)
{
    if (entries.count(index))
        return true;
    const SMaterialRecord* record = material ? material->GetMaterial(index) : nullptr;
    if (!record || !material->SlotsFit(*record))
        return false;
    SEntry entry;
    entry.record = *record;
    entry.slots.reserve(record->textureSlotCount);
    for (std::uint32_t i = 0; i < record->textureSlotCount; ++i) {
        STextureSlot slot = *material->GetTextureSlot(record->firstTextureSlot + i);
        const std::int32_t texture = slot.texture;
        // The copied handle is still the set's reference. Clearing it first keeps ReplaceTexture
        // from releasing that one, and the call then takes a separate reference for the copy.
        slot.texture = -1;
        ReplaceTexture(slot.texture, texture);
        entry.slots.push_back(slot);
    }
    // Moving the entry carries its references along with the handles, so no count changes.
    entries.emplace(index, std::move(entry));
    return true;
}

void CMultiMaterialInstance::RemoveMaterial(std::uint32_t index)
{
    auto found = entries.find(index);
    if (found == entries.end())
        return;
    ReleaseTextures(found->second);
    entries.erase(found);
}

// Map nodes do not move when others are added or removed, so the pointer holds until this entry
// itself is removed or cleared.
CMultiMaterialInstance::SEntry* CMultiMaterialInstance::FindEntry(std::uint32_t index)
{
    auto found = entries.find(index);
    return found == entries.end() ? nullptr : &found->second;
}

const CMultiMaterialInstance::SEntry* CMultiMaterialInstance::GetEntry(std::uint32_t index) const
{
    auto found = entries.find(index);
    return found == entries.end() ? nullptr : &found->second;
}

const SMaterialRecord* CMultiMaterialInstance::FindOverride(std::uint32_t index) const
{
    const SEntry* entry = GetEntry(index);
    return entry ? &entry->record : nullptr;
}

SMaterialRecord* CMultiMaterialInstance::GetOverride(std::uint32_t index)
{
    SEntry* entry = FindEntry(index);
    return entry ? &entry->record : nullptr;
}

bool CMultiMaterialInstance::SetTexture(std::uint32_t index, std::uint32_t key, std::int32_t texture)
{
    SEntry* entry = FindEntry(index);
    // The mask test passes on any shared bit, but the slot must match the whole key: with mask 1,
    // key 3 gets past here and then needs a slot whose usage is exactly 3.
    if (!entry || (entry->record.textureMask & key) == 0)
        return false;
    for (STextureSlot& slot : entry->slots)
        if (slot.usage == key) {
            ReplaceTexture(slot.texture, texture);
            return true;
        }
    return false;
}

// Relies on AddMaterial having copied the slots in order: position 1 of the copy answers to slot 5
// of the set when the shared record starts at 4. Only the first slot with the key is tried.
bool CMultiMaterialInstance::ResetTexture(const CMultiMaterial* material, std::uint32_t index, std::uint32_t key)
{
    SEntry* entry = FindEntry(index);
    const SMaterialRecord* shared = material ? material->GetMaterial(index) : nullptr;
    if (!entry || !shared || (entry->record.textureMask & key) == 0 || (shared->textureMask & key) == 0)
        return false;
    for (std::size_t i = 0; i < entry->slots.size(); ++i) {
        if (entry->slots[i].usage != key)
            continue;
        // The shared slot of the same position, when the set has it.
        if (i >= shared->textureSlotCount || !material->SlotsFit(*shared))
            return false;
        const STextureSlot* source = material->GetTextureSlot(shared->firstTextureSlot + static_cast<std::uint32_t>(i));
        if (!source)
            return false;
        ReplaceTexture(entry->slots[i].texture, source->texture);
        return true;
    }
    return false;
}

bool CMultiMaterialInstance::SetColor(std::uint32_t index, const CColor& color)
{
    SMaterialRecord* record = GetOverride(index);
    if (!record)
        return false;
    record->color = color.ToARGB();
    return true;
}

// Changes the colour that Apply writes to the third register; that register's alpha comes from
// params[3], so the alpha given here does not reach it.
bool CMultiMaterialInstance::SetParamColor(std::uint32_t index, const CColor& color)
{
    SMaterialRecord* record = GetOverride(index);
    if (!record)
        return false;
    record->secondColor = color.ToARGB();
    return true;
}

// Copies the set's present colour and keeps the entry, so its textures and second colour stay
// overridden.
bool CMultiMaterialInstance::ResetColor(const CMultiMaterial* material, std::uint32_t index)
{
    SMaterialRecord* record = GetOverride(index);
    const SMaterialRecord* shared = material ? material->GetMaterial(index) : nullptr;
    if (!record || !shared)
        return false;
    record->color = shared->color;
    return true;
}

bool CMultiMaterialInstance::ResetParamColor(const CMultiMaterial* material, std::uint32_t index)
{
    SMaterialRecord* record = GetOverride(index);
    const SMaterialRecord* shared = material ? material->GetMaterial(index) : nullptr;
    if (!record || !shared)
        return false;
    record->secondColor = shared->secondColor;
    return true;
}

} // namespace Engine
