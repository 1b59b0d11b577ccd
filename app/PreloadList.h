#pragma once
// Resources that stay loaded for the whole run: one reference on every
// texture, particle system, font and sound named in "PreloadPhase1.def" and
// "PreloadPhase2.def", given back at shutdown.

#include <cstdint>
#include <vector>

class IResourceManager;

// The managers of the four sections; a missing manager skips its section.
struct SPreloadManagers {
    IResourceManager* textures = nullptr;
    IResourceManager* particles = nullptr;
    IResourceManager* fonts = nullptr;
    IResourceManager* sounds = nullptr;
};

class CPreloadList {
public:
    static constexpr int kPhaseCount = 2;
    static const char* const kPhaseFiles[kPhaseCount];

    CPreloadList() = default;
    ~CPreloadList() { UnloadAll(); }
    CPreloadList(const CPreloadList&) = delete;
    CPreloadList& operator=(const CPreloadList&) = delete;

    // Managers are kept for Unload too; set them before the first Load.
    void SetManagers(const SPreloadManagers& newManagers) { managers = newManagers; }

    // Gives back what the phase held, then reads its file (packs or disk) and
    // takes one reference per named resource. False only when the file cannot
    // be read; a resource that does not load is skipped.
    bool Load(int phase);
    void Unload(int phase);
    void UnloadAll();
    // One reference on the named resource for the list; true when it exists.
    bool Acquire(IResourceManager* manager, std::vector<std::int32_t>& list, const char* name);

    const std::vector<std::int32_t>& GetTextures(int phase) const { return phases[Clamp(phase)].textures; }
    const std::vector<std::int32_t>& GetParticles(int phase) const { return phases[Clamp(phase)].particles; }
    const std::vector<std::int32_t>& GetFonts(int phase) const { return phases[Clamp(phase)].fonts; }
    const std::vector<std::int32_t>& GetSounds(int phase) const { return phases[Clamp(phase)].sounds; }
    // Named entries the phase holds nothing for: their kind has no manager
    // yet, or the resource did not load.
    std::uint32_t GetSkipped(int phase) const { return phases[Clamp(phase)].skipped; }

private:
    struct SPhase {
        std::vector<std::int32_t> textures;
        std::vector<std::int32_t> particles;
        std::vector<std::int32_t> fonts;
        std::vector<std::int32_t> sounds;
        std::uint32_t skipped = 0;
    };
    static int Clamp(int phase) { return phase <= 0 ? 0 : 1; }
    static void ReleaseAll(IResourceManager* manager, std::vector<std::int32_t>& list);

    SPreloadManagers managers;
    SPhase phases[kPhaseCount];
};
