/*
 * Forwards the canvas calls of the HUD drawing to the engine's texture manager and 2D primitives.
 * Both are fetched through the rasterizer at every call, and nothing is cached. When one is
 * absent, the call turns into a neutral result (-1, null or a zero size) or does nothing, so
 * callers run unchanged without a renderer. Texture handles below 0 are stopped here and do not
 * reach the manager.
 */
#include "game/presentation/ScreenCanvas.h"

#include "core/math/Color.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/TextureFormat.h"
#include "engine/device/Texture.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/TextureManager.h"

namespace {

class CEngineScreenCanvas final : public IScreenCanvas {
public:
    // The texture manager alone decides this; the draw calls test for the primitives on their own.
    bool HasRenderer() const override { return Textures() != nullptr; }
    // Callers that divide by the height must allow for (0, 0), the answer without a rasterizer.
    CVector2 GetScreenSize() const override
    {
        const Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        if (!rasterizer)
            return CVector2(0.0f, 0.0f);
        return CVector2(static_cast<float>(rasterizer->GetBackBufferWidth()),
                        static_cast<float>(rasterizer->GetBackBufferHeight()));
    }
    std::int32_t LoadTexture(const char* name) override
    {
        Engine::CTextureManager* textures = Textures();
        // A null name counts as a failed load and is not passed on.
        return textures && name ? textures->Load(name, 2) : -1;
    }
    std::int32_t CreateGreyTexture(const char* name, std::uint32_t width, std::uint32_t height) override
    {
        Engine::CTextureManager* textures = Textures();
        return textures ? textures->CreateTexture(name, width, height, Engine::TEXFMT_L8, Engine::kTextureDynamic, 2)
                        : -1;
    }
    void* LockTexture(std::int32_t handle, std::uint32_t& pitch) override
    {
        Engine::CTextureManager* textures = Textures();
        // On a null result made here the pitch is left as the caller had it, so test the pointer
        // before reading the pitch. Step from row to row by the pitch, which can be larger than
        // the width.
        return textures && handle >= 0 ? textures->LockTexture(handle, pitch) : nullptr;
    }
    void UnlockTexture(std::int32_t handle) override
    {
        if (Engine::CTextureManager* textures = Textures(); textures && handle >= 0)
            textures->UnlockTexture(handle);
    }
    void SetAddressMode(std::int32_t handle, std::uint32_t u, std::uint32_t v) override
    {
        if (Engine::CTextureManager* textures = Textures(); textures && handle >= 0)
            textures->SetAddressMode(handle, u, v);
    }
    void AddTextureRef(std::int32_t handle) override
    {
        // Each reference taken here needs one ReleaseTexture to match it.
        if (Engine::CTextureManager* textures = Textures(); textures && handle >= 0)
            textures->AddRef(handle);
    }
    void ReleaseTexture(std::int32_t handle) override
    {
        // Releasing -1 does nothing, so a holder may pass a handle that was never set.
        if (Engine::CTextureManager* textures = Textures(); textures && handle >= 0)
            textures->Release(handle);
    }
    CVector2 GetTextureSize(std::int32_t handle) override
    {
        Engine::CTextureManager* textures = Textures();
        if (!textures || handle < 0)
            return CVector2(0.0f, 0.0f);
        // The manager's pair is converted to float because the callers work out sprite positions
        // from it.
        const auto [width, height] = textures->GetTextureSize(handle);
        return CVector2(static_cast<float>(width), static_cast<float>(height));
    }
    void DrawTexturedRect(const CVector2& corner0, const CVector2& corner1, std::int32_t texture,
                          const CVector2& uvOffset, const CVector2& uvScale, const CColor& colour, std::int32_t flags,
                          std::int32_t sourceBlend, std::int32_t destBlend) override
    {
        if (Engine::CPrimitives2D* primitives = Primitives())
            primitives->DrawTexturedRect(corner0, corner1, texture, uvOffset, uvScale, 0.0f, colour, flags,
                                         sourceBlend, destBlend);
    }
    void AddRect(const CVector2& centre, const CVector2& size, float rotation, const CColor& colour,
                 std::int32_t sourceBlend, std::int32_t destBlend) override
    {
        if (Engine::CPrimitives2D* primitives = Primitives())
            primitives->AddRect(centre, size, rotation, colour, sourceBlend, destBlend);
    }
    void AddSprite(const CVector2& centre, const CVector2& size, float rotation, std::int32_t texture,
                   const CColor& colour, std::int32_t flags, std::int32_t sourceBlend, std::int32_t destBlend) override
    {
        // The offset (0, 0) and scale (1, 1) cover the whole texture; a sprite cannot show a part
        // of it through this interface.
        if (Engine::CPrimitives2D* primitives = Primitives())
            primitives->AddSprite(centre, size, rotation, texture, CVector2(0.0f, 0.0f), CVector2(1.0f, 1.0f), 0.0f,
                                  colour, flags, sourceBlend, destBlend);
    }

private:
    // Looked up anew each time, so no pointer is kept that could outlast the rasterizer.
    static Engine::CTextureManager* Textures()
    {
        const Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        return rasterizer ? rasterizer->GetTextureManager() : nullptr;
    }
    static Engine::CPrimitives2D* Primitives()
    {
        const Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        return rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
    }
};

} // namespace

IScreenCanvas& GetEngineScreenCanvas()
{
    // Built on the first call and kept until the program ends, so callers may store its address,
    // as COffScreenArrow does when it is given no canvas.
    static CEngineScreenCanvas canvas;
    return canvas;
}
