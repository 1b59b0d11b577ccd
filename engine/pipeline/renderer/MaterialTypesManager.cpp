/*
 * Keeps one material type object per type index and brackets drawing with a begin and an end. Init
 * builds the types from parallel tables of vertex shader, pixel shader and creator. BeginMaterial
 * saves the render states that the flags and depth function call for changing, sets its own and
 * binds the type. EndMaterial works out from the recorded flags and depth function which states
 * those were, and puts them back. There is one set of saved values, so materials don't nest.
 */
#include "engine/pipeline/renderer/MaterialTypesManager.h"

#include "engine/device/Rasterizer.h"
#include "engine/pipeline/renderer/MaterialTypes.h"

namespace Engine {

namespace {

constexpr std::uint32_t kAlphaReference = 128;
// The one depth function that doesn't by itself make a begin touch the depth state.
constexpr std::uint32_t kNormalDepthFunction = 3;
constexpr std::uint32_t kDepthAlways = 7;

// Asked with the same values at begin and at end, so the saved depth state is restored exactly
// when it was saved. Flags 0 with function 3 gives false; flags 0 with function 4 gives true.
bool ChangesDepth(std::uint32_t flags, std::uint32_t depthFunction)
{
    return (flags & (MATERIAL_NO_DEPTH_WRITE | MATERIAL_DEPTH_ALWAYS)) != 0 || depthFunction != kNormalDepthFunction;
}

bool ChangesAlphaTest(std::uint32_t flags) { return (flags & (MATERIAL_ALPHA_TEST | MATERIAL_DISSOLVE)) != 0; }

} // namespace

// Indexed by type, in step with kPixelShaders and kCreate: a new or moved entry must change in all
// three. Types 4, 6 and 7 share a vertex shader and differ in their pixel shader.
const char* const CMaterialTypesManager::kVertexShaders[kTypeCount] = {
    "Shaders/Deferred.vs",      "Shaders/DeferredAdd.vs",   "Shaders/Forward.vs",     "Shaders/VColor.vs",
    "Shaders/VColorTexture.vs", "Shaders/ForwardSolid.vs",  "Shaders/VColorTexture.vs", "Shaders/VColorTexture.vs",
    "Shaders/ShadowMap.vs",     "Shaders/Silhouette.vs",    "Shaders/Deferred.vs",    "Shaders/ForwardSolid.vs",
    "Shaders/ForwardSolid.vs",
};

const char* const CMaterialTypesManager::kPixelShaders[kTypeCount] = {
    "Shaders/Deferred.ps",
    "Shaders/DeferredAdd.ps",
    "Shaders/Forward.ps",
    "Shaders/VColor.ps",
    "Shaders/VColorTexture.ps",
    "Shaders/ForwardSolid.ps",
    "Shaders/VColorTextureAlpha.ps",
    "Shaders/VColorTextureAlphaAsColor.ps",
    "Shaders/ShadowMap.ps",
    "Shaders/Silhouette.ps",
    "Shaders/SolidWater.ps",
    "Shaders/ForwardSolidWater.ps",
    "Shaders/ForwardAdd.ps",
};

// A material still open is ended here through the rasterizer, which must therefore still exist.
CMaterialTypesManager::~CMaterialTypesManager() { ReleaseTypes(); }

bool CMaterialTypesManager::Init()
{
    ReleaseTypes();
    using FCreate = CMaterialType* (*)(CRasterizer*, const char*, const char*);
    // The lambdas give all creators one signature: each Create returns its own class, so its
    // address would not fit FCreate.
    static const FCreate kCreate[kTypeCount] = {
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeDeferred::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeDeferredAdd::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeForward::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeDefault::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeDefault::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeForwardSolid::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeDefault::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeDefault::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeZFill::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeSilhouette::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeSolidWater::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeForwardSolidWater::Create(r, v, p); },
        [](CRasterizer* r, const char* v, const char* p) -> CMaterialType* { return CMaterialTypeForwardAdd::Create(r, v, p); },
    };
    ready = true;
    // Stops at the first type that fails. Those already created stay in the table until
    // ReleaseTypes, and the later entries stay null.
    for (std::uint32_t i = 0; ready && i < kTypeCount; ++i) {
        types[i] = kCreate[i](rasterizer, kVertexShaders[i], kPixelShaders[i]);
        ready = types[i] != nullptr;
    }
    return ready;
}

