/*
 * Turns a definition file into a map of named nodes, each with its play ranges and a list of sound
 * variants. Loading reads the text into the resource's data, parses it and acquires a sound-effect
 * handle for each variant. ReleaseData gives those handles back, and runs before each load and on
 * destruction, so a reload does not mix old nodes with new ones.
 */
#include "audio/SoundBank.h"

#include "audio/AudioManager.h"
#include "audio/SoundFX.h"
#include "core/defs/DefNode.h"

namespace Audio {

CSoundBank::CSoundBank(CAudioManager* audioManager, IResourceManager* resourceManager, std::int32_t param)
    : IManagedAudioResource(audioManager, resourceManager, param)
{
}

CSoundBank::~CSoundBank() { CSoundBank::ReleaseData(); }

bool CSoundBank::LoadFromPath(const char* path)
{
    ReleaseData();
    // The text is read under the audio category, then parsed where it lies.
    const bool read = path && ReadWholeFile(path);
    if (read) {
        DefinitionBlock::CDefNodeRef root;
        // Only the read decides the result: text that does not parse leaves a loaded bank with no
        // nodes.
        if (root.LoadDefFromMemory(path, reinterpret_cast<const char*>(GetData()), GetDataSize(), -1))
            ReadNodes(root);
    }
    if (!read)
        ReleaseData();
    SetState(read);
    SetName(path);
    return read;
}

void CSoundBank::ReadNodes(const DefinitionBlock::CDefNodeRef& root)
{
    CSoundFXManager* effects = GetAudioManager() ? GetAudioManager()->GetSoundFXManager() : nullptr;
    const DefinitionBlock::CDefNodeRef list = root.GetChild("NODES");
    const std::uint32_t count = list.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef block = list.GetChildAt(i);
        const char* found = block.GetString("NAME", kDefaultNodeName);
        const std::string name = found ? found : kDefaultNodeName;
        // The first node of a name wins; a later one loads nothing.
        if (nodes.count(name))
            continue;
        SSoundBankNode& node = nodes[name];
        // The place in the file, counting skipped duplicates: if the second of three blocks
        // repeats a name, the third still gets index 2. Instances pass this number on when they
        // play.
        node.index = static_cast<std::int32_t>(i);
        node.positional = block.GetBool("POSITIONAL_SOUND", true);
        node.localPlayerSound = block.GetBool("LOCAL_PLAYER_SOUND", false);
        node.radius = block.GetFloat("RADIUS", 10.0f);
        const std::int32_t priority = block.GetInt("PRIORITY", 1);
        // Kept within 1 to 31, so 0 becomes 1 and 40 becomes 31.
        node.priority = priority < 1 ? 1 : (priority > 31 ? 31 : priority);
        // A single VOLUME sets both ends of the range, leaving no spread for the random draw, and
        // MIN_VOLUME and MAX_VOLUME are then not read. PITCH works the same way.
        if (block.HasParam("VOLUME")) {
            node.minVolume = node.maxVolume = block.GetFloat("VOLUME", 1.0f);
        } else {
            node.minVolume = block.GetFloat("MIN_VOLUME", 1.0f);
            node.maxVolume = block.GetFloat("MAX_VOLUME", 1.0f);
        }
        if (block.HasParam("PITCH")) {
            node.minPitch = node.maxPitch = block.GetFloat("PITCH", 1.0f);
        } else {
            node.minPitch = block.GetFloat("MIN_PITCH", 1.0f);
            node.maxPitch = block.GetFloat("MAX_PITCH", 1.0f);
        }
        const DefinitionBlock::CDefNodeRef sounds = block.GetChild("SOUNDS");
        const std::uint32_t soundCount = sounds.GetChildCount();
        node.variants.reserve(soundCount);
        for (std::uint32_t s = 0; s < soundCount; ++s) {
            const DefinitionBlock::CDefNodeRef entry = sounds.GetChildAt(s);
            SSoundBankVariant variant;
            variant.volume = entry.GetFloat("VOLUME", 1.0f);
            variant.pitch = entry.GetFloat("PITCH", 1.0f);
            const char* sound = entry.GetString("SOUND", "");
            // A sound that fails stays in the list as -1 and keeps its share of the draws: with
            // one such variant among four, a play that picks it makes no sound.
            variant.sound = effects && sound ? effects->Acquire(sound) : -1;
            node.variants.push_back(variant);
        }
    }
}

void CSoundBank::ReleaseData()
{
    CSoundFXManager* effects = GetAudioManager() ? GetAudioManager()->GetSoundFXManager() : nullptr;
    // The handles are stored only in the nodes, so they must be given back before the map is
    // cleared.
    for (auto& [name, node] : nodes) {
        for (SSoundBankVariant& variant : node.variants) {
            if (variant.sound != -1 && effects)
                effects->Release(variant.sound);
            variant.sound = -1;
        }
    }
    nodes.clear();
    SetState(false);
    IManagedAudioResource::ReleaseData();
}

const SSoundBankNode* CSoundBank::FindNode(const char* name) const
{
    if (!name)
        return nullptr;
    const auto found = nodes.find(name);
    // The pointer leads into the map and is valid only until the bank's data is released or loaded
    // again.
    return found == nodes.end() ? nullptr : &found->second;
}

} // namespace Audio
