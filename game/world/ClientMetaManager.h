#pragma once
// The client's resource managers as the archetype manager and the component
// definitions reach them: the rasterizer's, the GUI's and the audio's, and the
// client world's own debris manager.

#include "game/world/MetaManager.h"

class CClientWorld;

class CClientMetaManager final : public IMetaManager {
public:
    explicit CClientMetaManager(CClientWorld* world) : world(world) {}
    ~CClientMetaManager() = default;

    IResourceManager* GetModelManager() override;
    IResourceManager* GetDecalManager() override;
    IResourceManager* GetAnimGraphManager() override;
    IResourceManager* GetParticleSystemManager() override;
    IResourceManager* GetRayManager() override;
    IResourceManager* GetTextureManager() override;
    IResourceManager* GetGUIManager() override;
    IResourceManager* GetSoundBankManager() override;
    IResourceManager* GetDebrisManager() override;

    CClientWorld* GetWorld() const { return world; }

private:
    CClientWorld* world; // not owned
};
