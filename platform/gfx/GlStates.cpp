// The GL device's render and sampler states, texture stages, clip planes,
// viewport and scissor rectangle: what the caller set is kept and sent to GL
// (or to the emulated-state block) at once.

#include "platform/gfx/GlDeviceImpl.h"

#include <algorithm>
#include <cstring>

namespace Platform::Gfx {

// Resets the CPU copies and GL together. It assigns many fields directly instead of through the
// setters, so it has to raise the dirty flags itself.
void CGlDevice::ApplyDefaultStates()
{
    auto set = [&](ERenderState state, std::uint32_t value) { renderStates[static_cast<int>(state)] = value; };
    std::memset(&stateBlock, 0, sizeof(stateBlock));
    // The vertex epilogue multiplies y by this value, which mirrors the picture.
    stateBlock.params[1] = -1.0f; // every target is stored top row first
    stateDirty = true;
    std::fill(std::begin(renderStates), std::end(renderStates), 0u);
    set(ERenderState::ZEnable, params.autoDepthStencil ? 1 : 0);
    set(ERenderState::ZWriteEnable, 1);
    set(ERenderState::ZFunc, Raw(ECompare::LessEqual));
    set(ERenderState::CullMode, Raw(ECull::CounterClockwise));
    set(ERenderState::AlphaFunc, Raw(ECompare::Always));
    set(ERenderState::SrcBlend, Raw(EBlend::One));
    set(ERenderState::DestBlend, Raw(EBlend::Zero));
    set(ERenderState::StencilFunc, Raw(ECompare::Always));
    set(ERenderState::CcwStencilFunc, Raw(ECompare::Always));
    set(ERenderState::StencilMask, 0xFF);
    set(ERenderState::StencilWriteMask, 0xFF);
    // Relies on the four colour-write states having consecutive values, as ApplyRenderState does
    // when it works out the target index.
    for (int i = 0; i < 4; ++i)
        renderStates[static_cast<int>(ERenderState::ColorWriteEnable) + i] = kColorWriteAll;
    // Runs only after all values are in place, because blending, stencil, alpha test and depth
    // bias each read several states at once.
    for (int i = 0; i < static_cast<int>(ERenderState::Count); ++i)
        ApplyRenderState(static_cast<ERenderState>(i));

    for (std::uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
        std::uint32_t* state = samplerStates[stage];
        std::fill(state, state + static_cast<int>(ESamplerState::Count), 0u);
        state[static_cast<int>(ESamplerState::MagFilter)] = Raw(ETextureFilter::Point);
        state[static_cast<int>(ESamplerState::MinFilter)] = Raw(ETextureFilter::Point);
        state[static_cast<int>(ESamplerState::MipFilter)] = Raw(ETextureFilter::None);
        state[static_cast<int>(ESamplerState::MaxAnisotropy)] = 1;
        ApplySampler(stage);
        // Goes through the setter so that GL's binding and the stage's records are cleared
        // together.
        SetTexture(stage, TextureId::None);
    }
    for (std::uint32_t i = 0; i < kMaxRenderTargets; ++i)
        renderTargets[i] = SurfaceId::None;
    // Assigned directly, without the viewport reset that SetRenderTarget does; the viewport is set
    // at the end instead.
    renderTargets[0] = backBufferColor;
    depthStencil = backBufferDepth;
    framebufferDirty = true;
    vertexShader = pixelShader = ShaderId::None;
    // Forces a new lookup by way of programDirty instead of keeping a program for shaders that are
    // no longer set.
    program = nullptr;
    programDirty = true;
    for (SStream& stream : streams)
        stream = SStream{};
    indices = BufferId::None;
    indexBuffer = nullptr;
    declaration = nullptr;
    declarationId = DeclarationId::None;
    attributesDirty = true;
    SetViewport(SViewport{0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f});
    SetScissorRect(SRect{0, 0, static_cast<std::int32_t>(params.backBufferWidth),
                         static_cast<std::int32_t>(params.backBufferHeight)});
}

// Sends one state to GL from its stored value, so the value must be in renderStates before the
// call. States that GL takes together share a case, and setting one of them sends the whole group
// again. StretchRect also uses this to restore the scissor test.
void CGlDevice::ApplyRenderState(ERenderState state)
{
    auto value = [&](ERenderState s) { return renderStates[static_cast<int>(s)]; };
    auto toggle = [&](GLenum capability, bool on) { on ? gl.Enable(capability) : gl.Disable(capability); };
    switch (state) {
    case ERenderState::ZEnable:
        toggle(GL_DEPTH_TEST, value(state) != 0);
        break;
    case ERenderState::ZWriteEnable:
        gl.DepthMask(value(state) ? GL_TRUE : GL_FALSE);
        break;
    case ERenderState::ZFunc:
        gl.DepthFunc(ToGlCompare(value(state)));
        break;
    case ERenderState::CullMode:
        // Values other than None and Clockwise, unknown ones included, cull back faces.
        switch (static_cast<ECull>(value(state))) {
        case ECull::None:
            gl.Disable(GL_CULL_FACE);
            break;
        case ECull::Clockwise:
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(GL_FRONT);
            break;
        default:
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(GL_BACK);
            break;
        }
        break;
    case ERenderState::FillMode:
        gl.PolygonMode(GL_FRONT_AND_BACK, value(state) == Raw(EFill::Wireframe) ? GL_LINE : GL_FILL);
        break;
    case ERenderState::AlphaTestEnable:
    case ERenderState::AlphaFunc:
    case ERenderState::AlphaRef:
        // The program without the test's discard is linked while it is off.
        if ((stateBlock.alphaTest[0] != 0) != (value(ERenderState::AlphaTestEnable) != 0))
            programDirty = true;
        // Must come after the comparison above, which needs the old value to see whether the test
        // was switched on or off.
        stateBlock.alphaTest[0] = value(ERenderState::AlphaTestEnable) ? 1 : 0;
        // The shader's switch handles 0 to 6 and lets the rest pass, so a larger code such as 9
        // becomes 7 and the test passes.
        stateBlock.alphaTest[1] = static_cast<std::int32_t>(std::min(value(ERenderState::AlphaFunc), 7u));
        // The shader compares 8-bit values, so only the low byte counts: 0x1FF is used as 255.
        stateBlock.alphaTest[2] = static_cast<std::int32_t>(value(ERenderState::AlphaRef) & 0xFF);
        stateDirty = true;
        break;
    case ERenderState::AlphaBlendEnable:
        toggle(GL_BLEND, value(state) != 0);
        break;
    case ERenderState::SrcBlend:
    case ERenderState::DestBlend:
        // GL takes both factors in one call, so a change to either sends the pair.
        gl.BlendFunc(ToGlBlend(value(ERenderState::SrcBlend)), ToGlBlend(value(ERenderState::DestBlend)));
        break;
    case ERenderState::BlendOp:
        gl.BlendEquation(ToGlBlendOp(value(state)));
        break;
    case ERenderState::ScissorTestEnable:
        toggle(GL_SCISSOR_TEST, value(state) != 0);
        break;
    case ERenderState::DepthBias:
    case ERenderState::SlopeScaleDepthBias:
        ApplyDepthBias();
        break;
    case ERenderState::ClipPlaneEnable:
        // One bit for each plane: a value of 5 turns on planes 0 and 2 and turns the others off.
        for (std::uint32_t i = 0; i < kMaxClipPlanes; ++i)
            toggle(GL_CLIP_DISTANCE0 + i, (value(state) >> i) & 1);
        // The shader needs the same bits, because it writes a constant positive distance for
        // planes that are off. Bits beyond the last plane are dropped.
        stateBlock.alphaTest[3] = static_cast<std::int32_t>(value(state) & ((1u << kMaxClipPlanes) - 1));
        stateDirty = true;
        break;
    case ERenderState::ColorWriteEnable:
    case ERenderState::ColorWriteEnable1:
    case ERenderState::ColorWriteEnable2:
    case ERenderState::ColorWriteEnable3: {
        // The state's distance from the first colour-write state is the draw buffer it controls.
        const std::uint32_t target = Raw(state) - Raw(ERenderState::ColorWriteEnable);
        const std::uint32_t mask = value(state);
        gl.ColorMaski(target, (mask & kColorWriteRed) != 0, (mask & kColorWriteGreen) != 0,
                      (mask & kColorWriteBlue) != 0, (mask & kColorWriteAlpha) != 0);
        break;
    }
    case ERenderState::Count:
        break;
    // A state added to the enumeration without a case of its own also ends up here.
    default: // every stencil state
        ApplyStencil();
        break;
    }
}

// Sends the whole stencil setup whichever stencil state changed, because GL takes function,
// reference and mask in one call and the three operations in another.
void CGlDevice::ApplyStencil()
{
    auto value = [&](ERenderState s) { return renderStates[static_cast<int>(s)]; };
    value(ERenderState::StencilEnable) ? gl.Enable(GL_STENCIL_TEST) : gl.Disable(GL_STENCIL_TEST);
    const bool twoSided = value(ERenderState::TwoSidedStencilMode) != 0;
    const GLint ref = static_cast<GLint>(value(ERenderState::StencilRef) & 0xFF);
    const GLuint mask = value(ERenderState::StencilMask) & 0xFF;
    gl.StencilFuncSeparate(GL_FRONT, ToGlCompare(value(ERenderState::StencilFunc)), ref, mask);
    gl.StencilOpSeparate(GL_FRONT, ToGlStencilOp(value(ERenderState::StencilFail)),
                         ToGlStencilOp(value(ERenderState::StencilZFail)),
                         ToGlStencilOp(value(ERenderState::StencilPass)));
    // With two-sided mode off, the back faces repeat the front settings. With it on they use the
    // Ccw states, but still share the reference and the masks.
    const ERenderState backFunc = twoSided ? ERenderState::CcwStencilFunc : ERenderState::StencilFunc;
    const ERenderState backFail = twoSided ? ERenderState::CcwStencilFail : ERenderState::StencilFail;
    const ERenderState backZFail = twoSided ? ERenderState::CcwStencilZFail : ERenderState::StencilZFail;
    const ERenderState backPass = twoSided ? ERenderState::CcwStencilPass : ERenderState::StencilPass;
    gl.StencilFuncSeparate(GL_BACK, ToGlCompare(value(backFunc)), ref, mask);
    gl.StencilOpSeparate(GL_BACK, ToGlStencilOp(value(backFail)), ToGlStencilOp(value(backZFail)),
                         ToGlStencilOp(value(backPass)));
    gl.StencilMaskSeparate(GL_FRONT_AND_BACK, value(ERenderState::StencilWriteMask) & 0xFF);
}

// Both states carry the bit pattern of a float in their integer value, so they are reinterpreted,
// not converted.
void CGlDevice::ApplyDepthBias()
{
    const float bias = BitsToFloat(renderStates[static_cast<int>(ERenderState::DepthBias)]);
    const float slope = BitsToFloat(renderStates[static_cast<int>(ERenderState::SlopeScaleDepthBias)]);
    const bool on = bias != 0.0f || slope != 0.0f;
    // Fill and line offsets are switched together, so the bias still applies when FillMode draws
    // wireframe.
    on ? gl.Enable(GL_POLYGON_OFFSET_FILL) : gl.Disable(GL_POLYGON_OFFSET_FILL);
    on ? gl.Enable(GL_POLYGON_OFFSET_LINE) : gl.Disable(GL_POLYGON_OFFSET_LINE);
    gl.PolygonOffset(slope, DepthBiasUnits(bias));
}

// Writes all of a stage's stored sampler values to its GL sampler object. The comparison mode is
// not among them, since SetTexture sets it from the texture's format.
void CGlDevice::ApplySampler(std::uint32_t stage)
{
    const std::uint32_t* state = samplerStates[stage];
    const GLuint sampler = samplers[stage];
    auto get = [&](ESamplerState s) { return state[static_cast<int>(s)]; };
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(ToGlAddress(get(ESamplerState::AddressU))));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(ToGlAddress(get(ESamplerState::AddressV))));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(ToGlAddress(get(ESamplerState::AddressW))));
    const auto mag = static_cast<ETextureFilter>(get(ESamplerState::MagFilter));
    const auto min = static_cast<ETextureFilter>(get(ESamplerState::MinFilter));
    const auto mip = static_cast<ETextureFilter>(get(ESamplerState::MipFilter));
    // Filters other than Point and None magnify linearly; anisotropy is requested separately
    // below.
    gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                         mag == ETextureFilter::Point || mag == ETextureFilter::None ? GL_NEAREST : GL_LINEAR);
    const bool linearMin = min == ETextureFilter::Linear || min == ETextureFilter::Anisotropic;
    GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    // GL packs the minifying and mip filters into one value. Linear with mip Point gives
    // GL_LINEAR_MIPMAP_NEAREST, and with mip None the plain filter stays, which samples the base
    // level only.
    if (mip == ETextureFilter::Point)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip == ETextureFilter::Linear || mip == ETextureFilter::Anisotropic)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    if (anisotropyAvailable) {
        // Anisotropy follows the minifying filter alone. With another filter 1 is sent, which
        // turns off a higher value set earlier.
        const std::uint32_t wanted =
            min == ETextureFilter::Anisotropic ? std::clamp(get(ESamplerState::MaxAnisotropy), 1u, caps.maxAnisotropy)
                                               : 1u;
        gl.SamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(wanted));
    }
    gl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsToFloat(get(ESamplerState::MipLodBias)));
    // The state names the most detailed level that may be used, which in GL is a lower bound on
    // the level of detail: with a mip filter set, a value of 2 keeps levels 0 and 1 out.
    gl.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(get(ESamplerState::MaxMipLevel)));
}

