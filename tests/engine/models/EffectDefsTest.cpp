/*
 * Covers the text definitions of decals, rays and particle systems, and the byte form of the
 * material record. The fixture tests write a pack, acquire resources from its managers by path,
 * inspect what the handles refer to, and release the handles at the end. A handle of -1 means that
 * nothing was loaded, so the tests mainly separate input that must fail from input that only
 * leaves a default or an absent texture.
 */
#include "engine/device/Buffers.h"
#include "engine/particles/EmitterDef.h"
#include "engine/resources/EffectDefs.h"
#include "tests/engine/models/ModelTestUtil.h"

#include <gtest/gtest.h>

using namespace Engine;

class EffectDefs : public ModelTest::ModelFixture {};

TEST(MaterialRecord, ResetIsTheNeutralMaterial)
{
    // The fields are dirtied first, so the checks after the reset cannot pass on values the record
    // was merely constructed with.
    SMaterialRecord record;
    std::snprintf(record.name, sizeof record.name, "glass");
    record.flags = 0x60;
    record.params[8] = 3.0f;
    record.secondColor = 7;
    ResetMaterialRecord(record);
    EXPECT_EQ(record.name[0], '\0');
    EXPECT_EQ(record.sourceBlend, 1u);
    EXPECT_EQ(record.destBlend, 0u);
    EXPECT_EQ(record.flags, 0u);
    EXPECT_EQ(record.color, 0xFFFFFFFFu);
    EXPECT_EQ(record.secondColor, 0u);
    EXPECT_EQ(record.params[8], 0.0f);
    // The file record keeps every field in place.
    record.textureSlotCount = 3;
    record.params[0] = 0.5f;
    unsigned char bytes[kMaterialRecordBytes];
    WriteMaterialRecord(record, bytes);
    // The slot count sits at byte 96 and the colour at byte 100. Model files store the same
    // 144-byte record, so moving a field here would misread every compiled material.
    EXPECT_EQ(ReadLittleEndian32(bytes + 96), 3u);
    EXPECT_EQ(ReadLittleEndian32(bytes + 100), 0xFFFFFFFFu);
    // Reading back covers fields whose byte offset is not checked directly, such as params.
    SMaterialRecord back;
    ReadMaterialRecord(bytes, back);
    EXPECT_EQ(back.textureSlotCount, 3u);
    EXPECT_EQ(back.params[0], 0.5f);
}

TEST_F(EffectDefs, DecalKeysDefaultAndOnlyAMissingFileFails)
{
    // One small texture is enough: the maps decal needs one name that resolves and one that does
    // not.
    const std::string tga = TexturesTest::AsText(TexturesTest::MakeSolidTga(4, 4, 0xFF808080u));
    WritePack({{"Decals/Plain.def", "// nothing set\n"},
               {"Decals/Lower.def", "*SRC_BLEND \"src_alpha\" *DST_BLEND ONE *PRIORITY -3"},
               {"Decals/Maps.def", "*DIFFUSE_MAP \"Textures/Spot.tga\" *NORMAL_MAP \"Textures/None.tga\""},
               {"Textures/Spot.tga", tga}});
    const std::int32_t plain = decals->Acquire("Decals/Plain.def");
    ASSERT_NE(plain, -1);
    // A file holding nothing but a comment is a valid decal, so these values are the defaults:
    // blend pair 4 and 5, priority 0 and no textures.
    const CDecalDef* def = decals->GetResource(plain);
    EXPECT_EQ(def->GetPriority(), 0);
    EXPECT_EQ(def->GetSourceBlend(), 4u);
    EXPECT_EQ(def->GetDestBlend(), 5u);
    EXPECT_EQ(def->GetDiffuseTexture(), -1);
    EXPECT_EQ(def->GetName(), "Decals/Plain.def");

    const std::int32_t lower = decals->Acquire("Decals/Lower.def");
    ASSERT_NE(lower, -1);
    // Blend names are matched by case. The lower-case name gives 0, not the 4 an absent key
    // leaves, so a misspelt value differs from a missing key.
    EXPECT_EQ(decals->GetResource(lower)->GetSourceBlend(), 0u);
    EXPECT_EQ(decals->GetResource(lower)->GetDestBlend(), 1u);
    EXPECT_EQ(decals->GetResource(lower)->GetPriority(), -3);

    const std::int32_t maps = decals->Acquire("Decals/Maps.def");
    ASSERT_NE(maps, -1);
    EXPECT_EQ(decals->GetResource(maps)->GetDiffuseTexture(), textures->Find("Textures/Spot.tga"));
    // Needed beside the line above: if the texture had failed to load, both sides there would be
    // -1 and still compare equal.
    EXPECT_NE(decals->GetResource(maps)->GetDiffuseTexture(), -1);
    // A map that is named but missing and a map that is never named both end as -1, and neither
    // stops the decal from loading.
    EXPECT_EQ(decals->GetResource(maps)->GetNormalTexture(), -1);
    EXPECT_EQ(decals->GetResource(maps)->GetSpecularTexture(), -1);
    EXPECT_EQ(decals->Acquire("Decals/Missing.def"), -1);
    for (std::int32_t handle : {plain, lower, maps})
        decals->Release(handle);
    // The decal held the only reference to the texture, so releasing the decal must drop the
    // texture from its manager too.
    EXPECT_EQ(textures->Find("Textures/Spot.tga"), -1);
}

