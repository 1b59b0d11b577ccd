/*
 * Compiles short text descriptions into model files, loads them through the model manager, and
 * checks both the loaded model and the refusal of damaged files. Damage is made by patching or
 * cutting the compiled bytes at computed offsets, so those offsets depend on the file layout and
 * on the exact node, mesh and material counts of the description. The failure tests compare the
 * cache's buffer count and the texture and particle lookups before and after a load, because a
 * refused model must leave nothing behind. The last test also covers the tools that write the
 * files.
 */
#include "tests/engine/models/ModelTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

using namespace Engine;
using namespace ModelTest;

namespace {

// Several tests depend on the counts here: three nodes, two child indices, two meshes, two
// materials, one texture slot, two particles and two lights. Changing a line shifts the offsets
// they patch. The duplicate node name, the missing particle system and the light without a texture
// are deliberate cases.
const char* const kTwoMeshes = "node root -1 0 0 0\n"
                               "node arm 0 1 0 0\n"
                               "node arm 0 5 0 0\n"
                               "material red Textures/Red.tga\n"
                               "material blue\n"
                               "mesh 0\n"
                               "usemtl red\n"
                               "box 2 2 2\n"
                               "mesh 1\n"
                               "usemtl blue\n"
                               "sphere 0.5 8\n"
                               "usemtl red\n"
                               "plane 1 1\n"
                               "particle 1 ParticleSystems/Sparks.ps\n"
                               "particle 0 ParticleSystems/Missing.ps\n"
                               "light 1 0 1 0.5 0 4 Textures/Glow.tga\n"
                               "light 0 1 1 1 1 9\n";

// One emitter that builds, since a system without any would be refused.
const char* const kSparks = "*PARTICLE_SYSTEM { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD } } }";

// Compares with a small tolerance because the corners come out of float transforms.
void ExpectBox(const CBoundingBox& box, CVector3 low, CVector3 high)
{
    EXPECT_NEAR(box.min.x, low.x, 1e-4f);
    EXPECT_NEAR(box.min.y, low.y, 1e-4f);
    EXPECT_NEAR(box.min.z, low.z, 1e-4f);
    EXPECT_NEAR(box.max.x, high.x, 1e-4f);
    EXPECT_NEAR(box.max.y, high.y, 1e-4f);
    EXPECT_NEAR(box.max.z, high.z, 1e-4f);
}

} // namespace

class ModelLoad : public ModelFixture {
protected:
    // Each call writes a further pack and the earlier ones stay readable. The textures and the
    // particle system are therefore needed in only one call per test, and can be left out for
    // models that name none.
    void WriteModel(const std::string& path, const Bytes& file, bool withData = true)
    {
        std::vector<std::pair<std::string, std::string>> files{{path, FontTest::AsText(file)}};
        if (withData) {
            const std::string tga = TexturesTest::AsText(TexturesTest::MakeSolidTga(4, 4, 0xFFFF0000u));
            files.push_back({"Textures/Red.tga", tga});
            files.push_back({"Textures/Glow.tga", tga});
            files.push_back({"ParticleSystems/Sparks.ps", kSparks});
        }
        WritePack(files);
    }
};

