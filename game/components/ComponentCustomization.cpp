/*
 * Loads the customization choices, turns their names into resource handles and sends the chosen
 * indices to clients. The definition fills its name lists in Load; AcquireResources then builds a
 * handle list parallel to each of them, so that one index means the same choice in both. The
 * component copies the forced flags from its definition in Init, packs its four choice bytes into
 * one word, and writes that word to the snapshot and to the owner's entry.
 */
#include "game/components/ComponentCustomization.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/SnapshotLayout.h"

using namespace ComponentKeys;

namespace {

// A std::string cannot be built from a null pointer, so null becomes empty text.
std::string Text(const char* text)
{
    return text ? text : "";
}

void LoadTextureSlot(CComponentCustomizationDef::STextureSlot& slot, const DefinitionBlock::CDefNodeRef& params,
                     const char* materialKey, const char* listKey)
{
    slot.material = Text(params.GetString(materialKey, "Default"));
    const DefinitionBlock::CDefNodeRef list = params.GetChild(listKey);
    for (std::uint32_t i = 0; i < list.GetChildCount(); ++i) {
        const DefinitionBlock::CDefNodeRef choice = list.GetChildAt(i);
        // Both lists grow on every pass, even where a key is absent, so that one index serves
        // both. With EMISSIVE given only in the second of two entries, its name still lands at
        // index 1.
        slot.textures.push_back(Text(choice.GetString("TEXTURE", "")));
        slot.emissives.push_back(Text(choice.GetString("EMISSIVE", "")));
    }
}

void LoadAttachment(CComponentCustomizationDef::SAttachment& attachment, const DefinitionBlock::CDefNodeRef& params,
                    const char* boneKey, const char* listKey)
{
    attachment.bone = Text(params.GetString(boneKey, "Default"));
    const DefinitionBlock::CDefNodeRef list = params.GetChild(listKey);
    for (std::uint32_t i = 0; i < list.GetChildCount(); ++i)
        attachment.models.push_back(Text(list.GetChildAt(i).GetString("MODEL", "")));
}

} // namespace

std::span<const SKey<CComponentCustomizationDef>> CComponentCustomizationDef::Keys()
{
    using T = CComponentCustomizationDef;
    static const SKey<T> keys[] = {
        String("BONE_WEAPON", &T::boneWeapon, "Default"),
        Bool("FORCE_TEXTURE1", &T::forceTexture1, false),
        Bool("FORCE_TEXTURE2", &T::forceTexture2, false),
        Bool("FORCE_ATTACH1", &T::forceAttach1, false),
        Bool("FORCE_ATTACH2", &T::forceAttach2, false),
    };
    return keys;
}

bool CComponentCustomizationDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    // This has to come first: the base Load calls the virtual Clear, which empties the slots. The
    // loaders below append, so without that step a second Load would list every choice twice.
    const bool ok = IComponentDef::Load(params, archetypeName);
    LoadTextureSlot(texture1, params, "MATERIAL_TEXTURE1", "TEXTURES1");
    LoadTextureSlot(texture2, params, "MATERIAL_TEXTURE2", "TEXTURES2");
    LoadAttachment(attachable1, params, "BONE_ATTACHABLE1", "ATTACHABLES1");
    LoadAttachment(attachable2, params, "BONE_ATTACHABLE2", "ATTACHABLES2");
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

// Puts material and bone back to "Default" and forgets the handles without giving them back, so
// ReleaseResources has to run while the id lists are still filled.
void CComponentCustomizationDef::Clear()
{
    texture1 = {};
    texture2 = {};
    attachable1 = {};
    attachable2 = {};
    IComponentDef::Clear();
}

