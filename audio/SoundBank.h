#pragma once
// A sound bank: a definition file under "SoundBanks/" naming groups of
// sound effects (nodes) with the ranges each play draws from.

#include "audio/ManagedAudioResource.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace DefinitionBlock {
class CDefNodeRef;
}

namespace Audio {

struct SSoundBankVariant {
    std::int32_t sound = -1; // handle in the sound-effect manager; -1 when it did not load
    float volume = 1.0f;
    float pitch = 1.0f;
};

struct SSoundBankNode {
    std::int32_t index = 0; // position in the file's NODES list
    bool positional = true;
    float radius = 10.0f;
    float minVolume = 1.0f;
    float maxVolume = 1.0f;
    float minPitch = 1.0f;
    float maxPitch = 1.0f;
    std::int32_t priority = 1; // 1..31
    bool localPlayerSound = false;
    std::vector<SSoundBankVariant> variants;
};

class CSoundBank : public IManagedAudioResource {
public:
    static constexpr const char* kDefaultNodeName = "Defaulf";

    CSoundBank(CAudioManager* audioManager, IResourceManager* resourceManager, std::int32_t param);
    ~CSoundBank() override;

    // True whenever the file was read, with whatever nodes it has; sounds
    // that do not load keep the handle -1.
    bool LoadFromPath(const char* path) override;
    std::int32_t GetKind() const override { return kResourceSoundBank; }
    // Gives every variant's sound back.
    void ReleaseData() override;
    bool Parse() override { return true; }

    // Null when the bank has no node of that name (compared byte by byte).
    const SSoundBankNode* FindNode(const char* name) const;
    const std::map<std::string, SSoundBankNode>& GetNodes() const { return nodes; }

private:
    void ReadNodes(const DefinitionBlock::CDefNodeRef& root);

    std::map<std::string, SSoundBankNode> nodes;
};

class CSoundBankInstance;

class CSoundBankManager : public CAudioResourceManager<CSoundBank, kResourceSoundBank> {
public:
    using CAudioResourceManager::CAudioResourceManager;

    // A new instance bound to the bank, with one reference; null for -1 or a
    // bank that is not loaded.
    CSoundBankInstance* CreateInstance(std::int32_t handle);
};

} // namespace Audio
