/*
 * Owns handles for a source, a target and a neutral table plus a stack of gradings, and renders
 * them into one grading table. A held handle stands for one reference that ReleaseHandle gives
 * back, and -1 means no texture. The result is only an alias of one of these handles, so a change
 * to the inputs resets it to -1 until the next Build. Init has to succeed before Build produces
 * anything, and since Init begins with Release, tables set earlier are dropped.
 */
#include "engine/pipeline/environment/ColorGradingLUT.h"

#include "engine/device/FrameBuffer.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/filters/LookFilters.h"
#include "engine/resources/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Engine {

CColorGradingLUT::CColorGradingLUT(CRasterizer* rasterizer) : IEngineManaged(rasterizer) {}

CColorGradingLUT::~CColorGradingLUT()
{
    Release();
}

// The handle becomes -1 even when there is no texture manager to take the reference, so a repeated
// release does nothing.
void CColorGradingLUT::ReleaseHandle(std::int32_t& handle)
{
    if (handle != -1 && rasterizer && rasterizer->GetTextureManager())
        rasterizer->GetTextureManager()->Release(handle);
    handle = -1;
}

// Init and the destructor both come through here, so it has to cope with a half-built object in
// which handles may be -1 and pointers null.
void CColorGradingLUT::Release()
{
    ready = false;
    ClearStack();
    ReleaseHandle(source);
    ReleaseHandle(target);
    ReleaseHandle(neutral);
    // The frame buffers were created on the two target textures, so they go before those textures
    // are released.
    for (CFrameBuffer** frameBuffer : {&firstFrameBuffer, &secondFrameBuffer}) {
        if (*frameBuffer)
            (*frameBuffer)->Release();
        *frameBuffer = nullptr;
    }
    ReleaseHandle(firstTarget);
    ReleaseHandle(secondTarget);
    lerpFilter.reset();
    gradingFilter.reset();
    if (rasterizer)
        copy.Release(rasterizer);
    result = -1;
}

// A failure at any step leaves ready false and keeps what was created so far; the next Release,
// from a new Init or the destructor, gives it back.
bool CColorGradingLUT::Init()
{
    Release();
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    if (!textures)
        return false;
    lerpFilter.reset(new (std::nothrow) CLerpFilter(rasterizer));
    gradingFilter.reset(new (std::nothrow) CColorGradingFilter(rasterizer));
    if (!lerpFilter || !gradingFilter || !lerpFilter->Create() || !gradingFilter->Create())
        return false;
    // The target table reaches the lerp filter as a frame buffer: it is
    // copied into the second target first.
    if (!copy.Load(rasterizer, "Shaders/Simple.vs", "Shaders/Simple.ps"))
        return false;
    firstTarget = textures->CreateTexture(kFirstTarget, kWidth, kHeight, TEXFMT_A8R8G8B8, kTextureRenderTarget, 2);
    secondTarget = textures->CreateTexture(kSecondTarget, kWidth, kHeight, TEXFMT_A8R8G8B8, kTextureRenderTarget, 2);
    if (firstTarget == -1 || secondTarget == -1)
        return false;
    firstFrameBuffer = rasterizer->CreateFrameBuffer(firstTarget, -1, -1, -1, -1);
    secondFrameBuffer = rasterizer->CreateFrameBuffer(secondTarget, -1, -1, -1, -1);
    if (!firstFrameBuffer || !secondFrameBuffer)
        return false;
    if ((neutral = textures->Load(kNeutralTable, 2)) == -1)
        return false;
    // These are the same settings LoadTable gives a loaded table, so the neutral table and both
    // targets are sampled like the source.
    for (std::int32_t handle : {firstTarget, secondTarget, neutral}) {
        textures->SetAddressMode(handle, 0, 0);
        textures->SetFilter(handle, 0, 0);
    }
    ready = true;
    return true;
}