void CMaterialTypesManager::ReleaseTypes()
{
    // Must come before the deletes, because EndMaterial calls Unbind on the current type.
    if (currentIndex != kNoType)
        EndMaterial();
    for (CMaterialType*& type : types) {
        delete type;
        type = nullptr;
    }
    ready = false;
}

std::int32_t CMaterialTypesManager::BeginMaterial(std::uint32_t index, std::uint32_t flags, std::uint32_t textureMask,
                                                  std::uint32_t sourceBlend, std::uint32_t destBlend,
                                                  std::uint32_t depthFunction, bool velocityOutput)
{
    // An index without a type returns 0 before anything changes, so a material begun earlier stays
    // current.
    CMaterialType* type = GetType(index);
    if (!type || !rasterizer)
        return 0;
    // A begin without its end would lose the states saved for that one.
    if (currentIndex != kNoType)
        EndMaterial();
    CRasterizer& r = *rasterizer;
    if (flags & MATERIAL_BLEND) {
        savedSourceBlend = r.GetBlendSource();
        savedDestBlend = r.GetBlendDest();
        r.SetBlendFunc(sourceBlend, destBlend);
    }
    if (ChangesAlphaTest(flags)) {
        savedAlphaTest = r.GetAlphaTest();
        savedAlphaRef = r.GetAlphaRef();
        r.SetAlphaTest(true, kAlphaReference);
    }
    if (flags & MATERIAL_TWO_SIDED) {
        savedCullMode = r.GetCullMode();
        r.SetCullMode(0);
    }
    if (ChangesDepth(flags, depthFunction)) {
        savedDepthTest = r.GetDepthTest();
        savedDepthWrite = r.GetDepthWrite();
        savedDepthFunction = r.GetDepthFunction();
        // The depth test is switched on whatever it was before. With MATERIAL_DEPTH_ALWAYS,
        // function 7 replaces the caller's; with only MATERIAL_NO_DEPTH_WRITE and function 4, the
        // result is test on, write off, function 4.
        r.SetDepthState(true, (flags & MATERIAL_NO_DEPTH_WRITE) == 0,
                        (flags & MATERIAL_DEPTH_ALWAYS) ? kDepthAlways : depthFunction);
    }
    type->Bind(flags, textureMask, velocityOutput);
    // EndMaterial decides from these three values what to unbind and restore, so they must match
    // what was applied above.
    currentIndex = index;
    currentFlags = flags;
    currentDepthFunction = depthFunction;
    return type->GetFirstPixelConstant();
}

void CMaterialTypesManager::EndMaterial()
{
    CMaterialType* type = GetType(currentIndex);
    // Without a type or rasterizer only the record is cleared; no state is restored.
    if (!type || !rasterizer) {
        currentFlags = 0;
        currentIndex = kNoType;
        return;
    }
    CRasterizer& r = *rasterizer;
    // Undoes the steps of BeginMaterial in reverse, the type first: ZFill, for one, keeps colour
    // writes masked until its Unbind.
    type->Unbind();
    if (ChangesDepth(currentFlags, currentDepthFunction))
        r.SetDepthState(savedDepthTest, savedDepthWrite, savedDepthFunction);
    if (currentFlags & MATERIAL_TWO_SIDED)
        r.SetCullMode(savedCullMode);
    if (ChangesAlphaTest(currentFlags))
        r.SetAlphaTest(savedAlphaTest, savedAlphaRef);
    if (currentFlags & MATERIAL_BLEND)
        r.SetBlendFunc(savedSourceBlend, savedDestBlend);
    currentFlags = 0;
    currentIndex = kNoType;
}

} // namespace Engine