TEST_F(ModelLoad, CompiledModelHasItsNodesMeshesMaterialsAndAttachments)
{
    const Bytes file = Compile(kTwoMeshes);
    ASSERT_FALSE(file.empty());
    WriteModel("Models/Test.mdl", file);
    const std::int32_t handle = models->Acquire("Models/Test.mdl");
    ASSERT_NE(handle, -1);
    CModel* model = Model(handle);

    ASSERT_EQ(model->GetNodeCount(), 3u);
    EXPECT_EQ(model->FindNodeIndex("arm"), 1); // the first of two nodes of that name
    EXPECT_EQ(model->FindNodeIndex("leg"), -1);
    EXPECT_EQ(model->GetChild(0, 0), 1);
    EXPECT_EQ(model->GetChild(0, 1), 2);
    // The root has two children, so index 2 is the first one past them and gives -1.
    EXPECT_EQ(model->GetChild(0, 2), -1);
    EXPECT_EQ(model->GetNode(1)->parent, 0);
    EXPECT_FLOAT_EQ(model->GetNode(1)->bind.position.x, 1.0f);

    ASSERT_EQ(model->GetMeshCount(), 2u);
    CMesh* box = model->GetMesh(0);
    EXPECT_EQ(box->GetNodeIndex(), 0);
    EXPECT_FALSE(box->IsSkinned());
    // A rigid mesh has no ranges at all, so callers must check IsSkinned or the pointer before
    // reading them.
    EXPECT_EQ(box->GetSkinRanges(), nullptr);
    ASSERT_EQ(box->GetSubMeshCount(), 1u);
    // Six faces of two triangles with three corners each: 6 * 2 * 3 = 36.
    EXPECT_EQ(box->GetSubMesh(0)->indexCount, 36u);
    EXPECT_EQ(box->GetVertexBuffer()->GetFormat(), 0x112u);
    EXPECT_EQ(box->GetPositionBuffer()->GetFormat(), 0x2u);
    // The position buffer runs parallel to the full one, vertex for vertex, so the same indices
    // can address either.
    EXPECT_EQ(box->GetPositionBuffer()->GetVertexCount(), box->GetVertexBuffer()->GetVertexCount());
    EXPECT_EQ(box->GetIndexBuffer()->GetIndexCount(), 36u);
    ExpectBox(box->GetBoundingBox(), {-1, -1, -1}, {1, 1, 1});
    CMesh* sphere = model->GetMesh(1);
    // Each usemtl with geometry after it starts a sub-mesh: blue for the sphere, then red for the
    // plane.
    ASSERT_EQ(sphere->GetSubMeshCount(), 2u);
    // Materials are numbered in the order they are declared, not used: red is 0 and blue is 1.
    EXPECT_EQ(sphere->GetSubMesh(0)->materialIndex, 1u);
    EXPECT_EQ(sphere->GetSubMesh(1)->materialIndex, 0u);
    // Sub-meshes lie end to end in one index buffer, so the second begins where the first stops.
    EXPECT_EQ(sphere->GetSubMesh(1)->firstIndex, sphere->GetSubMesh(0)->indexCount);
    // The sphere hangs from the arm, one unit along x: the model's box grows by it.
    ExpectBox(model->GetBoundingBox(), {-1, -1, -1}, {1.5f, 1, 1});

    CMultiMaterial* materials = model->GetMaterialSet();
    ASSERT_NE(materials, nullptr);
    ASSERT_EQ(materials->GetMaterialCount(), 2u);
    EXPECT_EQ(materials->FindMaterial("blue"), 1);
    // Material names are matched by case.
    EXPECT_EQ(materials->FindMaterial("Blue"), -1);
    EXPECT_EQ(materials->GetMaterial(0)->textureSlotCount, 1u);
    EXPECT_EQ(materials->GetMaterial(0)->color, 0xFFFFFFFFu);
    EXPECT_EQ(materials->GetMaterial(2), nullptr);
    // Only red names a texture, so the whole set has a single slot.
    ASSERT_EQ(materials->GetTextureSlotCount(), 1u);
    EXPECT_EQ(materials->GetTextureSlot(0)->texture, textures->Find("Textures/Red.tga"));
    EXPECT_NE(materials->GetTextureSlot(0)->texture, -1);

    ASSERT_EQ(model->GetParticleAttachmentCount(), 2u);
    EXPECT_EQ(model->GetParticleSystemHandle(0), particles->Find("ParticleSystems/Sparks.ps"));
    // Rules out that the comparison above passed because both sides were -1.
    EXPECT_NE(model->GetParticleSystemHandle(0), -1);
    EXPECT_EQ(model->GetParticleSystemHandle(1), -1); // a missing system does not fail the model
    ASSERT_EQ(model->GetLightCount(), 2u);
    EXPECT_EQ(model->GetLightTextureHandle(0), textures->Find("Textures/Glow.tga"));
    EXPECT_NE(model->GetLightTextureHandle(0), -1);
    EXPECT_EQ(model->GetLightTextureHandle(1), -1);
    EXPECT_EQ(model->GetLight(1)->type, 1);

    // The model held the only references to its textures and particle system, so releasing it must
    // unload them all.
    models->Release(handle);
    EXPECT_EQ(particles->Find("ParticleSystems/Sparks.ps"), -1);
    EXPECT_EQ(textures->Find("Textures/Glow.tga"), -1);
    EXPECT_EQ(textures->Find("Textures/Red.tga"), -1);
}