// The old table is given up before the new file is tried, so a failed load or an empty name leaves
// the slot at -1 and not at its previous table.
bool CColorGradingLUT::LoadTable(std::int32_t& handle, const char* file)
{
    ReleaseHandle(handle);
    result = -1;
    CTextureManager* textures = rasterizer ? rasterizer->GetTextureManager() : nullptr;
    if (!textures || !file || !*file)
        return false;
    handle = textures->Load(file, 2);
    if (handle == -1)
        return false;
    textures->SetAddressMode(handle, 0, 0);
    textures->SetFilter(handle, 0, 0);
    return true;
}

bool CColorGradingLUT::SetFrom(const char* file)
{
    return LoadTable(source, file);
}

bool CColorGradingLUT::SetTo(const char* file)
{
    return LoadTable(target, file);
}

void CColorGradingLUT::ClearFrom()
{
    ReleaseHandle(source);
    result = -1;
}

void CColorGradingLUT::ClearTo()
{
    ReleaseHandle(target);
    result = -1;
}

// A table may be pushed several times; each entry holds its own reference and is applied once more
// in Build.
bool CColorGradingLUT::Push(std::int32_t handle)
{
    if (handle == -1 || !rasterizer || !rasterizer->GetTextureManager())
        return false;
    rasterizer->GetTextureManager()->AddRef(handle);
    stack.push_back(handle);
    result = -1;
    return true;
}

void CColorGradingLUT::Remove(std::int32_t handle)
{
    const auto found = std::find(stack.begin(), stack.end(), handle);
    if (found != stack.end()) {
        // The handle is copied out because erase invalidates the iterator. Only the first match
        // goes, so a table pushed twice stays on once.
        std::int32_t held = *found;
        stack.erase(found);
        ReleaseHandle(held);
    }
    result = -1;
}

void CColorGradingLUT::ClearStack()
{
    for (std::int32_t& handle : stack)
        ReleaseHandle(handle);
    stack.clear();
    result = -1;
}

// The render target is saved and put back, but the blend function stays as set here. The
// rasterizer is not checked: Build comes here only when ready is set, which needs a rasterizer.
void CColorGradingLUT::Copy(std::int32_t texture, CFrameBuffer* destination)
{
    CFrameBuffer* saved = rasterizer->GetRenderTarget();
    rasterizer->SetRenderTarget(destination);
    rasterizer->SetBlendFunc(1, 0);
    rasterizer->SetTexture(0, texture);
    copy.Bind(rasterizer);
    rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
    rasterizer->SetTexture(0, -1);
    rasterizer->SetRenderTarget(saved);
}

void CColorGradingLUT::Build(float progress)
{
    // With no inputs the result is already -1, because each call that empties one resets it.
    if (source == -1 && target == -1 && stack.empty())
        return;
    result = -1;
    if (!ready)
        return;
    if (source != -1 || target != -1) {
        // An empty side counts as the neutral table, so a blend from nothing to a table fades the
        // grading in.
        const std::int32_t a = source != -1 ? source : neutral;
        const std::int32_t b = target != -1 ? target : neutral;
        // Close to 0 or 1 an input table is used directly and no pass is drawn. At 0.5 with two
        // different tables, b goes to the second target and the lerp lands in the first.
        if (std::fabs(progress) <= 1e-5f)
            result = a;
        else if (std::fabs(progress - 1.0f) <= 1e-5f)
            result = b;
        else if (a == b)
            result = a;
        else {
            Copy(b, secondFrameBuffer);
            lerpFilter->SetFactor(progress);
            lerpFilter->Run(a, firstFrameBuffer, secondFrameBuffer);
            result = firstTarget;
        }
    } else {
        result = neutral;
    }
    // The lerp may have left its output in the first target, so the first grading writes to the
    // second and later ones alternate. No pass then reads the texture it draws to. With three
    // entries the writes go second, first, second, and the result is secondTarget.
    for (std::size_t i = 0; i < stack.size(); ++i) {
        CFrameBuffer* destination = (i % 2 == 0) ? secondFrameBuffer : firstFrameBuffer;
        gradingFilter->SetLUT(stack[i]);
        gradingFilter->Run(result, destination);
        result = (i % 2 == 0) ? secondTarget : firstTarget;
    }
    // Leaves the filter without a table, so it does not keep a stack handle that Remove may
    // release before the next Build.
    gradingFilter->SetLUT(-1);
}

} // namespace Engine
