/*
 * Creates the concrete material types and, at each Bind, turns flags, texture mask, fog type and
 * velocity into shader variant indices, then sets the fixed textures and constants of that shader
 * family. GetMaterialTypeVariants lists the keys of every table and CreateType registers them; the
 * key order there and the bit order in the matching Bind form one contract and must change
 * together. Each Bind calls the base first, to record the current material. Lighting, fog and sky
 * values are read from the environment at bind time, while sky matrices and named targets are
 * cached between binds.
 */
#include "engine/pipeline/renderer/MaterialTypes.h"

#include "core/math/Color.h"
#include "core/math/Matrix44.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/TextureManager.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <cstring>
#include <new>

namespace Engine {

namespace {

// The matrix fills c70 to c73, which is why the Forward type starts its fog constants at c74.
constexpr std::uint32_t kScreenMatrixRegister = 70;

// The bit here is a position in a variant table's index, not a KEY_ value: Bit(true, 3) is 8, and
// the table turns that index into keys.
std::uint32_t Bit(bool on, std::uint32_t bit) { return on ? 1u << bit : 0u; }
// True when at least one of the bits is set, not when all are; the Forward type relies on this to
// test reflection or rim in one call.
bool Has(std::uint32_t flags, std::uint32_t bits) { return (flags & bits) != 0; }

// Allocates the type and registers the tables of its index; null (nothing
// left) when either fails.
template <class T>
T* CreateType(CRasterizer* rasterizer, std::uint32_t index, const char* vertexPath, const char* pixelPath)
{
    SMaterialVariantTables tables;
    // The index must name the case whose key order T::Bind composes, or the type would bind the
    // wrong permutations. An unknown index yields null before anything is allocated.
    T* type = GetMaterialTypeVariants(index, tables) ? new (std::nothrow) T(rasterizer) : nullptr;
    if (type && !type->LoadVariants(vertexPath, std::move(tables.vertex), pixelPath, std::move(tables.pixel))) {
        delete type;
        return nullptr;
    }
    return type;
}

CEnvironmentManager& Environment(CRasterizer& rasterizer)
{
    // The environment is made after the material types and goes before
    // them; between, the constructor's values stand in.
    static CEnvironmentManager* const none = new CEnvironmentManager(nullptr);
    CEnvironmentManager* environment = rasterizer.GetEnvironmentManager();
    return environment ? *environment : *none;
}

float LightScale(CRasterizer& rasterizer)
{
    // Without a light manager the scale is 1, which leaves light colours as they are.
    const CLightManager* lights = rasterizer.GetLightManager();
    return lights ? lights->GetLightScale() : 1.0f;
}

// The environment's fog type while the renderer's fog switch is on.
std::uint32_t FogType(CRasterizer& rasterizer)
{
    // Gives 0, the fog block without a fog key, when there is no renderer or its switch is off.
    // The environment's own value is passed on unchecked, so callers test it against 5.
    const CRenderer* renderer = rasterizer.GetRenderer();
    return renderer && renderer->IsFogEnabled() ? Environment(rasterizer).GetFogType() : 0;
}

// Does not look at the renderer's fog switch, so the additive key can be chosen while FogType
// gives 0.
bool AdditiveFog(CRasterizer& rasterizer) { return Environment(rasterizer).IsAdditiveFog(); }

// Texture names match without regard to case, as the manager's look-ups do.
bool SameNameIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        // Folds the letters A to Z only; other characters must match exactly.
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    // Both names must end together: "abc" against "abcd" leaves the loop at i = 3 with b[3] still
    // set, so they differ.
    return i == a.size() && !b[i];
}

const CMatrix44& SkyMatrix(CRasterizer& rasterizer, CSkyMatrixCache& cache)
{
    return cache.Get(rasterizer.GetViewMatrix(), Environment(rasterizer).GetSkyRotation());
}

void SetPS(CRasterizer& rasterizer, std::uint32_t reg, const CColor& c) { rasterizer.SetPSConstant(reg, c.r, c.g, c.b, c.a); }
void SetVS(CRasterizer& rasterizer, std::uint32_t reg, const CColor& c) { rasterizer.SetVSConstant(reg, c.r, c.g, c.b, c.a); }

// Alpha is scaled along with the colour channels.
CColor Scaled(const CColor& c, float s) { return CColor(c.r * s, c.g * s, c.b * s, c.a * s); }

float AmbientFactor(CRasterizer& rasterizer)
{
    const CEnvironmentManager& environment = Environment(rasterizer);
    return environment.GetAmbientScale() * environment.GetSkyBoxMultiplier();
}

void SetWeatherConstant(CRasterizer& rasterizer, std::uint32_t reg)
{
    // The flash goes to x at half strength and the rain intensity to w; y and z are fixed.
    const CEnvironmentManager& environment = Environment(rasterizer);
    rasterizer.SetPSConstant(reg, environment.GetLightningFlash() * 0.5f, 0.6f, 1.0f, environment.GetRainIntensity());
}

void SetTimeConstant(CRasterizer& rasterizer)
{
    // Always takes pixel constant c0, so a type that calls this must start its other constants at
    // c1. A running time of 250 gives x = 2.5.
    rasterizer.SetPSConstant(0, rasterizer.GetFrameStats().GetRunningTime() * 0.01f, 0, 0, 0);
}

// c(base) ambient term; c(base+1..4) sky matrix; c(base+5) sun direction in
// view space; c(base+6, 7) sun colours; c(base+8) custom light in view space
// with its range; c(base+9, 10) its colours; c(base+11) lightning and rain.
void SetForwardSolidPixelConstants(CRasterizer& rasterizer, std::uint32_t base, CSkyMatrixCache& sky)
{
    const CEnvironmentManager& environment = Environment(rasterizer);
    const float lightScale = LightScale(rasterizer);
    const CMatrix44& view = rasterizer.GetViewMatrix();
    SetPS(rasterizer, base, Scaled(environment.GetAmbientColor(), AmbientFactor(rasterizer)));
    rasterizer.SetPSConstantMatrix(base + 1, SkyMatrix(rasterizer, sky));
    CVector3 sun;
    // Transformed as a direction, so the camera's position has no effect on it.
    view.TransformDirection(sun, environment.GetSunDirection());
    rasterizer.SetPSConstant(base + 5, sun.x, sun.y, sun.z, 1.0f);
    const bool sunOn = environment.IsSunEnabled();
    SetPS(rasterizer, base + 6, sunOn ? Scaled(environment.GetSunDiffuse(), lightScale) : CColor());
    SetPS(rasterizer, base + 7, sunOn ? Scaled(environment.GetSunSpecular(), lightScale) : CColor());
    CLight* light = environment.GetCustomLightNode();
    // Only a point light is used here; a custom light of another type is treated like no light at
    // all.
    if (light && light->GetType() == LIGHT_POINT) {
        const CVector3 position = view.TransformPoint(light->GetWorldPosition());
        rasterizer.SetPSConstant(base + 8, position.x, position.y, position.z, light->GetRadius());
        // One factor for both colours: flicker 0.5, intensity 2, dissolve 0.25 and light scale 1
        // give 0.5 * 2 * 0.75 = 0.75. A light that is off, or fully dissolved, gives 0 but still
        // sends its position and range.
        const float s = light->GetFlickerFactor() * light->GetIntensity() * (1.0f - light->GetDissolveAmount()) *
                        (light->IsOn() ? 1.0f : 0.0f) * lightScale;
        const CColor& color = light->GetColor();
        const CColor& diffuse = light->GetDiffuseTint();
        const CColor& specular = light->GetSpecularTint();
        SetPS(rasterizer, base + 9,
              Scaled(CColor(diffuse.r * color.r, diffuse.g * color.g, diffuse.b * color.b, diffuse.a * color.a), s));
        SetPS(rasterizer, base + 10,
              Scaled(CColor(specular.r * color.r, specular.g * color.g, specular.b * color.b,
                            specular.a * color.a), s));
    } else {
        // Zero range and black colours replace whatever the last custom light left in these
        // registers.
        rasterizer.SetPSConstant(base + 8, 0, 0, 0, 0);
        rasterizer.SetPSConstant(base + 9, 0, 0, 0, 1);
        rasterizer.SetPSConstant(base + 10, 0, 0, 0, 1);
    }
    SetWeatherConstant(rasterizer, base + 11);
}

// Fog colour, then the two fog constants.
void SetFogVertexConstants(CRasterizer& rasterizer, std::uint32_t reg)
{
    // Uses three registers, reg to reg + 2. The fog constants are worked out from the current view
    // matrix, so the view must be set before the material is bound.
    const CEnvironmentManager& environment = Environment(rasterizer);
    SetVS(rasterizer, reg, environment.GetFogColor());
    float a[4], b[4];
    environment.GetFogConstants(rasterizer.GetViewMatrix(), a, b);
    rasterizer.SetVSConstant(reg + 1, a[0], a[1], a[2], a[3]);
    rasterizer.SetVSConstant(reg + 2, b[0], b[1], b[2], b[3]);
}

void SetForwardSolidTexturesAndVertexConstants(CRasterizer& rasterizer)
{
    const CEnvironmentManager& environment = Environment(rasterizer);
    const CLightManager* lights = rasterizer.GetLightManager();
    rasterizer.SetTexture(0, environment.GetDissolveTexture());
    rasterizer.SetTexture(1, environment.GetAmbientCubeMap());
    // Without a light manager, -1 is passed as the handle.
    rasterizer.SetTexture(2, lights ? lights->GetAttenuationTexture() : -1);
    // These types set no screen matrix, so fog can start at c70, the register that matrix takes in
    // the Forward and add-pass types.
    SetFogVertexConstants(rasterizer, 70);
}

// c0-c3 sky matrix, c4 the add-pass ambient term, c5 the ambient factor.
void SetAddPassPixelConstants(CRasterizer& rasterizer, CSkyMatrixCache& sky)
{
    // The factor is sent twice: already multiplied into the ambient colour in c4, and by itself in
    // c5.x.
    const float factor = AmbientFactor(rasterizer);
    rasterizer.SetPSConstantMatrix(0, SkyMatrix(rasterizer, sky));
    SetPS(rasterizer, 4, Scaled(Environment(rasterizer).GetAddPassAmbientColor(), factor));
    rasterizer.SetPSConstant(5, factor, 0, 0, 0);
}

std::uint32_t AddPassPixelIndex(std::uint32_t flags, std::uint32_t mask)
{
    // Follows the key order of table 1, which is also the first seven keys of table 12. Bit 3
    // comes from the texture mask, the others from the flags. Rim with emissive and an emissive
    // map gives 1 + 4 + 8 = 13.
    return Bit(Has(flags, MATERIAL_RIM), 0) | Bit(Has(flags, MATERIAL_REFLECTION), 1) |
           Bit(Has(flags, MATERIAL_EMISSIVE), 2) | Bit(Has(mask, TEXTURE_EMISSIVE), 3) |
           Bit(Has(flags, MATERIAL_DISSOLVE), 4) | Bit(Has(flags, MATERIAL_HIGHLIGHT), 5) |
           Bit(Has(flags, MATERIAL_INSTANCING), 6);
}

std::uint32_t AnimInstanceIndex(std::uint32_t flags)
{
    // Gives 0 to 3, in the order of the animInstance keys; the fogged water type adds 4 per fog
    // type to reach its block.
    return Bit(Has(flags, MATERIAL_VERTEX_ANIM), 0) | Bit(Has(flags, MATERIAL_INSTANCING), 1);
}

} // namespace