TEST_F(EffectDefs, RaysReadEveryBeamWithItsMaterial)
{
    // Three beams in one file: one with its keys set, one empty block that must take the defaults,
    // and one that adds its colour through ONE and ONE.
    WritePack({{"Rays/Beam.def", "*RAYS {\n"
                                 "  { *SRC_BLEND ONE *DST_BLEND ZERO *WIDTH 0.5 *CAMERA_ALLIGNED 1 *SOFT_ALPHA 1\n"
                                 "    *NO_Z_TEST 1 *TEXTURE \"Textures/Missing.tga\" *START_COLOR_G 0.5 }\n"
                                 "  { }\n"
                                 "  { *SRC_BLEND ONE *DST_BLEND ONE }\n"
                                 "}\n"},
               {"Rays/Empty.def", "*RAYS { }"},
               {"Rays/NoRays.def", "*WIDTH 2"}});
    const std::int32_t handle = rays->Acquire("Rays/Beam.def");
    ASSERT_NE(handle, -1);
    const CRay* ray = rays->GetResource(handle);
    ASSERT_EQ(ray->GetSingleRayCount(), 3u);

    const CSingleRay* first = ray->GetSingleRay(0);
    EXPECT_TRUE(first->loaded);
    EXPECT_FLOAT_EQ(first->width, 0.5f);
    EXPECT_TRUE(first->cameraAligned);
    EXPECT_FLOAT_EQ(first->startColor.g, 0.5f);
    const SMaterialRecord& material = first->renderParams.record;
    EXPECT_EQ(material.materialType, 2u);
    // The comparison is exact: with ONE and ZERO the beam replaces what is behind it, so neither
    // the translucent nor the blend flag may appear.
    EXPECT_EQ(material.flags, kMaterialFlagEffect | kMaterialFlagSoftAlpha | kMaterialFlagNoDepthTest);
    // The mask and the slot follow the TEXTURE key, not the outcome of the load: bit 0 is set
    // although the file is missing. The beam without the key has mask 0 and no slot.
    EXPECT_EQ(material.textureMask, 1u);
    EXPECT_STREQ(first->renderParams.slot.name, "Textures/Missing.tga");
    EXPECT_EQ(first->renderParams.slot.usage, 1u);
    EXPECT_EQ(first->renderParams.slot.texture, -1); // missing: the ray still loads
    ASSERT_NE(first->renderParams.materialSet, nullptr);
    // The set refers to the record inside the beam and holds no copy of it, so a beam moved in
    // memory would need its set pointed at the new record.
    EXPECT_EQ(first->renderParams.materialSet->GetMaterial(0), &material);
    EXPECT_EQ(first->renderParams.materialSet->GetTextureSlotCount(), 1u);

    const CSingleRay* defaults = ray->GetSingleRay(1);
    EXPECT_FLOAT_EQ(defaults->width, 0.25f);
    EXPECT_FLOAT_EQ(defaults->subdivisionsPerMetre, 2.0f);
    EXPECT_FLOAT_EQ(defaults->noiseScaleX, 0.2f);
    EXPECT_FLOAT_EQ(defaults->noiseScaleY, 0.2f);
    EXPECT_EQ(defaults->startColor.ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(defaults->endColor.ToARGB(), 0xFFFFFFFFu);
    EXPECT_FALSE(defaults->cameraAligned);
    EXPECT_EQ(defaults->renderParams.record.sourceBlend, 4u);
    // The default blend pair alone makes a beam translucent; no key asks for it.
    EXPECT_EQ(defaults->renderParams.record.flags, kMaterialFlagEffect | kMaterialFlagTranslucent | kMaterialFlagBlend);
    EXPECT_EQ(defaults->renderParams.record.textureMask, 0u);
    EXPECT_EQ(defaults->renderParams.materialSet->GetTextureSlotCount(), 0u);
    EXPECT_EQ(ray->GetSingleRay(2)->renderParams.record.flags & 0x60u, 0x60u);

    // An empty RAYS block is a valid ray of zero beams, while a file without the block is refused.
    // Callers must therefore expect a count of 0 from a good handle.
    const std::int32_t empty = rays->Acquire("Rays/Empty.def");
    ASSERT_NE(empty, -1);
    EXPECT_EQ(rays->GetResource(empty)->GetSingleRayCount(), 0u);
    EXPECT_EQ(rays->Acquire("Rays/NoRays.def"), -1);
    // Beam geometry goes to three rings used in turn.
    const CPrimitiveBuffer* ring = rays->GetBeamBuffer();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetFormat(), 0x182u);
    EXPECT_EQ(ring->GetVertexCount(), CRayManager::kBeamVertices);
    // One EndFrame moves to another ring, and two more come back to the first. Geometry written in
    // one frame is thus not overwritten during the next two.
    rays->EndFrame();
    EXPECT_NE(rays->GetBeamBuffer(), ring);
    rays->EndFrame();
    rays->EndFrame();
    EXPECT_EQ(rays->GetBeamBuffer(), ring);
    EXPECT_EQ(rays->Acquire("Rays/Missing.def"), -1);
    rays->Release(handle);
    rays->Release(empty);
}

