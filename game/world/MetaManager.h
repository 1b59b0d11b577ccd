#pragma once
// The resource managers of one side, as the archetype manager and the
// component definitions reach them. The server answers with a null manager
// for everything it does not load; the client with its real managers.

class IResourceManager;

class IMetaManager {
public:
    virtual IResourceManager* GetModelManager() = 0;
    virtual IResourceManager* GetDecalManager() = 0;
    virtual IResourceManager* GetAnimGraphManager() = 0;
    virtual IResourceManager* GetParticleSystemManager() = 0;
    virtual IResourceManager* GetRayManager() = 0;
    virtual IResourceManager* GetTextureManager() = 0;
    virtual IResourceManager* GetGUIManager() = 0;
    virtual IResourceManager* GetSoundBankManager() = 0;
    virtual IResourceManager* GetDebrisManager() = 0;

protected:
    // Owners delete their own class, never through this interface.
    ~IMetaManager() = default;
};