// CSkyMatrixCache ----------------------------------------------------------------------

const CMatrix44& CSkyMatrixCache::Get(const CMatrix44& currentView, const CMatrix44& currentSkyRotation)
{
    // The matrices are compared byte for byte, so the smallest change recomputes the result.
    // Values that are equal but stored differently, such as 0 and -0, cost only an extra
    // computation.
    if (valid && std::memcmp(view.m, currentView.m, sizeof(view.m)) == 0 &&
        std::memcmp(skyRotation.m, currentSkyRotation.m, sizeof(skyRotation.m)) == 0)
        return sky;
    view = currentView;
    skyRotation = currentSkyRotation;
    // View-space directions to the sky's.
    CMatrix44 inverseSky, cameraWorld;
    // A matrix that cannot be inverted is replaced by a default-constructed one, so the product
    // below never uses a failed result.
    if (!skyRotation.Inverse(inverseSky))
        inverseSky = CMatrix44();
    if (!view.Inverse(cameraWorld))
        cameraWorld = CMatrix44();
    // The right-hand factor acts first: view space to world space, then world space to the sky's
    // own.
    sky = inverseSky * cameraWorld;
    valid = true;
    return sky;
}

// CNamedTarget -------------------------------------------------------------------------

std::int32_t CNamedTarget::Resolve(CRasterizer& rasterizer)
{
    // With no manager the held handle cannot be checked, so handle, pointer and size are all
    // dropped.
    CTextureManager* textures = rasterizer.GetTextureManager();
    if (!textures) {
        handle = -1;
        texture = nullptr;
        width = height = 0;
        return -1;
    }
    if (handle != -1) {
        const CTexture* held = textures->GetResource(handle);
        // A handle alone proves nothing, since its slot may have been given to another texture.
        // The pointer and the name must both still match before it is reused.
        if (held && held == texture && SameNameIgnoringCase(held->GetName(), name)) {
            // The size is read again at every successful check, so GetScreenMatrix follows a
            // target whose size changes.
            width = held->GetWidth();
            height = held->GetHeight();
            return handle;
        }
        // Gone, or its slot now holds another texture: find the name again now.
        handle = -1;
        texture = nullptr;
        // Clears the once-a-frame limit below, so a target that was just replaced can be found
        // again within the same frame.
        looked = false;
    }
    const std::uint32_t frame = rasterizer.GetFrameIndex();
    // Reached only without a handle. A name that was missed is searched for once per frame,
    // however many materials bind in it; the next frame tries again.
    if (looked && frame == lookedFrame)
        return -1;
    looked = true;
    lookedFrame = frame;
    const std::int32_t found = textures->Find(name);
    texture = textures->GetResource(found);
    // The handle is kept only if a texture stands behind it, so a handle other than -1 implies a
    // valid pointer and size.
    handle = texture ? found : -1;
    width = texture ? texture->GetWidth() : 0;
    height = texture ? texture->GetHeight() : 0;
    return handle;
}