TEST_F(ModelLoad, MeshBoxesFollowTheirNodesBindTransform)
{
    // A 2 x 1 x 1 box on a node turned a quarter about the vertical axis, and one without a node.
    Bytes file = Compile("node turned -1 0 0 0\nmesh 0\nbox 2 1 1\nmesh\nbox 1 1 4\n");
    ASSERT_FALSE(file.empty());
    // Skips the 32-byte resource header, the model header, and in the first node 108 bytes and the
    // 12 of the position. The rotation is a quaternion in x, y, z, w order.
    const std::size_t rotation = 32 + kModelHeaderBytes + 108 + 12;
    // A quarter turn about y has y = sin 45 and w = cos 45, both the square root of 0.5; x and z
    // stay 0.
    PutFloat(file, rotation + 4, std::sqrt(0.5f));
    PutFloat(file, rotation + 12, std::sqrt(0.5f));
    WriteModel("Models/Turned.mdl", file, false);
    WriteModel("Models/Empty.mdl", Compile("node alone -1 0 0 0\n"), false);

    const std::int32_t turned = models->Acquire("Models/Turned.mdl");
    ASSERT_NE(turned, -1);
    // A mesh keeps its box in its own space; only the model's box applies the node transform.
    ExpectBox(Model(turned)->GetMesh(0)->GetBoundingBox(), {-1, -0.5f, -0.5f}, {1, 0.5f, 0.5f});
    // The turn swaps the long side: x shrinks from 1 to 0.5, and z would reach 1. The mesh without
    // a node is taken as it stands and extends z to 2.
    ExpectBox(Model(turned)->GetBoundingBox(), {-0.5f, -0.5f, -2}, {0.5f, 0.5f, 2});
    const std::int32_t empty = models->Acquire("Models/Empty.mdl");
    ASSERT_NE(empty, -1);
    EXPECT_EQ(Model(empty)->GetMeshCount(), 0u);
    // Without meshes the box is all zero, not an inverted box that was never grown.
    ExpectBox(Model(empty)->GetBoundingBox(), {0, 0, 0}, {0, 0, 0});
    models->Release(turned);
    models->Release(empty);
}

TEST_F(ModelLoad, SkinRangesAreReadForSkinnedMeshesOnly)
{
    Bytes file = Compile("box 1 1 1\n");
    ASSERT_FALSE(file.empty());
    const std::vector<SResourceSpan> spans = ListResources(file);
    // The model, its material set, and three resources for the one mesh, starting with its MESH
    // record.
    ASSERT_EQ(spans.size(), 5u);
    ASSERT_EQ(spans[2].tag, "MESH");
    WriteLittleEndian32(file.data() + spans[2].offset + 32 + 4, 1); // skinned
    Bytes ranges;
    // Four pairs of first vertex and count. They follow on from each other (0 + 10, 10 + 20, 30 +
    // 6) and the last one is empty at 36, right at the end of the vertices.
    for (std::uint32_t value : {0u, 10u, 10u, 20u, 30u, 6u, 36u, 0u}) {
        unsigned char bytes[4];
        WriteLittleEndian32(bytes, value);
        ranges.insert(ranges.end(), bytes, bytes + 4);
    }
    // The ranges belong directly after the 32-byte mesh record, ahead of the sub-meshes.
    InsertIntoResource(file, spans[2], 32, ranges);
    Bytes tooFar = file;
    // Past the resource header and the mesh record, byte 28 is the count of the fourth range.
    // Raising it from 0 to 1 makes the range end at 37, one beyond the vertices.
    WriteLittleEndian32(tooFar.data() + spans[2].offset + 32 + 32 + 28, 1); // 36 + 1 vertices
    WriteModel("Models/Skinned.mdl", file, false);
    WriteModel("Models/TooFar.mdl", tooFar, false);

    const std::int32_t handle = models->Acquire("Models/Skinned.mdl");
    ASSERT_NE(handle, -1);
    const CMesh* mesh = Model(handle)->GetMesh(0);
    ASSERT_TRUE(mesh->IsSkinned());
    ASSERT_NE(mesh->GetSkinRanges(), nullptr);
    EXPECT_EQ(mesh->GetSkinRanges()[1].firstVertex, 10u);
    EXPECT_EQ(mesh->GetSkinRanges()[3].firstVertex, 36u);
    // The sub-mesh is still found, so the reader stepped over all the inserted ranges.
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    models->Release(handle);
    EXPECT_EQ(models->Acquire("Models/TooFar.mdl"), -1);
}

