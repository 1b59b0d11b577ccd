/*
 * Checks how vertex format masks turn into sizes, element lists and device declarations. The low
 * bits of a mask choose vertex elements; the free functions measure a mask, and CVertexDeclaration
 * lays its elements out over one or more streams. Expected elements are written as element code,
 * stream, byte offset and usage index. The declaration tests use the fixture's cache, which also
 * hands out shared declarations by mask.
 */
#include "StateFixture.h"

#include "engine/device/VertexFormat.h"

namespace {

using namespace StateTest;
using Engine::SVertexDeclElement;

TEST(VertexFormatTest, SizesCountsAndBits)
{
    struct SCase {
        std::uint32_t mask, size, count;
    };
    // Sizes add up per bit: 0x302 is a 12-byte position and two 8-byte texture coordinates, 28 in
    // all. Bit 28 in 0x10000002 widens the position from 12 to 16 bytes without counting as an
    // element, and bits 0 and 17 to 27 add neither size nor count.
    const SCase cases[] = {
        {0x2, 12, 1},       {0x12, 24, 2},        {0x82, 16, 2},         {0x182, 24, 3},
        {0x302, 28, 3},     {0x1F000, 68, 5},     {0x10000002, 16, 1},   {0xF0000072, 64, 4},
        {0x1, 0, 0},        {0x0FFE0001, 0, 0},   {0x1FFFE, 172, 16},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Engine::GetVertexSize(c.mask), c.size) << std::hex << c.mask;
        EXPECT_EQ(Engine::GetVertexElementCount(c.mask), c.count) << std::hex << c.mask;
    }
    EXPECT_EQ(Engine::GetNthFormatBit(0x302, 0), 0x2u);
    EXPECT_EQ(Engine::GetNthFormatBit(0x302, 2), 0x200u);
    EXPECT_EQ(Engine::GetNthFormatBit(0x302, 3), 0u);
    EXPECT_EQ(Engine::GetVertexElementUsageIndex(0x10000), 1u);
    EXPECT_EQ(Engine::GetVertexElementUsageIndex(0x4000), 6u);
    // A code outside the element list, such as 42, falls back to a Float3 position.
    EXPECT_EQ(Engine::GetDeclType(42), Gfx::EDeclType::Float3);
    EXPECT_EQ(Engine::GetDeclUsage(42), Gfx::EDeclUsage::Position);
}

class VertexDeclarationTest : public CStateFixture {};

std::vector<SVertexDeclElement> Elements(std::initializer_list<SVertexDeclElement> list) { return list; }

TEST_F(VertexDeclarationTest, PlainLayouts)
{
    Engine::CVertexDeclaration declaration(&cache);
    ASSERT_TRUE(declaration.Build(0x302, 0, false));
    EXPECT_EQ(declaration.GetElements(), Elements({{0, 0, 0, 0}, {7, 0, 12, 0}, {7, 0, 20, 1}}));
    EXPECT_EQ(declaration.GetStride(), 28u);
    ASSERT_TRUE(declaration.Build(0x182, 0, false));
    EXPECT_EQ(declaration.GetElements(), Elements({{0, 0, 0, 0}, {6, 0, 12, 0}, {7, 0, 16, 0}}));
    EXPECT_TRUE(declaration.Build(0x1FFFE, 0, false));
    // Sixteen elements fit alone, but not with a duplicated stream added. The failure also drops
    // the earlier valid layout.
    EXPECT_FALSE(declaration.Build(0x1FFFE, 0x2, true));
    EXPECT_FALSE(declaration.IsValid());
}

TEST_F(VertexDeclarationTest, SkinStreamsWithDuplication)
{
    Engine::CVertexDeclaration declaration(&cache);
    // Position and normal come from the skin stream, so stream 0 lists just the texture
    // coordinate, yet its offset still counts them: 12 + 12 = 24. Duplication repeats the four
    // skin elements in stream 2 with usage index 1, giving 1 + 4 + 4 = 9 elements.
    ASSERT_TRUE(declaration.Build(0x112, Engine::kFormatSkin, true));
    EXPECT_EQ(declaration.GetElements(), Elements({
                                             {7, 0, 24, 0}, // texture coordinate 0 after position and normal
                                             {0, 1, 0, 0},
                                             {3, 1, 16, 0},
                                             {4, 1, 32, 0},
                                             {5, 1, 48, 0},
                                             {0, 2, 0, 1},
                                             {3, 2, 16, 1},
                                             {4, 2, 32, 1},
                                             {5, 2, 48, 1},
                                         }));
    // The device receives the same list.
    EXPECT_EQ(Calls("CreateVertexDeclaration").back().args.back(), 9u);
}

TEST_F(VertexDeclarationTest, InstancedLayout)
{
    Engine::CVertexDeclaration declaration(&cache);
    ASSERT_TRUE(declaration.BuildInstanced(0x2, Engine::kFormatInstance));
    EXPECT_EQ(declaration.GetElements(),
              Elements({{0, 0, 0, 0}, {8, 1, 0, 4}, {8, 1, 16, 5}, {8, 1, 32, 6}, {8, 1, 48, 7}, {6, 1, 64, 1}}));
    EXPECT_FALSE(declaration.BuildInstanced(0x1002, Engine::kFormatInstance));
}

TEST_F(VertexDeclarationTest, MeshDeclarations)
{
    constexpr std::uint32_t kSkinned = 0x17E; // position, weights, indices, normal, tangent, binormal, uv0
    Engine::SMeshDeclarations skinned;
    ASSERT_TRUE(Engine::GetMeshDeclarations(cache, kSkinned, true, skinned));
    // Equal arguments give back the same cached object, so comparing pointers is enough.
    EXPECT_EQ(skinned.declarations[0], cache.GetVertexDeclaration(kSkinned, Engine::kFormatSkin, true));
    EXPECT_EQ(skinned.declarations[4], cache.GetVertexDeclaration(Engine::kFormatSkin, 0, false));
    EXPECT_EQ(skinned.declarations[6], cache.GetInstancedVertexDeclaration(Engine::kFormatSkin, Engine::kFormatInstance));

    Engine::SMeshDeclarations plain;
    ASSERT_TRUE(Engine::GetMeshDeclarations(cache, 0x112, false, plain));
    EXPECT_EQ(plain.declarations[0], plain.declarations[1]);
    EXPECT_EQ(plain.declarations[4], plain.declarations[2]);
    // A skinned mesh without blend weights cannot be set up.
    EXPECT_FALSE(Engine::GetMeshDeclarations(cache, 0x17A, true, plain));
}

} // namespace
