#pragma once
// The interaction definitions under test on one side: an archetype manager
// whose resource managers record what is asked of them (archetype requests
// go to the same log as "arch:NAME"), over the scratch data root.

#include "tests/game/components/DefsTestUtil.h"
#include "tests/game/components/RecordingMetaManager.h"

#include <string>

namespace DefsTest {

class CRecordingSideManager : public CArchetypeManager {
public:
    CRecordingSideManager(CRecordingMetaManager* meta, CPhysicWorld* physics)
        : CArchetypeManager(meta, physics, nullptr, nullptr), meta(meta)
    {
    }
    bool AcquireArchetypeByName(const std::string& name) override
    {
        meta->log.entries.push_back("arch:" + name);
        return meta->log.failing.count(name) == 0;
    }
    void ReleaseArchetypeByName(const std::string& name) override { meta->log.entries.push_back("-arch:" + name); }

private:
    CRecordingMetaManager* meta;
};

class InteractionDefs : public DefsWorld {
protected:
    // The definition made on this side, or null.
    DefPtr Make(const std::string& key, const char* params)
    {
        return DefPtr(CreateComponentDef(&side, ComponentTest::ParseBlock(ComponentBlock(key, params)), "HOLDER"));
    }
    std::vector<std::string>& Log() { return meta.log.entries; }

    CRecordingMetaManager meta;
    CRecordingSideManager side{&meta, &physics};
};

} // namespace DefsTest