// Out-of-range states are ignored. There is no check for an unchanged value, so each call reaches
// ApplyRenderState.
void CGlDevice::SetRenderState(ERenderState state, std::uint32_t value)
{
    if (Raw(state) >= Raw(ERenderState::Count))
        return;
    // Stored first, because ApplyRenderState takes the value from the array.
    renderStates[Raw(state)] = value;
    ApplyRenderState(state);
}

void CGlDevice::SetSamplerState(std::uint32_t stage, ESamplerState state, std::uint32_t value)
{
    if (stage >= kMaxTextureStages || Raw(state) >= Raw(ESamplerState::Count))
        return;
    samplerStates[stage][Raw(state)] = value;
    ApplySampler(stage);
}

// Binds a texture to a stage and keeps the stage's records in step. An id that is not in the
// table, None included, unbinds the stage's 2D texture.
void CGlDevice::SetTexture(std::uint32_t stage, TextureId id)
{
    if (stage >= kMaxTextureStages)
        return;
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    bool compare = false;
    if (const SGlTexture* texture = textures.Find(Raw(id))) {
        name = texture->name;
        target = texture->target;
        // Depth textures are sampled through a comparison, so the shader gets the result of the
        // test and not the stored depth.
        compare = IsDepthFormat(texture->desc.format);
    }
    // The sampler outlives the texture bound with it, so the mode must also be switched back when
    // a colour texture follows a depth one.
    if (compare != stageCompares[stage]) {
        gl.SamplerParameteri(samplers[stage], GL_TEXTURE_COMPARE_MODE, compare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
        gl.SamplerParameteri(samplers[stage], GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        stageCompares[stage] = compare;
    }
    gl.ActiveTexture(GL_TEXTURE0 + stage);
    // A GL unit has separate bindings for 2D and cube textures. When the kind changes, the old
    // binding is cleared so that the previous texture does not linger on the unit.
    if (stageTargets[stage] != 0 && stageTargets[stage] != target)
        gl.BindTexture(stageTargets[stage], 0);
    gl.BindTexture(target, name);
    // The other texture code also leaves unit 0 active when it is done.
    gl.ActiveTexture(GL_TEXTURE0);
    stageTargets[stage] = target;
    // DropTextureReference searches these ids when a texture goes away, so an id that was not
    // found is recorded as None.
    stageTextures[stage] = name ? id : TextureId::None;
}

// The plane is used as given, against the position the caller's shader wrote before the epilogue
// changes depth and y. It takes effect only while its ClipPlaneEnable bit is set.
void CGlDevice::SetClipPlane(std::uint32_t index, const float plane[4])
{
    if (index >= kMaxClipPlanes || !plane)
        return;
    std::memcpy(stateBlock.clipPlanes[index], plane, sizeof(float) * 4);
    stateDirty = true;
}

// The y value needs no flipping: targets are stored top row first, so GL's row 0 is the top row.
// The depth range is limited to 0..1, while the stored copy keeps the caller's values.
void CGlDevice::SetViewport(const SViewport& newViewport)
{
    viewport = newViewport;
    gl.Viewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
                static_cast<GLsizei>(viewport.height));
    gl.DepthRange(std::clamp(viewport.minZ, 0.0f, 1.0f), std::clamp(viewport.maxZ, 0.0f, 1.0f));
}

void CGlDevice::SetScissorRect(const SRect& rect)
{
    scissor = rect;
    // GL refuses negative sizes, so a reversed rectangle becomes an empty one: left 50 and right
    // 40 give width 0.
    gl.Scissor(rect.left, rect.top, std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top));
}

} // namespace Platform::Gfx
