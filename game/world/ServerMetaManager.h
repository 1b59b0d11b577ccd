#pragma once
// The server side's resource managers: nothing is loaded there, and every
// request succeeds with handle 1.

#include "core/files/Resource.h"
#include "engine/resources/NullResourceManager.h"
#include "game/world/MetaManager.h"

#include <memory>

// Interim: the animation graphs are answered by the null manager as well
// until the server keeps a real animation-graph manager.
class CServerMetaManager final : public IMetaManager {
public:
    CServerMetaManager() = default;
    CServerMetaManager(const CServerMetaManager&) = delete;
    CServerMetaManager& operator=(const CServerMetaManager&) = delete;
    ~CServerMetaManager() { Clear(); }

    bool Init();
    void Clear();

    IResourceManager* GetModelManager() override { return null.get(); }
    IResourceManager* GetDecalManager() override { return null.get(); }
    IResourceManager* GetAnimGraphManager() override { return null.get(); }
    IResourceManager* GetParticleSystemManager() override { return null.get(); }
    IResourceManager* GetRayManager() override { return null.get(); }
    IResourceManager* GetTextureManager() override { return null.get(); }
    IResourceManager* GetGUIManager() override { return null.get(); }
    IResourceManager* GetSoundBankManager() override { return null.get(); }
    IResourceManager* GetDebrisManager() override { return null.get(); }

private:
    std::unique_ptr<CNullResourceManager> null;
};