const CMatrix44& CNamedTarget::GetScreenMatrix(CRasterizer& rasterizer)
{
    // A target that does not exist yet is taken at the back buffer's size.
    std::uint32_t w = width, h = height;
    // Uses the size stored by the last Resolve, so call Resolve first; otherwise the matrix is
    // made for an old or missing target.
    if (handle == -1 || w == 0 || h == 0) {
        w = rasterizer.GetWidth();
        h = rasterizer.GetHeight();
    }
    // Keeps the matrix from being built for a zero size when the rasterizer reports none either.
    w = w ? w : 1;
    h = h ? h : 1;
    // Rebuilt only when the size changes: going from a 1920x1080 back buffer to a 960x540 target
    // makes one new matrix, which later binds reuse.
    if (w != matrixWidth || h != matrixHeight) {
        screen = CRasterizerStateCache::MakeScreenToTextureMatrix(static_cast<float>(w), static_cast<float>(h));
        matrixWidth = w;
        matrixHeight = h;
    }
    return screen;
}

bool GetMaterialTypeVariants(std::uint32_t index, SMaterialVariantTables& tables)
{
    // Cleared first, so an unknown index returns false with both tables empty.
    tables.vertex.clear();
    tables.pixel.clear();
    const std::initializer_list<std::uint32_t> animInstance = {KEY_USE_VERTEX_ANIM, KEY_INSTANCING};
    switch (index) {
    case 0: // Deferred
        // The place of a key in the list is its bit in the index CMaterialTypeDeferred::Bind
        // composes: 4 keys make 16 vertex entries, 7 keys make 128 pixel entries. Specular with
        // diffuse is index 1 + 4 = 5.
        tables.vertex = MakeBitVariants({KEY_SKINNED, KEY_MOTION_BLUR, KEY_USE_VERTEX_ANIM, KEY_INSTANCING});
        tables.pixel = MakeBitVariants({KEY_SPECULAR_MAP, KEY_NORMAL_MAP, KEY_DIFFUSE_MAP, KEY_TWO_SIDED,
                                        KEY_DETAIL_MAP, KEY_MOTION_BLUR, KEY_DISSOLVE});
        return true;
    case 1: // DeferredAdd
        tables.vertex = MakeBitVariants(animInstance);
        tables.pixel = MakeBitVariants({KEY_RIM, KEY_REFLECTION, KEY_EMISSIVE, KEY_EMISSIVE_MAP, KEY_DISSOLVE,
                                        KEY_HIGHLIGHT, KEY_INSTANCING});
        return true;
    case 2: // Forward: index = fog type + 5 when instanced + 10 with tangent space
        // Entry 17 has fog type 17 % 5 = 2, instancing because 17 / 5 = 3 is odd, and tangent
        // space because 17 / 10 = 1. Bind reaches it as 2 + 5 + 10.
        for (std::uint32_t i = 0; i < 20; ++i)
            tables.vertex.push_back(FogKey(i % 5) | ((i / 5) % 2 ? std::uint32_t(KEY_INSTANCING) : 0u) |
                                    (i / 10 ? std::uint32_t(KEY_NEEDS_TANGENT_SPACE) : 0u));
        tables.pixel = MakeBitVariants({KEY_DIFFUSE_MAP, KEY_SOFT_ALPHA, KEY_SPECULAR_MAP, KEY_NORMAL_MAP,
                                        KEY_REFLECTION, KEY_RIM, KEY_ADDITIVE_FOG});
        return true;
    case 3:
    case 4:
    case 6:
    case 7: // Default
        // One variant without keys for each stage, so index 0 is the only valid one.
        tables.vertex = {0u};
        tables.pixel = {0u};
        return true;
    case 5: // ForwardSolid
        // Three keys make blocks of 8, 40 entries over the five fog types; Bind steps by 8 * fog
        // to match.
        tables.vertex = MakeFogBlockVariants({KEY_SKINNED, KEY_USE_VERTEX_ANIM, KEY_INSTANCING});
        // Unlike the deferred table this one has no motion blur key, so dissolve sits at bit 5
        // rather than 6.
        tables.pixel = MakeBitVariants({KEY_SPECULAR_MAP, KEY_NORMAL_MAP, KEY_DIFFUSE_MAP, KEY_TWO_SIDED,
                                        KEY_DETAIL_MAP, KEY_DISSOLVE, KEY_ADDITIVE_FOG});
        return true;
    case 8: // ZFill
        tables.vertex = MakeBitVariants(animInstance);
        tables.pixel = MakeBitVariants({KEY_DISSOLVE});
        return true;
    case 9: // Silhouette
        tables.vertex = MakeBitVariants(animInstance);
        tables.pixel = {0u};
        return true;
    case 10: // SolidWater
        // Motion blur is bit 0 in the vertex table but bit 1 in the pixel table, after dissolve;
        // Bind has to place velocity differently for each.
        tables.vertex = MakeBitVariants({KEY_MOTION_BLUR, KEY_USE_VERTEX_ANIM, KEY_INSTANCING});
        tables.pixel = MakeBitVariants({KEY_DISSOLVE, KEY_MOTION_BLUR});
        return true;
    case 11: // ForwardSolidWater
        // Two keys make blocks of 4, so 20 entries in all.
        tables.vertex = MakeFogBlockVariants(animInstance);
        tables.pixel = MakeBitVariants({KEY_DISSOLVE, KEY_ADDITIVE_FOG});
        return true;
    case 12: // ForwardAdd
        tables.vertex = MakeBitVariants(animInstance);
        // The first seven keys repeat table 1 so that AddPassPixelIndex serves both types; a key
        // added only here belongs after them. The 512 entries are just masks until one is bound.
        tables.pixel = MakeBitVariants({KEY_RIM, KEY_REFLECTION, KEY_EMISSIVE, KEY_EMISSIVE_MAP, KEY_DISSOLVE,
                                        KEY_HIGHLIGHT, KEY_INSTANCING, KEY_SPECULAR_MAP, KEY_NORMAL_MAP});
        return true;
    default:
        return false;
    }
}

