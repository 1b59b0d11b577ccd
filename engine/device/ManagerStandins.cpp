#include "engine/device/ManagerStandins.h"

#include "core/math/Plane.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/TextureManager.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<IStandinWatcher*> currentWatcher{nullptr};
} // namespace

void SetStandinWatcher(IStandinWatcher* watcher)
{
    currentWatcher.store(watcher);
}

CManagerStandin::CManagerStandin(CRasterizer* rasterizer, const char* name) : IEngineManaged(rasterizer), name(name)
{
}

CManagerStandin::~CManagerStandin()
{
    Log("Delete");
}

bool CManagerStandin::InitStandin()
{
    Log("Init");
    IStandinWatcher* watcher = currentWatcher.load();
    return !watcher || !watcher->RefusesInit(name);
}

void ReportStandinCall(const char* className, const char* operation)
{
    if (IStandinWatcher* watcher = currentWatcher.load())
        watcher->OnStandinCall(className, operation);
}

void CManagerStandin::Log(const char* operation) const
{
    if (IStandinWatcher* watcher = currentWatcher.load())
        watcher->OnStandinCall(name, operation);
}

namespace {

CTextureManager* TexturesOf(CRasterizer* rasterizer)
{
    return rasterizer ? rasterizer->GetTextureManager() : nullptr;
}

void ReleaseTexture(CRasterizer* rasterizer, std::int32_t& handle)
{
    if (handle != -1)
        if (CTextureManager* textures = TexturesOf(rasterizer))
            textures->Release(handle);
    handle = -1;
}

} // namespace

CEnvironmentManager::~CEnvironmentManager()
{
    Release();
}

void CEnvironmentManager::Release()
{
    for (std::int32_t* handle : {&rimTexture, &highlightTexture, &dissolveTexture, &envCubeMap, &ambientCubeMap})
        ReleaseTexture(rasterizer, *handle);
}

bool CEnvironmentManager::Init()
{
    Release();
    if (CTextureManager* textures = TexturesOf(rasterizer)) {
        envCubeMap = textures->LoadCubeMapEnv(kEnvCubeMap);
        ambientCubeMap = textures->LoadCubeMapAmbient(kEnvCubeMap);
        rimTexture = textures->Load(kRimTexture, 2);
        highlightTexture = textures->Load(kHighlightTexture, 2);
        dissolveTexture = textures->Load(kDissolveTexture, 2);
    }
    return InitStandin();
}

void CEnvironmentManager::GetFogConstants(const CMatrix44& view, float a[4], float b[4]) const
{
    for (int i = 0; i < 4; ++i)
        a[i] = b[i] = 0.0f;
    if (fogType == 4) {
        const float side = fogParams[1];
        CPlane plane(CVector3(0, side, 0), side * fogParams[0]);
        plane.Transform(view);
        a[0] = plane.normal.x;
        a[1] = plane.normal.y;
        a[2] = plane.normal.z;
        a[3] = plane.d;
        b[0] = fogParams[2];
        return;
    }
    const float range = fogParams[1] - fogParams[0];
    a[0] = fogParams[0];
    // The setters keep end at or above start; an empty range gives a step.
    a[1] = range > 0.0f ? 1.0f / range : 1e6f;
    a[2] = fogParams[2];
    a[3] = fogParams[3];
}

} // namespace Engine
