#pragma once
// The server side's resource managers: nothing is loaded there, and every
// request succeeds with handle 1, except the animation graphs, which the
// server's components play to receive their animation events.

#include "anim/AnimGraphManager.h"
#include "core/files/Resource.h"
#include "engine/resources/NullResourceManager.h"
#include "game/world/MetaManager.h"

#include <memory>

class CServerMetaManager final : public IMetaManager {
public:
    CServerMetaManager() = default;
    CServerMetaManager(const CServerMetaManager&) = delete;
    CServerMetaManager& operator=(const CServerMetaManager&) = delete;
    ~CServerMetaManager() { Clear(); }

    // False when a manager cannot be made or the graphs' manager does not start.
    bool Init();
    // The graphs' manager first, then the null manager.
    void Clear();

    IResourceManager* GetModelManager() override { return null.get(); }
    IResourceManager* GetDecalManager() override { return null.get(); }
    IResourceManager* GetAnimGraphManager() override { return animGraphs.get(); }
    IResourceManager* GetParticleSystemManager() override { return null.get(); }
    IResourceManager* GetRayManager() override { return null.get(); }
    IResourceManager* GetTextureManager() override { return null.get(); }
    IResourceManager* GetGUIManager() override { return null.get(); }
    IResourceManager* GetSoundBankManager() override { return null.get(); }
    IResourceManager* GetDebrisManager() override { return null.get(); }

private:
    std::unique_ptr<CNullResourceManager> null;
    std::unique_ptr<Anim::CAnimGraphManager> animGraphs;
};