// Deferred -----------------------------------------------------------------------------

CMaterialTypeDeferred* CMaterialTypeDeferred::Create(CRasterizer* rasterizer, const char* vertexPath,
                                                     const char* pixelPath)
{
    return CreateType<CMaterialTypeDeferred>(rasterizer, 0, vertexPath, pixelPath);
}

void CMaterialTypeDeferred::Bind(std::uint32_t flags, std::uint32_t mask, bool velocity)
{
    CMaterialType::Bind(flags, mask, velocity);
    // A skinned element with velocity gives 1 + 2 = 3, the entry holding KEY_SKINNED and
    // KEY_MOTION_BLUR.
    vertexVariants.Bind(Bit(Has(flags, MATERIAL_SKINNED), 0) | Bit(velocity, 1) |
                        Bit(Has(flags, MATERIAL_VERTEX_ANIM), 2) | Bit(Has(flags, MATERIAL_INSTANCING), 3));
    pixelVariants.Bind(Bit(Has(mask, TEXTURE_SPECULAR), 0) | Bit(Has(mask, TEXTURE_NORMAL), 1) |
                       Bit(Has(mask, TEXTURE_DIFFUSE), 2) | Bit(Has(flags, MATERIAL_TWO_SIDED), 3) |
                       Bit(Has(mask, TEXTURE_DETAIL), 4) | Bit(velocity, 5) | Bit(Has(flags, MATERIAL_DISSOLVE), 6));
    // Set whether or not the element dissolves, so stage 0 is reserved in both cases.
    rasterizer->SetTexture(0, Environment(*rasterizer).GetDissolveTexture());
}

