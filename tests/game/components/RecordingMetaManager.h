/*
 * Lets a test see which resources some code asks for and gives back, without loading any. The meta
 * manager owns one log, and its nine managers write to it by reference, so the entries keep the
 * order of requests across kinds. A test fills the failing names before the code under test runs
 * and reads the entries afterwards. No references are counted and no resource stands behind a
 * handle, so Get gives null.
 */
#pragma once
// Resource managers that record every request ("kind:name" on acquire,
// "-kind:handle" on release) in one shared log, hand out rising handles from
// 10 and fail the names they are told to, behind a meta manager of the same.

#include "core/files/Resource.h"
#include "game/world/MetaManager.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace DefsTest {

struct SResourceLog {
    std::vector<std::string> entries;
    // Matched by bare name, without the kind, so a name listed here fails in every manager.
    std::set<std::string> failing;
    // Shared by all kinds, so no two acquires get the same handle. A failed acquire uses none up:
    // success, failure, success gives 10, -1, 11.
    std::int32_t next = 10;
};

class CRecordingResourceManager final : public IResourceManager {
public:
    CRecordingResourceManager(const char* kind, SResourceLog& log) : kind(kind), log(log) {}
    std::int32_t Acquire(const char* name, std::int32_t) override { return Acquire(name); }
    std::int32_t Acquire(const char* name) override
    {
        // Logged before the failure check, so a refused request shows up in the log too.
        log.entries.push_back(kind + ":" + name);
        return log.failing.count(name) ? -1 : log.next++;
    }
    std::int32_t Find(const char* name, std::int32_t) override { return Find(name); }
    // Leaves no entry in the log, and its 1 lies below the handles that Acquire gives out.
    std::int32_t Find(const char* name) override { return log.failing.count(name) ? -1 : 1; }
    std::int32_t AddRef(std::int32_t) override { return 2; }
    std::int32_t Release(std::int32_t handle) override
    {
        log.entries.push_back("-" + kind + ":" + std::to_string(handle));
        return 0;
    }
    IManagedResource* Get(std::int32_t) override { return nullptr; }

private:
    std::string kind;
    SResourceLog& log;
};

class CRecordingMetaManager final : public IMetaManager {
public:
    IResourceManager* GetModelManager() override { return &model; }
    IResourceManager* GetDecalManager() override { return &decal; }
    IResourceManager* GetAnimGraphManager() override { return &animGraph; }
    IResourceManager* GetParticleSystemManager() override { return &particles; }
    IResourceManager* GetRayManager() override { return &ray; }
    IResourceManager* GetTextureManager() override { return &texture; }
    IResourceManager* GetGUIManager() override { return &gui; }
    IResourceManager* GetSoundBankManager() override { return &soundBank; }
    IResourceManager* GetDebrisManager() override { return &debris; }

    // Declared ahead of the managers that refer to it, so it is built before them and destroyed
    // after them.
    SResourceLog log;

private:
    CRecordingResourceManager model{"model", log};
    CRecordingResourceManager decal{"decal", log};
    CRecordingResourceManager animGraph{"graph", log};
    CRecordingResourceManager particles{"ps", log};
    CRecordingResourceManager ray{"ray", log};
    CRecordingResourceManager texture{"tex", log};
    CRecordingResourceManager gui{"gui", log};
    CRecordingResourceManager soundBank{"bank", log};
    CRecordingResourceManager debris{"debris", log};
};

} // namespace DefsTest