TEST_F(ModelLoad, AFailedLoadReleasesEverythingItMade)
{
    const Bytes good = Compile(std::string(kTwoMeshes) + "mesh 2\nbox 1 1 1\n");
    ASSERT_FALSE(good.empty());
    const std::vector<SResourceSpan> spans = ListResources(good);
    // The model and the material set, then three resources for each of three meshes: 2 + 3 * 3 =
    // 11. The last one is the third mesh's index buffer.
    ASSERT_EQ(spans.size(), 11u);
    ASSERT_EQ(spans[10].tag, "IDXB");
    // The third mesh's index buffer is cut short.
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(spans[10].offset + 40));
    Bytes version = good;
    // Byte 8 lies in the header of the first resource, so this file is refused before its data
    // matters.
    version[8] = 1;
    Bytes meshSlot = good;
    // A non-zero mesh slot in the file is only room, never a pointer.
    WriteLittleEndian32(meshSlot.data() + 32 + kModelHeaderBytes + 3 * kModelNodeBytes + 2 * 4, 0xDEADBEEF);
    WriteModel("Models/Cut.mdl", cut);
    WriteModel("Models/Version.mdl", version, false);
    WriteModel("Models/Slot.mdl", meshSlot, false);

    // The cache may already hold buffers of other managers, so only a return to this count is
    // meaningful.
    const std::size_t buffersBefore = cache->GetBufferCount();
    EXPECT_EQ(models->Acquire("Models/Cut.mdl"), -1);
    EXPECT_EQ(cache->GetBufferCount(), buffersBefore);
    EXPECT_EQ(particles->Find("ParticleSystems/Sparks.ps"), -1);
    EXPECT_EQ(textures->Find("Textures/Glow.tga"), -1);
    EXPECT_EQ(textures->Find("Textures/Red.tga"), -1);
    EXPECT_EQ(models->Acquire("Models/Version.mdl"), -1);
    const std::int32_t slot = models->Acquire("Models/Slot.mdl");
    EXPECT_NE(slot, -1);
    models->Release(slot);
    EXPECT_EQ(cache->GetBufferCount(), buffersBefore);
}