// DeferredAdd --------------------------------------------------------------------------

CMaterialTypeDeferredAdd* CMaterialTypeDeferredAdd::Create(CRasterizer* rasterizer, const char* vertexPath,
                                                           const char* pixelPath)
{
    return CreateType<CMaterialTypeDeferredAdd>(rasterizer, 1, vertexPath, pixelPath);
}

void CMaterialTypeDeferredAdd::Bind(std::uint32_t flags, std::uint32_t mask, bool velocity)
{
    CMaterialType::Bind(flags, mask, velocity);
    vertexVariants.Bind(AnimInstanceIndex(flags));
    pixelVariants.Bind(AddPassPixelIndex(flags, mask));
    const CEnvironmentManager& environment = Environment(*rasterizer);
    // Resolve must come before GetScreenMatrix below, as it stores the size that matrix is built
    // from. A target not found gives -1 here.
    rasterizer->SetTexture(0, normals.Resolve(*rasterizer));
    rasterizer->SetTexture(1, materialProps.Resolve(*rasterizer));
    rasterizer->SetTexture(2, environment.GetEnvCubeMap());
    rasterizer->SetTexture(3, environment.GetRimTexture());
    rasterizer->SetTexture(4, environment.GetHighlightTexture());
    rasterizer->SetTexture(5, environment.GetDissolveTexture());
    rasterizer->SetVSConstantMatrix(kScreenMatrixRegister, normals.GetScreenMatrix(*rasterizer));
    SetAddPassPixelConstants(*rasterizer, sky);
}

