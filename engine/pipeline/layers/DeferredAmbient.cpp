/*
 * Lights the scene with the environment's ambient cube map in one full-screen quad, using the
 * G-buffer normals and an optional occlusion texture. Apply combines the camera's world matrix
 * with the inverse sky rotation, so that the cube map turns with the sky. The occlusion texture is
 * a counted reference held between frames, with -1 for none.
 */
#include "engine/pipeline/layers/DeferredAmbient.h"

#include "engine/device/Rasterizer.h"
#include "engine/pipeline/ShaderSlots.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/nodes/Camera.h"

#include "core/math/Color.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <cmath>

namespace Engine {

CDeferredAmbient::~CDeferredAmbient() { ReleaseOcclusionTexture(); }

bool CDeferredAmbient::Create(std::uint32_t, std::uint32_t, std::uint32_t)
{
    // Create drops the occlusion texture, so SetOcclusionTexture has to be called after it, and
    // again after each further Create.
    ReleaseOcclusionTexture();
    ready = LoadShaders("Shaders/DeferredCompose.vs", "Shaders/DeferredComposeAmbient.ps");
    return ready;
}

void CDeferredAmbient::SetOcclusionTexture(std::int32_t handle)
{
    CTextureManager* textures = rasterizer->GetTextureManager();
    if (handle != -1)
        textures->AddRef(handle);
    // Released only after the new reference is taken: setting the same handle again moves its
    // count from 1 to 2 and back to 1, never through 0.
    if (occlusionTexture != -1)
        textures->Release(occlusionTexture);
    occlusionTexture = handle;
}

void CDeferredAmbient::ReleaseOcclusionTexture()
{
    if (occlusionTexture != -1)
        rasterizer->GetTextureManager()->Release(occlusionTexture);
    occlusionTexture = -1;
}

// Inverts the rotation and translation without a general matrix inverse. Columns are normalised
// first, so scale is dropped rather than inverted; they must be perpendicular for the transpose to
// be the inverse rotation.
CMatrix44 CDeferredAmbient::InverseRigid(const CMatrix44& matrix)
{
    CMatrix44 out;
    float axes[3][3];
    for (int j = 0; j < 3; ++j) {
        const float x = matrix(0, j);
        const float y = matrix(1, j);
        const float z = matrix(2, j);
        const float length = std::sqrt(x * x + y * y + z * z);
        // A column of length 0 becomes a row of zeros in the result instead of dividing by zero
        // and spreading NaN.
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        axes[j][0] = x * scale;
        axes[j][1] = y * scale;
        axes[j][2] = z * scale;
    }
    // The transposed rotation, and the translation brought back through it.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out(i, j) = axes[i][j];
        // For a quarter turn about z, with columns (0, 1, 0) and (-1, 0, 0), and translation (5,
        // 0, 0), the result's translation is (0, 5, 0).
        out(i, 3) = -(axes[i][0] * matrix(0, 3) + axes[i][1] * matrix(1, 3) + axes[i][2] * matrix(2, 3));
    }
    out(3, 0) = 0.0f;
    out(3, 1) = 0.0f;
    out(3, 2) = 0.0f;
    out(3, 3) = 1.0f;
    return out;
}

void CDeferredAmbient::Apply(CGBuffer* gbuffer, CLightPrePassBuffer*, CCamera* camera, CFrameBuffer* destination,
                             CFrameBuffer*, CFrameBuffer*)
{
    CEnvironmentManager* environment = rasterizer->GetEnvironmentManager();
    // A null destination would be the back buffer.
    if (!gbuffer || !camera || !destination || !environment)
        return;
    // The right-hand matrix acts first: camera space to world space, then world space to the sky's
    // own unrotated frame.
    const CMatrix44 skyMatrix = InverseRigid(environment->GetSkyRotation()) * camera->GetWorldMatrix();

    CStencilSelection selection(rasterizer);
    rasterizer->SetRenderTarget(destination);
    rasterizer->SetTexture(kStageAmbientNormal, gbuffer->GetNormal());
    rasterizer->SetTexture(kStageAmbientCube, environment->GetAmbientCubeMap());
    // Bound even when it is -1, so that a texture left on this stage by another pass is not read
    // as occlusion.
    rasterizer->SetTexture(kStageAmbientOcclusion, occlusionTexture);
    rasterizer->SetVertexShader(vertexShader);
    rasterizer->SetPixelShader(GetPixelShader());
    const CColor& color = environment->GetAmbientColor();
    // Both factors multiply and nothing is clamped here: scale 2 and multiplier 1.5 turn a channel
    // of 0.5 into 1.5. Alpha is scaled too.
    const float intensity = environment->GetAmbientScale() * environment->GetSkyBoxMultiplier();
    rasterizer->SetPSConstant(kRegAmbientColor, color.r * intensity, color.g * intensity, color.b * intensity, color.a * intensity);
    rasterizer->SetPSConstantMatrix(kRegAmbientSkyMatrix, skyMatrix);
    rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
}

} // namespace Engine
