#pragma once
// CUSTOMIZATION: the looks a player chooses from: two texture slots (each
// choice with an optional emissive map) and two attachments, with the bones
// they go on. The resolved handles are filled by AcquireResources and read by
// index, -1 outside the lists.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CComponentCustomizationDef : public IComponentDef {
public:
    struct STextureSlot {
        std::string material = "Default";
        std::vector<std::int32_t> textureIds;
        std::vector<std::string> textures;
        std::vector<std::int32_t> emissiveIds;
        // Empty where a choice has no EMISSIVE, at the index of its texture.
        std::vector<std::string> emissives;
    };
    struct SAttachment {
        std::string bone = "Default";
        std::vector<std::int32_t> modelIds;
        std::vector<std::string> models;
    };

    explicit CComponentCustomizationDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentCustomizationDef() override { CComponentCustomizationDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_CUSTOMIZATION; }
    bool HasClientPart() const override { return true; }
    // The textures through the texture manager and the models through the
    // model manager; an empty name stays -1, a name that resolves to none
    // fails.
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::int32_t GetTexture1(std::uint32_t index) const { return At(texture1.textureIds, index); }
    std::int32_t GetEmissive1(std::uint32_t index) const { return At(texture1.emissiveIds, index); }
    std::int32_t GetTexture2(std::uint32_t index) const { return At(texture2.textureIds, index); }
    std::int32_t GetEmissive2(std::uint32_t index) const { return At(texture2.emissiveIds, index); }
    std::int32_t GetAttachable1(std::uint32_t index) const { return At(attachable1.modelIds, index); }
    std::int32_t GetAttachable2(std::uint32_t index) const { return At(attachable2.modelIds, index); }

    const STextureSlot& GetTextureSlot1() const { return texture1; }
    const STextureSlot& GetTextureSlot2() const { return texture2; }
    const SAttachment& GetAttachment1() const { return attachable1; }
    const SAttachment& GetAttachment2() const { return attachable2; }
    const std::string& GetBoneWeapon() const { return boneWeapon; }
    bool GetForceTexture1() const { return forceTexture1; }
    bool GetForceTexture2() const { return forceTexture2; }
    bool GetForceAttach1() const { return forceAttach1; }
    bool GetForceAttach2() const { return forceAttach2; }

private:
    static std::int32_t At(const std::vector<std::int32_t>& ids, std::uint32_t index)
    {
        return index < ids.size() ? ids[index] : -1;
    }

    STextureSlot texture1;
    STextureSlot texture2;
    SAttachment attachable1;
    SAttachment attachable2;
    std::string boneWeapon = "Default";
    bool forceTexture1 = false;
    bool forceTexture2 = false;
    bool forceAttach1 = false;
    bool forceAttach2 = false;

    static std::span<const ComponentKeys::SKey<CComponentCustomizationDef>> Keys();
};

class CComponentCustomization : public IComponent {
public:
    // The choices in their order in the customization word, lowest byte first.
    enum EChoice : std::size_t { kAttachable1, kAttachable2, kTexture1, kTexture2, kChoiceCount };

    CComponentCustomization(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_CUSTOMIZATION; }
    // The forced flags from the definition's FORCE_ keys.
    bool Init() override;
    // The customization word, and a word-0 bit per forced choice.
    void WriteSnapshot(SNetEntityState& state) override;
    void WriteOwnerData(SNetOwnerEntry& entry) override;

    // A player's choice (its low byte), marked forced.
    void SetAttachable1(std::uint32_t choice) { Set(kAttachable1, choice); }
    void SetAttachable2(std::uint32_t choice) { Set(kAttachable2, choice); }
    void SetTexture1(std::uint32_t choice) { Set(kTexture1, choice); }
    void SetTexture2(std::uint32_t choice) { Set(kTexture2, choice); }

    std::uint8_t GetChoice(EChoice which) const { return choices[which]; }
    bool IsForced(EChoice which) const { return forced[which]; }
    // The four choice bytes, kAttachable1 lowest.
    std::uint32_t GetCustomizationWord() const;

private:
    void Set(EChoice which, std::uint32_t choice)
    {
        choices[which] = static_cast<std::uint8_t>(choice & 0xFF);
        forced[which] = true;
    }

    std::uint8_t choices[kChoiceCount] = {};
    bool forced[kChoiceCount] = {};
};