// ForwardAdd ---------------------------------------------------------------------------

CMaterialTypeForwardAdd* CMaterialTypeForwardAdd::Create(CRasterizer* rasterizer, const char* vertexPath,
                                                         const char* pixelPath)
{
    return CreateType<CMaterialTypeForwardAdd>(rasterizer, 12, vertexPath, pixelPath);
}

void CMaterialTypeForwardAdd::Bind(std::uint32_t flags, std::uint32_t mask, bool velocity)
{
    CMaterialType::Bind(flags, mask, velocity);
    vertexVariants.Bind(AnimInstanceIndex(flags));
    // Specular and normal maps go on top of the shared seven bits, at 7 and 8, where table 12
    // appends them.
    pixelVariants.Bind(AddPassPixelIndex(flags, mask) | Bit(Has(mask, TEXTURE_SPECULAR), 7) |
                       Bit(Has(mask, TEXTURE_NORMAL), 8));
    const CEnvironmentManager& environment = Environment(*rasterizer);
    rasterizer->SetTexture(0, environment.GetEnvCubeMap());
    rasterizer->SetTexture(1, environment.GetRimTexture());
    rasterizer->SetTexture(2, environment.GetHighlightTexture());
    rasterizer->SetTexture(3, environment.GetDissolveTexture());
    // The returned handle is not needed, since this type samples no normal target; the call is
    // there for the size the screen matrix depends on.
    normals.Resolve(*rasterizer);
    rasterizer->SetVSConstantMatrix(kScreenMatrixRegister, normals.GetScreenMatrix(*rasterizer));
    SetAddPassPixelConstants(*rasterizer, sky);
    // c6 is the first register free after the add-pass constants in c0 to c5.
    SetWeatherConstant(*rasterizer, 6);
}

// Forward ------------------------------------------------------------------------------

CMaterialTypeForward* CMaterialTypeForward::Create(CRasterizer* rasterizer, const char* vertexPath,
                                                   const char* pixelPath)
{
    return CreateType<CMaterialTypeForward>(rasterizer, 2, vertexPath, pixelPath);
}

