#pragma once
// The vertex and pixel shader managers: a shader is keyed by its source path
// and its permutation mask (the param). Reloading replaces device shaders in
// place, so held handles stay valid.

#include "engine/device/Shader.h"
#include "engine/resources/EngineResourceManager.h"

#include <new>

namespace Engine {

template <typename T, int N> class CShaderManager : public CEngineResourceManager<T, N> {
public:
    explicit CShaderManager(CRasterizer* rasterizer) : CEngineResourceManager<T, N>(rasterizer) {}

    T* CreateResource(int param) override { return new (std::nothrow) T(this->rasterizer, this, param); }

    // In handle order.
    void ReloadAll()
    {
        for (std::size_t i = 0; i < this->GetTableSize(); ++i)
            if (T* shader = this->GetSlotResource(i))
                shader->Reload();
    }
};

class CVertexShaderManager : public CShaderManager<CVertexShader, kResourceVertexShader> {
public:
    using CShaderManager::CShaderManager;
};

class CPixelShaderManager : public CShaderManager<CPixelShader, kResourcePixelShader> {
public:
    using CShaderManager::CShaderManager;
};

} // namespace Engine
