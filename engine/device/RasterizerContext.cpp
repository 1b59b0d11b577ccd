/*
 * Creates a loader context on the device up front and makes it current for as long as its thread
 * runs.
 */
#include "engine/device/RasterizerContext.h"

#include "engine/device/Rasterizer.h"

#include <cstdio>

namespace Engine {

CRasterizerContext::CRasterizerContext(CRasterizer* rasterizer, bool deviceObjects) : IEngineManaged(rasterizer)
{
    if (deviceObjects && rasterizer && rasterizer->GetDevice())
        loader = rasterizer->GetDevice()->CreateLoaderContext();
}

CRasterizerContext::~CRasterizerContext()
{
    delete loader;
}

void CRasterizerContext::OnThreadStart()
{
    // Without a loader this does nothing, and a repeated start keeps the context that is already
    // current.
    if (!loader || current)
        return;
    current = loader->MakeCurrent();
    if (!current)
        std::fprintf(stderr, "rasterizer: the loader context cannot be made current; this thread makes no device objects\n");
}

void CRasterizerContext::OnThreadEnd()
{
    if (loader && current) {
        loader->ReleaseCurrent();
        current = false;
    }
}

} // namespace Engine
