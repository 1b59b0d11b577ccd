#include "engine/pipeline/renderer/RendererStandins.h"

namespace Engine {

bool CDeferredLayer::Init(std::uint32_t level, std::uint32_t layerWidth, std::uint32_t layerHeight)
{
    width = layerWidth;
    height = layerHeight;
    return SetQuality(level);
}

bool CDeferredLayer::SetQuality(std::uint32_t level)
{
    quality = level;
    return true;
}

void CDeferredLayer::Run(CGBuffer*, CLightPrePassBuffer*, CCamera*, CFrameBuffer*, CFrameBuffer*, CFrameBuffer*) {}

} // namespace Engine
