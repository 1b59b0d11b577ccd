/*
 * Takes references on the resources a definition file names and keeps their handles per phase and
 * kind, so that they can be given back later. Load walks four sections and passes each FILE entry
 * to Acquire, which records a handle at most once in a list. Unload walks the same lists, so the
 * managers must still be the ones that handed out the handles.
 */
#include "app/PreloadList.h"

#include "core/defs/DefNode.h"
#include "engine/resources/ResourceManager.h"

#include <algorithm>

const char* const CPreloadList::kPhaseFiles[kPhaseCount] = {"PreloadPhase1.def", "PreloadPhase2.def"};

bool CPreloadList::Load(int phase)
{
    if (phase < 0 || phase >= kPhaseCount)
        return false;
    // Comes before the file is read: a second Load does not stack references, and a failed read
    // leaves the phase empty.
    Unload(phase);
    DefinitionBlock::CDefNodeRef root;
    if (!root.LoadDefFile(kPhaseFiles[phase], -1, false))
        return false;

    SPhase& lists = phases[phase];
    struct SSection {
        const char* name;
        IResourceManager* manager;
        std::vector<std::int32_t>* list;
    };
    const SSection sections[] = {{"TEXTURES", managers.textures, &lists.textures},
                                 {"PARTICLES", managers.particles, &lists.particles},
                                 {"FONTS", managers.fonts, &lists.fonts},
                                 {"SOUNDS", managers.sounds, &lists.sounds}};
    for (const SSection& section : sections) {
        const DefinitionBlock::CDefNodeRef block = root.GetChild(section.name);
        const std::uint32_t count = block.GetChildCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            const char* file = block.GetChildAt(i).GetString("FILE", nullptr);
            if (file && !Acquire(section.manager, *section.list, file))
                ++lists.skipped;
        }
    }
    return true;
}

bool CPreloadList::Acquire(IResourceManager* manager, std::vector<std::int32_t>& list, const char* name)
{
    if (!manager || !name)
        return false;
    // A handle found but not yet listed gets its own AddRef. A name listed twice in one section is
    // found the second time, adds nothing and still returns true, so ReleaseAll releases it once.
    std::int32_t handle = manager->Find(name);
    if (handle == -1) {
        handle = manager->Acquire(name);
        if (handle != -1)
            list.push_back(handle);
    } else if (std::find(list.begin(), list.end(), handle) == list.end()) {
        manager->AddRef(handle);
        list.push_back(handle);
    }
    return handle != -1;
}

void CPreloadList::ReleaseAll(IResourceManager* manager, std::vector<std::int32_t>& list)
{
    if (manager)
        for (std::int32_t handle : list)
            manager->Release(handle);
    list.clear();
}

void CPreloadList::Unload(int phase)
{
    if (phase < 0 || phase >= kPhaseCount)
        return;
    SPhase& lists = phases[phase];
    ReleaseAll(managers.sounds, lists.sounds);
    ReleaseAll(managers.fonts, lists.fonts);
    ReleaseAll(managers.particles, lists.particles);
    ReleaseAll(managers.textures, lists.textures);
    lists.skipped = 0;
}

void CPreloadList::UnloadAll()
{
    Unload(0);
    Unload(1);
}
