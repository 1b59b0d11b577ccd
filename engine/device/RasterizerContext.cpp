#include "engine/device/RasterizerContext.h"

#include "engine/device/Rasterizer.h"

namespace Engine {

CRasterizerContext::CRasterizerContext(CRasterizer* rasterizer) : IEngineManaged(rasterizer)
{
    if (rasterizer && rasterizer->GetDevice())
        loader = rasterizer->GetDevice()->CreateLoaderContext();
}

CRasterizerContext::~CRasterizerContext()
{
    delete loader;
}

void CRasterizerContext::OnThreadStart()
{
    if (loader && !current)
        current = loader->MakeCurrent();
}

void CRasterizerContext::OnThreadEnd()
{
    if (loader && current) {
        loader->ReleaseCurrent();
        current = false;
    }
}

} // namespace Engine
