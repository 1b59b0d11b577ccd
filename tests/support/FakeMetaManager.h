/*
 * Stands in for the resource side of the game, so a test can check that what is acquired is also
 * released. Each kind of resource has its own manager with its own handles, counts and log, so the
 * same handle number in two managers means unrelated things. A test fills missing before the code
 * under test runs, then reads Count and log afterwards. No resource object exists behind a handle:
 * Get gives null.
 */
#pragma once
// A meta manager for tests: nine recording resource managers that hand out
// one handle per name, count acquisitions and releases, and refuse the names
// a test lists as missing.

#include "core/files/Resource.h"
#include "game/world/MetaManager.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace TestSupport {

class CRecordingResourceManager final : public IResourceManager {
public:
    std::int32_t Acquire(const char* name, std::int32_t) override { return Acquire(name); }
    std::int32_t Acquire(const char* name) override
    {
        const std::string key = name ? name : "";
        // Logged before the missing check, so refused attempts show up in the log as well.
        log.push_back("Acquire " + key);
        if (missing.contains(key))
            return -1;
        const auto found = handles.find(key);
        // A new name gets the number of names known so far: the first 0, the second 1. Names are
        // not erased on release, so a number is not given to a second name, and a name acquired
        // again gets its old handle back.
        const std::int32_t handle =
            found != handles.end() ? found->second : static_cast<std::int32_t>(handles.size());
        handles[key] = handle;
        ++counts[handle];
        return handle;
    }
    std::int32_t Find(const char* name, std::int32_t) override { return Find(name); }
    std::int32_t Find(const char* name) override
    {
        const auto found = handles.find(name ? name : "");
        // A name whose references are all released counts as not loaded, although its handle stays
        // reserved.
        return found == handles.end() || counts[found->second] == 0 ? -1 : found->second;
    }
    // Not logged, unlike Acquire and Release; a test sees it only through the count.
    std::int32_t AddRef(std::int32_t handle) override { return ++counts[handle]; }
    std::int32_t Release(std::int32_t handle) override
    {
        log.push_back("Release " + std::to_string(handle));
        // The count stops at 0, so one release too many shows in the log but not in Count.
        return counts[handle] > 0 ? --counts[handle] : 0;
    }
    IManagedResource* Get(std::int32_t) override { return nullptr; }

    // References held on the name now.
    std::int32_t Count(const std::string& name)
    {
        const auto found = handles.find(name);
        return found == handles.end() ? 0 : counts[found->second];
    }

    std::set<std::string> missing;
    std::vector<std::string> log;

private:
    std::map<std::string, std::int32_t> handles;
    std::map<std::int32_t, std::int32_t> counts;
};

class CFakeMetaManager final : public IMetaManager {
public:
    IResourceManager* GetModelManager() override { return &models; }
    IResourceManager* GetDecalManager() override { return &decals; }
    IResourceManager* GetAnimGraphManager() override { return &animGraphs; }
    IResourceManager* GetParticleSystemManager() override { return &particleSystems; }
    IResourceManager* GetRayManager() override { return &rays; }
    IResourceManager* GetTextureManager() override { return &textures; }
    IResourceManager* GetGUIManager() override { return &gui; }
    IResourceManager* GetSoundBankManager() override { return &soundBanks; }
    IResourceManager* GetDebrisManager() override { return &debris; }

    CRecordingResourceManager models;
    CRecordingResourceManager decals;
    CRecordingResourceManager animGraphs;
    CRecordingResourceManager particleSystems;
    CRecordingResourceManager rays;
    CRecordingResourceManager textures;
    CRecordingResourceManager gui;
    CRecordingResourceManager soundBanks;
    CRecordingResourceManager debris;
};

} // namespace TestSupport
