#include "engine/device/ManagerStandins.h"

#include "engine/scene/nodes/QuadTree.h"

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

void CManagerStandin::Log(const char* operation) const
{
    if (IStandinWatcher* watcher = currentWatcher.load())
        watcher->OnStandinCall(name, operation);
}

CRenderer::CRenderer(CRasterizer* rasterizer)
    : CManagerStandin(rasterizer, "CRenderer"), quadTree(new CQuadTree(rasterizer))
{
}

CRenderer::~CRenderer() = default;

bool CRenderer::Init(const SRasterizerSettings& settings)
{
    ssaoQuality = settings.graphics.ssaoLevel;
    if (!InitStandin())
        return false;
    const CVector2 min{-100.0f, -100.0f};
    const CVector2 max{100.0f, 100.0f};
    return quadTree->Build(min, max, 0.0f, QuadTreeDepthForSize(min, max));
}

void CRenderer::Update(float)
{
    Log("Update");
    quadTree->NewFrame();
}

} // namespace Engine