void CMaterialTypeForward::Bind(std::uint32_t flags, std::uint32_t mask, bool velocity)
{
    CMaterialType::Bind(flags, mask, velocity);
    const std::uint32_t fog = FogType(*rasterizer);
    // Without this test a fog type of 5 would read as index 5, which is instancing without fog.
    // When it fails, the vertex shader already bound stays in place.
    if (fog < 5)
        vertexVariants.Bind(fog + (Has(flags, MATERIAL_INSTANCING) ? 5 : 0) +
                            (Has(flags, MATERIAL_REFLECTION | MATERIAL_RIM) ? 10 : 0));
    const CRenderer* renderer = rasterizer->GetRenderer();
    // Needs both the element's flag and the renderer's switch; with no renderer the plain variant
    // is used.
    const bool softAlpha = Has(flags, MATERIAL_SOFT_ALPHA) && renderer && renderer->IsSoftAlphaEnabled();
    pixelVariants.Bind(Bit(Has(mask, TEXTURE_DIFFUSE), 0) | Bit(softAlpha, 1) | Bit(Has(mask, TEXTURE_SPECULAR), 2) |
                       Bit(Has(mask, TEXTURE_NORMAL), 3) | Bit(Has(flags, MATERIAL_REFLECTION), 4) |
                       Bit(Has(flags, MATERIAL_RIM), 5) | Bit(AdditiveFog(*rasterizer), 6));
    const CEnvironmentManager& environment = Environment(*rasterizer);
    rasterizer->SetTexture(0, depth.Resolve(*rasterizer));
    rasterizer->SetTexture(1, environment.GetEnvCubeMap());
    rasterizer->SetTexture(2, environment.GetRimTexture());
    rasterizer->SetVSConstantMatrix(kScreenMatrixRegister, depth.GetScreenMatrix(*rasterizer));
    SetFogVertexConstants(*rasterizer, 74);
    rasterizer->SetPSConstantMatrix(0, SkyMatrix(*rasterizer, sky));
    // x is twice the far distance, so 2000 for a far plane at 1000; y drops to 0 for silhouette
    // elements.
    rasterizer->SetPSConstant(4, 2.0f * rasterizer->GetFar(), Has(flags, MATERIAL_SILHOUETTE) ? 0.0f : 1.0f, 0, 0);
    // Sent without the ambient factor, unlike the same colour in the add passes.
    SetPS(*rasterizer, 5, environment.GetAddPassAmbientColor());
}

// Default ------------------------------------------------------------------------------

CMaterialTypeDefault* CMaterialTypeDefault::Create(CRasterizer* rasterizer, const char* vertexPath,
                                                   const char* pixelPath)
{
    return CreateType<CMaterialTypeDefault>(rasterizer, 3, vertexPath, pixelPath);
}

void CMaterialTypeDefault::Bind(std::uint32_t flags, std::uint32_t mask, bool velocity)
{
    CMaterialType::Bind(flags, mask, velocity);
    vertexVariants.Bind(0);
    pixelVariants.Bind(0);
}

// ForwardSolid -------------------------------------------------------------------------

CMaterialTypeForwardSolid* CMaterialTypeForwardSolid::Create(CRasterizer* rasterizer, const char* vertexPath,
                                                             const char* pixelPath)
{
    return CreateType<CMaterialTypeForwardSolid>(rasterizer, 5, vertexPath, pixelPath);
}

void CMaterialTypeForwardSolid::Bind(std::uint32_t flags, std::uint32_t mask, bool velocity)
{
    CMaterialType::Bind(flags, mask, velocity);
    const std::uint32_t fog = FogType(*rasterizer);
    // The three flag bits give 0 to 7 inside a block and the fog type picks the block: skinned and
    // instanced under linear fog is 1 + 4 + 8 = 13.
    if (fog < 5)
        vertexVariants.Bind((Bit(Has(flags, MATERIAL_SKINNED), 0) | Bit(Has(flags, MATERIAL_VERTEX_ANIM), 1) |
                             Bit(Has(flags, MATERIAL_INSTANCING), 2)) +
                            8 * fog);
    pixelVariants.Bind(Bit(Has(mask, TEXTURE_SPECULAR), 0) | Bit(Has(mask, TEXTURE_NORMAL), 1) |
                       Bit(Has(mask, TEXTURE_DIFFUSE), 2) | Bit(Has(flags, MATERIAL_TWO_SIDED), 3) |
                       Bit(Has(mask, TEXTURE_DETAIL), 4) | Bit(Has(flags, MATERIAL_DISSOLVE), 5) |
                       Bit(AdditiveFog(*rasterizer), 6));
    SetForwardSolidTexturesAndVertexConstants(*rasterizer);
    // No time constant is used here, so the block can start at c0.
    SetForwardSolidPixelConstants(*rasterizer, 0, sky);
}

// ZFill --------------------------------------------------------------------------------