namespace {

using DefBlocks::EResource;

// One handle per name, in order; the list is filled whole even past a
// failure, so that the accessors keep their indices.
bool AcquireList(const CArchetypeManager* manager, EResource kind, const std::vector<std::string>& names,
                 std::vector<std::int32_t>& ids)
{
    bool ok = true;
    ids.assign(names.size(), -1);
    // The call stands to the left of && so that it runs for every name; the other way round, the
    // first failure would leave all later names unacquired.
    for (std::size_t i = 0; i < names.size(); ++i)
        ok = DefBlocks::AcquireDefResource(manager, kind, names[i], ids[i]) && ok;
    return ok;
}

void ReleaseList(const CArchetypeManager* manager, EResource kind, std::vector<std::int32_t>& ids)
{
    // Names that were empty or failed still hold -1, which ReleaseDefResource skips. Clearing the
    // list afterwards makes a second release do nothing.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        DefBlocks::ReleaseDefResource(manager, kind, *it);
    ids.clear();
}

} // namespace

// Tries all six lists whatever failed before. AcquireList overwrites the ids, so a repeated
// attempt needs a release in between, as AcquireCounted does.
bool CComponentCustomizationDef::AcquireResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    bool ok = true;
    for (STextureSlot* slot : {&texture1, &texture2}) {
        ok = AcquireList(manager, EResource::TEXTURE, slot->textures, slot->textureIds) && ok;
        ok = AcquireList(manager, EResource::TEXTURE, slot->emissives, slot->emissiveIds) && ok;
    }
    for (SAttachment* attachment : {&attachable1, &attachable2})
        ok = AcquireList(manager, EResource::MODEL, attachment->models, attachment->modelIds) && ok;
    return ok;
}

// Undoes AcquireResources in exact reverse: the second attachment first, the textures of the first
// slot last.
void CComponentCustomizationDef::ReleaseResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    for (SAttachment* attachment : {&attachable2, &attachable1})
        ReleaseList(manager, EResource::MODEL, attachment->modelIds);
    for (STextureSlot* slot : {&texture2, &texture1}) {
        ReleaseList(manager, EResource::TEXTURE, slot->emissiveIds);
        ReleaseList(manager, EResource::TEXTURE, slot->textureIds);
    }
}

bool CComponentCustomization::Init()
{
    const bool ok = IComponent::Init();
    // A definition of another class leaves the flags as they are and does not fail Init. Otherwise
    // all four are overwritten, so a choice set before Init keeps its value but is forced only if
    // the definition says so.
    if (const auto* def = dynamic_cast<const CComponentCustomizationDef*>(GetDef())) {
        forced[kAttachable1] = def->GetForceAttach1();
        forced[kAttachable2] = def->GetForceAttach2();
        forced[kTexture1] = def->GetForceTexture1();
        forced[kTexture2] = def->GetForceTexture2();
    }
    SetInitialised(ok);
    return ok;
}

std::uint32_t CComponentCustomization::GetCustomizationWord() const
{
    std::uint32_t word = 0;
    // Choices 1, 2, 3, 4 give 0x04030201. The cast comes before the shift because a plain byte
    // would be promoted to signed int, and a value of 128 or more shifted by 24 would reach the
    // sign bit.
    for (std::size_t i = 0; i < kChoiceCount; ++i)
        word |= static_cast<std::uint32_t>(choices[i]) << (8 * i);
    return word;
}

void CComponentCustomization::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    using namespace SnapshotLayout;
    state.*kCustomization = GetCustomizationWord();
    // The order must follow EChoice, since the loop uses one index for both bits and forced.
    const std::uint32_t bits[kChoiceCount] = {kWord0ForcedAttach1, kWord0ForcedAttach2, kWord0ForcedTexture1,
                                              kWord0ForcedTexture2};
    for (std::size_t i = 0; i < kChoiceCount; ++i) {
        // An unforced choice still travels in the word; only its flag bit is not added. The OR
        // keeps the bits already in the flags.
        if (forced[i])
            state.*kFlags |= bits[i];
    }
}

// Carries the same word as the snapshot, but adds no forced bits here.
void CComponentCustomization::WriteOwnerData(SNetOwnerEntry& entry)
{
    IComponent::WriteOwnerData(entry);
    entry.*SnapshotLayout::kOwnerCustomization = GetCustomizationWord();
}
