/*
 * Looks up each resource manager from its current owner on every call and stores none of them, so
 * a result follows the engine's state at that moment. Callers have to expect null, for instance
 * while there is no rasterizer or no world.
 */
#include "game/world/ClientMetaManager.h"

#include "anim/AnimGraphManager.h"
#include "audio/AudioManager.h"
#include "audio/SoundBank.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/Model.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/RayManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/DebrisManager.h"
#include "gui/GUIManager.h"

IResourceManager* CClientMetaManager::GetModelManager()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    // A missing rasterizer gives null instead of a crash; the decal, animation graph and ray
    // lookups follow the same rule.
    return rasterizer ? rasterizer->GetModelManager() : nullptr;
}

IResourceManager* CClientMetaManager::GetDecalManager()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetDecalManager() : nullptr;
}

IResourceManager* CClientMetaManager::GetAnimGraphManager()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetAnimGraphManager() : nullptr;
}

IResourceManager* CClientMetaManager::GetParticleSystemManager()
{
    return Engine::GetParticleSystemManager();
}

IResourceManager* CClientMetaManager::GetRayManager()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetRayManager() : nullptr;
}

IResourceManager* CClientMetaManager::GetTextureManager()
{
    return Engine::GetTextureManager();
}

IResourceManager* CClientMetaManager::GetGUIManager()
{
    // The leading :: is needed: without it the name would find this member function and call
    // itself without end.
    return ::GetGUIManager();
}

IResourceManager* CClientMetaManager::GetSoundBankManager()
{
    return ::GetSoundBankManager();
}

IResourceManager* CClientMetaManager::GetDebrisManager()
{
    // Debris belongs to the client world, not the rasterizer, so this depends on the world pointer
    // given at construction.
    return world ? world->GetDebrisManager() : nullptr;
}