CMaterialTypeZFill::CMaterialTypeZFill(CRasterizer* rasterizer) : CMaterialType(rasterizer), colorWrite(rasterizer, 0u)
{
}

CMaterialTypeZFill* CMaterialTypeZFill::Create(CRasterizer* rasterizer, const char* vertexPath, const char* pixelPath)
{
    return CreateType<CMaterialTypeZFill>(rasterizer, 8, vertexPath, pixelPath);
}

void CMaterialTypeZFill::Bind(std::uint32_t flags, std::uint32_t mask, bool velocity)
{
    CMaterialType::Bind(flags, mask, velocity);
    vertexVariants.Bind(AnimInstanceIndex(flags));
    pixelVariants.Bind(Bit(Has(flags, MATERIAL_DISSOLVE), 0));
    rasterizer->SetTexture(0, Environment(*rasterizer).GetDissolveTexture());
    // Applies the state built with 0 in the constructor, and it outlasts this call. Unbind must
    // run before another type draws, or that type's draws would inherit it.
    colorWrite.Apply();
}

void CMaterialTypeZFill::Unbind()
{
    // The check allows Unbind on a type that was never bound, where there is no earlier state to
    // put back.
    if (colorWrite.IsApplied())
        colorWrite.Restore();
    CMaterialType::Unbind();
}

// Silhouette ---------------------------------------------------------------------------

CMaterialTypeSilhouette* CMaterialTypeSilhouette::Create(CRasterizer* rasterizer, const char* vertexPath,
                                                         const char* pixelPath)
{
    return CreateType<CMaterialTypeSilhouette>(rasterizer, 9, vertexPath, pixelPath);
}

void CMaterialTypeSilhouette::Bind(std::uint32_t flags, std::uint32_t mask, bool velocity)
{
    CMaterialType::Bind(flags, mask, velocity);
    vertexVariants.Bind(AnimInstanceIndex(flags));
    // The pixel table has a single entry, so flags such as dissolve do not change the pixel
    // shader.
    pixelVariants.Bind(0);
}

// SolidWater ---------------------------------------------------------------------------

CMaterialTypeSolidWater* CMaterialTypeSolidWater::Create(CRasterizer* rasterizer, const char* vertexPath,
                                                         const char* pixelPath)
{
    return CreateType<CMaterialTypeSolidWater>(rasterizer, 10, vertexPath, pixelPath);
}

void CMaterialTypeSolidWater::Bind(std::uint32_t flags, std::uint32_t mask, bool velocity)
{
    CMaterialType::Bind(flags, mask, velocity);
    // Velocity takes bit 0 here and bit 1 in the pixel index below, as the two key lists order it
    // differently.
    vertexVariants.Bind(Bit(velocity, 0) | Bit(Has(flags, MATERIAL_VERTEX_ANIM), 1) |
                        Bit(Has(flags, MATERIAL_INSTANCING), 2));
    pixelVariants.Bind(Bit(Has(flags, MATERIAL_DISSOLVE), 0) | Bit(velocity, 1));
    rasterizer->SetTexture(0, Environment(*rasterizer).GetDissolveTexture());
    SetTimeConstant(*rasterizer);
}

// ForwardSolidWater --------------------------------------------------------------------

CMaterialTypeForwardSolidWater* CMaterialTypeForwardSolidWater::Create(CRasterizer* rasterizer,
                                                                       const char* vertexPath, const char* pixelPath)
{
    return CreateType<CMaterialTypeForwardSolidWater>(rasterizer, 11, vertexPath, pixelPath);
}

void CMaterialTypeForwardSolidWater::Bind(std::uint32_t flags, std::uint32_t mask, bool velocity)
{
    CMaterialType::Bind(flags, mask, velocity);
    const std::uint32_t fog = FogType(*rasterizer);
    // Instanced under height fog gives 2 + 4 * 4 = 18. A type of 5 or more leaves the bound vertex
    // shader alone.
    if (fog < 5)
        vertexVariants.Bind(AnimInstanceIndex(flags) + 4 * fog);
    pixelVariants.Bind(Bit(Has(flags, MATERIAL_DISSOLVE), 0) | Bit(AdditiveFog(*rasterizer), 1));
    SetForwardSolidTexturesAndVertexConstants(*rasterizer);
    SetTimeConstant(*rasterizer);
    // Starts at c1 because the time constant holds c0; the weather values therefore land in c12
    // instead of c11.
    SetForwardSolidPixelConstants(*rasterizer, 1, sky);
}

} // namespace Engine