TEST_F(ModelLoad, EveryIndexIsCheckedAgainstItsTable)
{
    const Bytes good = Compile(kTwoMeshes);
    ASSERT_FALSE(good.empty());
    const std::vector<SResourceSpan> spans = ListResources(good);
    ASSERT_EQ(spans.size(), 8u);
    // Offsets in the file of the model's tables (three nodes, two child indices, two meshes).
    const std::size_t nodes = 32 + kModelHeaderBytes;
    const std::size_t children = nodes + 3 * kModelNodeBytes;
    // Two child indices and then two mesh slots, 4 bytes each, lie between the nodes and the
    // particles.
    const std::size_t particle = children + 2 * 4 + 2 * 4;
    const std::size_t light = particle + 2 * kModelParticleBytes;
    const std::size_t mesh = spans[2].offset + 32;
    // The material set: name, count, two 144-byte records, slot count, one 92-byte slot.
    const std::size_t material = spans[1].offset + 32 + 64 + 4;
    // The 4 bytes skipped after the records are the slot count.
    const std::size_t slot = material + 2 * kMaterialRecordBytes + 4;
    struct SCase {
        const char* what;
        // An offset from the start of the file, where value replaces one 32-bit word.
        std::size_t at;
        std::uint32_t value;
    };
    // In a node, 148 holds the parent, 152 the first child and 156 the child count. Many values
    // are the smallest that must fail: with three nodes an index of 3 is already out, and the
    // root's range 0 + 3 exceeds two child indices. A parent must also come before its child, so
    // node 1 may name neither itself nor node 2. Large values such as 0xFFFFFFFF catch checks that
    // treat a negative index as small.
    const SCase cases[] = {
        {"parent past the nodes", nodes + kModelNodeBytes + 148, 7},
        {"parent after its child", nodes + kModelNodeBytes + 148, 2},
        {"a node its own parent", nodes + kModelNodeBytes + 148, 1},
        {"child range past the child indices", nodes + 156, 3},
        {"first child far past the child indices", nodes + 2 * kModelNodeBytes + 152, 0xFFFFFFFFu},
        {"child index past the nodes", children, 3},
        {"particle on a node past the nodes", particle, 3},
        {"particle on a negative node", particle, 0xFFFFFFFFu},
        {"light on a node past the nodes", light, 3},
        {"light on a negative node", light, 0xFFFFFFFEu},
        {"light type past directional", light + 44, 3},
        {"negative light type", light + 44, 0xFFFFFFFFu},
        {"mesh node below -1", mesh, 0xFFFFFFFEu},
        {"mesh node past the nodes", mesh, 3},
        {"sub-mesh material past the set", mesh + 36, 2},
        {"slot range past the slots", material + 92, 1},
        {"slot count past the slots", material + kMaterialRecordBytes + 96, 2},
        {"slot range that wraps", material + 96, 0xFFFFFFFFu},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each file starts from the good bytes and carries one change, so a refusal points to that
        // one check.
        Bytes bad = good;
        WriteLittleEndian32(bad.data() + cases[i].at, cases[i].value);
        files.push_back({"Models/Bad" + std::to_string(i) + ".mdl", FontTest::AsText(bad)});
    }
    // A material or slot name of 64 characters has no room for its terminator.
    Bytes longMaterialName = good;
    // Fills all 64 bytes, which leaves no zero to end the string.
    std::memset(longMaterialName.data() + material, 'm', kMaterialNameBytes);
    Bytes longSlotName = good;
    std::memset(longSlotName.data() + slot, 's', kMaterialNameBytes);
    files.push_back({"Models/LongMaterial.mdl", FontTest::AsText(longMaterialName)});
    files.push_back({"Models/LongSlot.mdl", FontTest::AsText(longSlotName)});
    files.push_back({"Models/Good.mdl", FontTest::AsText(good)});
    WritePack(files);

    const std::size_t buffersBefore = cache->GetBufferCount();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(models->Acquire(("Models/Bad" + std::to_string(i) + ".mdl").c_str()), -1) << cases[i].what;
    EXPECT_EQ(models->Acquire("Models/LongMaterial.mdl"), -1);
    EXPECT_EQ(models->Acquire("Models/LongSlot.mdl"), -1);
    EXPECT_EQ(cache->GetBufferCount(), buffersBefore);
    // The unpatched file must load; otherwise every refusal above could have a common cause
    // unrelated to the patches.
    const std::int32_t handle = models->Acquire("Models/Good.mdl");
    ASSERT_NE(handle, -1);
    // Every child a node hands out is a node of the model.
    for (std::uint32_t node = 0; node < Model(handle)->GetNodeCount(); ++node)
        for (std::uint32_t i = 0; i < Model(handle)->GetNode(node)->childCount; ++i)
            EXPECT_LT(static_cast<std::uint32_t>(Model(handle)->GetChild(node, i)), Model(handle)->GetNodeCount());
    models->Release(handle);
}

TEST_F(ModelLoad, EveryTruncationOfAModelFileFailsCleanly)
{
    const Bytes good = Compile("node a -1 0 0 0\nmaterial m Textures/Red.tga\nmesh 0\nbox 1 1 1\nlight 0 0 1 1 1 2\n");
    ASSERT_FALSE(good.empty());
    std::vector<std::pair<std::string, std::string>> files;
    // The step of 37 is odd, so the cuts fall on every alignment within a 4-byte word. The first
    // file is empty, and no cut reaches the full size.
    for (std::size_t size = 0; size < good.size(); size += 37)
        files.push_back({"Models/Cut" + std::to_string(size) + ".mdl",
                         std::string(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))});
    files.push_back({"Models/Whole.mdl", FontTest::AsText(good)});
    WritePack(files);
    const std::size_t buffersBefore = cache->GetBufferCount();
    for (std::size_t size = 0; size < good.size(); size += 37)
        EXPECT_EQ(models->Acquire(("Models/Cut" + std::to_string(size) + ".mdl").c_str()), -1) << size;
    const std::int32_t whole = models->Acquire("Models/Whole.mdl");
    EXPECT_NE(whole, -1);
    models->Release(whole);
    // Covers the failed loads and the released whole model together.
    EXPECT_EQ(cache->GetBufferCount(), buffersBefore);
}