TEST_F(EffectDefs, ParticleSystemsKeepTheEmitterTreeTheirEmittersBlockBuilds)
{
    // The smallest emitter block that builds: a type and a renderer.
    const char* const one = "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD }";
    WritePack({{"ParticleSystems/One.ps", std::string("*PARTICLE_SYSTEM { *EMITTERS { ") + one + " } }"},
               {"ParticleSystems/Two.ps",
                std::string("*PARTICLE_SYSTEM { *EMITTERS { ") + one + " { *EMITTER_TYPE PARTICLES *RENDERER TRAIL } } }"},
               {"ParticleSystems/NoSystem.ps", std::string("*EMITTERS { ") + one + " }"},
               {"ParticleSystems/NoEmitters.ps", "*PARTICLE_SYSTEM { }"},
               {"ParticleSystems/Unbuilt.ps", "*PARTICLE_SYSTEM { *EMITTERS { { } } }"}});
    const std::int32_t single = particles->Acquire("ParticleSystems/One.ps");
    ASSERT_NE(single, -1);
    // A lone emitter becomes the root itself, with no group around it. Two emitters are wrapped in
    // a CEmittersGroup, so code that walks the tree must handle both shapes.
    const CBaseEmitter* root = particles->GetResource(single)->GetRootEmitter();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetType(), EMITTER_TYPE_PARTICLES);
    EXPECT_EQ(root->GetOwner(), particles->GetResource(single));
    const std::int32_t two = particles->Acquire("ParticleSystems/Two.ps");
    ASSERT_NE(two, -1);
    const auto* group = dynamic_cast<const CEmittersGroup*>(particles->GetResource(two)->GetRootEmitter());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->members.size(), 2u);
    // The four ways to fail: no system block around the emitters, no emitters block, an emitter
    // without a type, and no file at all.
    for (const char* bad : {"ParticleSystems/NoSystem.ps", "ParticleSystems/NoEmitters.ps", "ParticleSystems/Unbuilt.ps",
                            "ParticleSystems/Missing.ps"})
        EXPECT_EQ(particles->Acquire(bad), -1) << bad;
    particles->Release(single);
    particles->Release(two);
}