TEST_F(ModelLoad, LightTexturesLoadOnlyWithTheirFlag)
{
    Bytes file = Compile("node a -1 0 0 0\nlight 0 0 1 1 1 2 Textures/Glow.tga\n");
    ASSERT_FALSE(file.empty());
    // The light is the last record of the model data.
    const SResourceSpan model = ListResources(file)[0];
    // Counts back from the end of the resource's data, which avoids adding up the tables before
    // the light.
    const std::size_t light = model.offset + 32 + model.dataSize - kModelLightBytes;
    // Overwrites the light's flags with bit 0 alone, while the texture path stays in the record.
    WriteLittleEndian32(file.data() + light + 156, 0x1);
    WriteModel("Models/NoFlag.mdl", file);
    const std::int32_t handle = models->Acquire("Models/NoFlag.mdl");
    ASSERT_NE(handle, -1);
    // The pack does contain the texture, so -1 here comes from the cleared flag and not from a
    // missing file.
    EXPECT_EQ(Model(handle)->GetLightTextureHandle(0), -1);
    EXPECT_EQ(textures->Find("Textures/Glow.tga"), -1);
    models->Release(handle);
}

TEST_F(ModelLoad, ToolsRefuseBadInputCleanly)
{
    // Compile returns no bytes when the tool refuses its input. The cases include faces without
    // enough vertices, nodes, materials or shapes that do not exist, a size that is not a number,
    // attachments without a valid node and light types out of range.
    for (const char* description : {"f 1 2 3\n", "v 0 0 0\nv 1 0 0\nf 1 2\n", "mesh 3\nbox 1 1 1\n", "usemtl none\n",
                                    "node a 0 0 0 0\n", "sphere 1 5\n", "teapot 1\n", "mesh\n", "box 1 nan 1\n",
                                    "node a -1 0 0 0\nparticle 1 Sparks.ps\n", "particle -1 Sparks.ps\n",
                                    "light 0 0 1 1 1 2\n", "node a -1 0 0 0\nlight 0 3 1 1 1 2\n",
                                    "node a -1 0 0 0\nlight 0 -1 1 1 1 2\n"})
        EXPECT_TRUE(Compile(description).empty()) << description;
    const std::string out = "'" + scratch.Path("out.fnt") + "'";
    EXPECT_NE(FontTest::RunTool("fontc", "'" + scratch.Path("none.ttf") + "' " + out), 0);
    EXPECT_NE(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' " + out + " --range 0x41-0x5A"), 0);
    EXPECT_NE(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' " + out + " --page 100"), 0);
    // A refused run must not leave an output file that a later step could take for a finished
    // font.
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("out.fnt")));
    // Many glyphs at a large size take several pages.
    EXPECT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' " + out + " --size 48 --page 128"), 0);
    // The font manager is started again so that it reads the pack just written.
    StartFonts({{"Fonts/Big.fnt", FontTest::AsText(scratch.Read("out.fnt"))}});
    ASSERT_TRUE(fontsReady);
    const std::int32_t big = fonts->Acquire("Fonts/Big.fnt");
    ASSERT_NE(big, -1);
    const Engine::CFont* font = fonts->GetResource(big);
    EXPECT_GT(font->GetPageCount(), 3u);
    // Each page must have its own loaded texture; a missing one would leave some glyphs without an
    // image.
    for (std::uint32_t page = 0; page < font->GetPageCount(); ++page)
        EXPECT_NE(font->GetTexture(page), -1) << page;
    EXPECT_NE(font->GetCharTexture('A'), -1);
    fonts->Release(big);
}
