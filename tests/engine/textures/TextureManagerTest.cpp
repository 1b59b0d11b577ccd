/*
 * Checks the texture manager through its public calls and then through the device below it, so a
 * handle, its sampler state and the bytes the device holds must all agree. Tests that load by name
 * first write their images, option files or compiled textures into a pack, then call Start, whose
 * first argument decides whether source images are preferred or final textures are forced. Small
 * solid images of differing sizes show which file answered a request. The later tests cover locks,
 * streams, damaged files, cube maps and what survives a device reset.
 */
#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "tests/engine/textures/TextureManagerTestFixture.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "engine/scene/effects/DecalManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Engine;
using namespace Platform::Gfx;
using TexturesTest::AsText;
using TexturesTest::Bytes;

using TexturesTest::TextureManagerTest;

// The expected texels are built again here with BuildNoiseTexels and compared byte for byte, so
// the noise must not depend on the run. The second half checks that Shutdown forgets the texture.
TEST_F(TextureManagerTest, InitMakesTheSameNoiseTextureEveryTime)
{
    ASSERT_TRUE(Start(false));
    const std::int32_t noise = textures->GetNoiseTexture();
    ASSERT_NE(noise, -1);
    EXPECT_EQ(textures->GetTextureSize(noise), std::make_pair(4u, 4u));
    EXPECT_EQ(Texture(noise)->GetFormat(), 6u);
    EXPECT_EQ(Texture(noise)->GetName(), "Noise Texture");
    // Starting at 9 makes the zero checks below fail if GetFilter leaves its outputs untouched.
    std::uint32_t minification = 9, magnification = 9;
    textures->GetFilter(noise, minification, magnification);
    EXPECT_EQ(minification, 0u);
    EXPECT_EQ(magnification, 0u);
    std::uint32_t expected[16];
    BuildNoiseTexels(expected);
    const Bytes level = ReadLevel(noise);
    // 4 by 4 texels of 4 bytes are 64 bytes; the assertion also keeps the memcmp inside the
    // buffer.
    ASSERT_EQ(level.size(), 64u);
    EXPECT_EQ(std::memcmp(level.data(), expected, 64), 0);

    // Owners release before a shutdown: the renderer holds its targets, the
    // light manager its shadow map, mask and falloff ramp, the environment
    // its sky, sun and grading tables, the decal manager its rain textures.
    rasterizer->GetRenderer()->Release();
    rasterizer->GetLightManager()->Release();
    rasterizer->GetEnvironmentManager()->Release();
    rasterizer->GetDecalManager()->Unload();
    textures->Shutdown();
    // After the shutdown the stored noise handle is back to -1, and the old handle value no longer
    // resolves to a texture.
    EXPECT_EQ(textures->GetNoiseTexture(), -1);
    EXPECT_EQ(textures->Get(noise), nullptr);
}

// The pack holds both a source image and a compiled file for one name. They differ in size, colour
// and address mode, so each check tells which of the two was read.
TEST_F(TextureManagerTest, SourceImagesWinUnlessFinalTexturesAreForced)
{
    const Bytes source = TexturesTest::MakeSolidTga(8, 4, 0xFF112233);
    WritePack({{"Textures/Wall.tga", AsText(source)},
               {"Textures/Wall.tex", Tex(TexturesTest::MakeSolidTga(2, 2, 0xFF445566), "--no-mipmaps --clamp")}});
    ASSERT_TRUE(Start(false));
    const std::int32_t fromSource = textures->Load("Textures/Wall.tex");
    ASSERT_NE(fromSource, -1);
    EXPECT_EQ(textures->GetTextureSize(fromSource), std::make_pair(8u, 4u));
    // Without an option file a flat source image gets mipmaps and no other flag.
    EXPECT_EQ(textures->GetTextureFlags(fromSource), kTextureMipmaps);
    EXPECT_EQ(Texture(fromSource)->GetMinFilter(), kFilterAnisotropicMipLinear);
    // The chain halves down to one texel: 8x4, 4x2, 2x1 and 1x1 make four levels.
    EXPECT_EQ(DeviceLevels(fromSource), 4u);
    // Texels lie in memory as blue, green, red, alpha, so 0xFF112233 begins with 0x33.
    EXPECT_EQ(ReadLevel(fromSource)[0], 0x33);

    // The source preference is given to Start, so the engine is stopped and started again; handles
    // from the first run are not used after this.
    Stop();
    ASSERT_TRUE(Start(true));
    const std::int32_t compiled = textures->Load("Textures/Wall.tex");
    ASSERT_NE(compiled, -1);
    EXPECT_EQ(textures->GetTextureSize(compiled), std::make_pair(2u, 2u));
    EXPECT_EQ(Texture(compiled)->GetAddressU(), kAddressClamp);
    // The compiler's --clamp covers W as well, unlike *CLAMP in an option file, which the next
    // test shows leaving W wrapped.
    EXPECT_EQ(Texture(compiled)->GetAddressW(), kAddressClamp);
    EXPECT_EQ(ReadLevel(compiled), (Bytes{0x66, 0x55, 0x44, 0xFF, 0x66, 0x55, 0x44, 0xFF, 0x66, 0x55, 0x44, 0xFF,
                                          0x66, 0x55, 0x44, 0xFF}));
}

// An option file shares the base name of its source image. Each of its lines changes one setting
// and leaves the others at their defaults.
TEST_F(TextureManagerTest, OptionFilesSetMipmapsAndClamping)
{
    WritePack({{"Textures/Flat.tga", AsText(TexturesTest::MakeSolidTga(8, 8, 0xFF000000))},
               {"Textures/Flat.def", "*NO_MIPMAPS 1\n*CLAMP_U 1\n"},
               {"Textures/Both.tga", AsText(TexturesTest::MakeSolidTga(8, 8, 0xFF000000))},
               {"Textures/Both.def", "*CLAMP 1\n"}});
    ASSERT_TRUE(Start(false));
    const std::int32_t flat = textures->Load("Textures/Flat.tex");
    ASSERT_NE(flat, -1);
    EXPECT_EQ(DeviceLevels(flat), 1u);
    // Clamping is not part of the texture flags, so with mipmaps off nothing remains set.
    EXPECT_EQ(textures->GetTextureFlags(flat), 0u);
    // A texture of a single level must not get the filter that blends between mip levels.
    EXPECT_EQ(Texture(flat)->GetMinFilter(), kFilterAnisotropic);
    EXPECT_EQ(Texture(flat)->GetAddressU(), kAddressClamp);
    EXPECT_EQ(Texture(flat)->GetAddressV(), kAddressWrap);
    const std::int32_t both = textures->Load("Textures/Both.tex");
    ASSERT_NE(both, -1);
    // *CLAMP alone keeps the full chain: 8, 4, 2 and 1 texels wide.
    EXPECT_EQ(DeviceLevels(both), 4u);
    EXPECT_EQ(Texture(both)->GetAddressU(), kAddressClamp);
    EXPECT_EQ(Texture(both)->GetAddressV(), kAddressClamp);
    EXPECT_EQ(Texture(both)->GetAddressW(), kAddressWrap);
}

// Names are matched without regard to case or the kind of slash. A repeated load adds a reference
// to the texture already there.
TEST_F(TextureManagerTest, OneNameIsOneTextureWhateverCategoryFollows)
{
    WritePack({{"Textures/A.tex", Tex(TexturesTest::MakeSolidTga(4, 4, 0xFF000000))}});
    ASSERT_TRUE(Start(true));
    const std::int32_t first = textures->Load("Textures/A.tex", 4);
    // The other spelling and category 2 must still give the first handle; the count rises to 2 and
    // the category stays the 4 of the first request.
    const std::int32_t second = textures->Load("textures\\a.tex", 2);
    ASSERT_NE(first, -1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Texture(first)->GetRefCount(), 2);
    EXPECT_EQ(Texture(first)->GetMemoryCategory(), 4u);

    // A failed load registers nothing; the next request tries again.
    EXPECT_EQ(textures->Load("Textures/Missing.tex"), -1);
    // Had the failed load left an entry behind, Find would return its handle here.
    EXPECT_EQ(textures->Find("Textures/Missing.tex"), -1);
}

// Accessors given a bad handle answer with defaults instead of failing, and calls that make sense
// only for flat textures leave cubes unchanged.
TEST_F(TextureManagerTest, StateAccessorsDefaultForBadHandlesAndRefuseCubes)
{
    ASSERT_TRUE(Start(false));
    EXPECT_EQ(textures->GetTextureSize(-1), std::make_pair(0u, 0u));
    EXPECT_EQ(textures->GetTextureFlags(-1), 0u);
    // Zero differs from the default of 1, so the checks show that GetFilter writes both outputs
    // even for a bad handle.
    std::uint32_t minification = 0, magnification = 0;
    textures->GetFilter(-1, minification, magnification);
    EXPECT_EQ(minification, 1u);
    EXPECT_EQ(magnification, 1u);
    std::uint32_t pitch = 0;
    // No texture was given this handle: a positive number out of use is refused just as -1 is.
    EXPECT_EQ(textures->LockTexture(12345, pitch), nullptr);

    const std::int32_t plain = textures->CreateTexture("Plain", 8, 8, 6, kTextureDynamic);
    ASSERT_NE(plain, -1);
    textures->SetFilter(plain, 2, 3);
    textures->GetFilter(plain, minification, magnification);
    EXPECT_EQ(minification, 2u);
    EXPECT_EQ(magnification, 3u);
    textures->SetAddressMode(plain, kAddressMirror, kAddressClamp);
    EXPECT_EQ(Texture(plain)->GetAddressU(), kAddressMirror);
    EXPECT_EQ(Texture(plain)->GetAddressV(), kAddressClamp);

    const std::int32_t cube = textures->CreateEmptyCubeTexture("Cube", 8, 8, 6, kTextureRenderTarget);
    ASSERT_NE(cube, -1);
    EXPECT_TRUE(Texture(cube)->IsCube());
    // The call is ignored for a cube, so U still reads as wrap below.
    textures->SetAddressMode(cube, kAddressClamp, kAddressClamp);
    EXPECT_EQ(Texture(cube)->GetAddressU(), kAddressWrap);
    EXPECT_EQ(textures->LockTexture(cube, pitch), nullptr);
    // Faces are numbered from 0 to 5, so this asks for the surface of the last one.
    EXPECT_NE(Texture(cube)->GetColorSurface(5), SurfaceId::None);
}

// LockTexture hands out memory to write into, and UnlockTexture carries it to the device. The
// recorded device calls show when the transfer happens.
TEST_F(TextureManagerTest, LockedBytesReachTheDeviceOnUnlock)
{
    ASSERT_TRUE(Start(false));
    const std::int32_t dynamic = textures->CreateTexture("Video", 4, 2, 6, kTextureDynamic);
    ASSERT_NE(dynamic, -1);
    std::uint32_t pitch = 0;
    auto* bits = static_cast<unsigned char*>(textures->LockTexture(dynamic, pitch));
    ASSERT_NE(bits, nullptr);
    // Four texels of 4 bytes make a row of 16 bytes, and two rows make the 32 bytes filled below.
    EXPECT_EQ(pitch, 16u);
    // Counted after the manager's lock, so the differences below hold only what its unlock asks of
    // the device.
    const auto locksBefore = Recording().Count("LockTexture");
    const auto uploadsBefore = Recording().Count("UnlockTexture");
    for (std::uint32_t i = 0; i < 32; ++i)
        bits[i] = static_cast<unsigned char>(i);
    textures->UnlockTexture(dynamic);
    // The unlock makes one device lock and one device unlock, which is a single upload of the
    // level.
    EXPECT_EQ(Recording().Count("LockTexture"), locksBefore + 1);
    EXPECT_EQ(Recording().Count("UnlockTexture"), uploadsBefore + 1);
    const Bytes level = ReadLevel(dynamic);
    ASSERT_EQ(level.size(), 32u);
    EXPECT_EQ(level[5], 5);
    EXPECT_EQ(level[31], 31);
    // A second lock keeps what was written.
    bits = static_cast<unsigned char*>(textures->LockTexture(dynamic, pitch));
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[31], 31);
    textures->UnlockTexture(dynamic);
}

// A caller may change one texel and unlock, so the locked memory has to begin as a copy of the
// current contents. This is checked for a texture made from memory, one loaded from a file, and a
// render target whose contents change behind the manager's back.
TEST_F(TextureManagerTest, ALockStartsFromWhatTheTextureHolds)
{
    const std::vector<std::uint32_t> rows = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004,
                                             0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008};
    WritePack({{"Textures/Rows.tga", AsText(TexturesTest::MakeTgaFromRows(4, 2, rows))},
               {"Textures/Rows.def", "*NO_MIPMAPS 1\n"}});
    ASSERT_TRUE(Start(false));
    // The same eight texels arrive by two routes, since each route has to leave contents that a
    // later lock can find.
    const std::int32_t fromData = textures->CreateTextureFromData("Rows", rows.data(), 4, 2, 6);
    const std::int32_t fromFile = textures->Load("Textures/Rows.tex");
    for (const std::int32_t handle : {fromData, fromFile}) {
        ASSERT_NE(handle, -1);
        // Read from the device rather than through the manager, so the comparison does not rest on
        // the code under test.
        const Bytes before = ReadLevel(handle);
        ASSERT_EQ(before.size(), 32u);
        std::uint32_t pitch = 0;
        auto* bits = static_cast<unsigned char*>(textures->LockTexture(handle, pitch));
        ASSERT_NE(bits, nullptr);
        ASSERT_EQ(pitch, 16u);
        EXPECT_EQ(Bytes(bits, bits + 32), before) << Texture(handle)->GetName();
        // One texel changed; the unlock must not wipe the others.
        bits[pitch + 4] = 0xAB;
        textures->UnlockTexture(handle);
        // With a pitch of 16, bits[pitch + 4] is byte 20: the blue byte of the second texel in the
        // second row.
        Bytes expected = before;
        expected[20] = 0xAB;
        EXPECT_EQ(ReadLevel(handle), expected) << Texture(handle)->GetName();
    }

    // A render target is drawn into between locks: each lock reads it again.
    const std::int32_t target = textures->CreateTexture("Target", 4, 2, 6, kTextureRenderTarget);
    ASSERT_NE(target, -1);
    std::uint32_t pitch = 0;
    // This first lock and unlock come before the device write below, so a copy kept from here
    // would be out of date by the next lock.
    ASSERT_NE(textures->LockTexture(target, pitch), nullptr);
    textures->UnlockTexture(target);
    SLockedRect drawn;
    // Writes straight to the device in place of a draw call. Byte 7 is the alpha of the second
    // texel.
    ASSERT_TRUE(device->LockTexture(Texture(target)->GetDeviceTexture(), ECubeFace::PositiveX, 0, 0, drawn));
    static_cast<unsigned char*>(drawn.bits)[7] = 0x5A;
    device->UnlockTexture(Texture(target)->GetDeviceTexture(), ECubeFace::PositiveX, 0);
    const auto* bits = static_cast<const unsigned char*>(textures->LockTexture(target, pitch));
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[7], 0x5A);
    textures->UnlockTexture(target);
}

// Several compiled textures can lie in one file with nothing between them. Each load must stop
// exactly at the end of its own data, or the next one starts in the wrong place.
TEST_F(TextureManagerTest, StreamsReadTexturesBackToBack)
{
    const Bytes a = TexturesTest::CompileTexture(scratch, TexturesTest::MakeSolidTga(4, 4, 0xFF0000FF));
    const Bytes b = TexturesTest::CompileTexture(scratch, TexturesTest::MakeSolidTga(2, 2, 0xFF00FF00), "--no-mipmaps");
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    WritePack({{"Fonts/Pages.fnt", AsText(both)}});
    ASSERT_TRUE(Start(false));
    IFile* file = GetFileSystem()->OpenPacked("Fonts/Pages.fnt");
    ASSERT_NE(file, nullptr);
    const std::int32_t page0 = textures->LoadFromStream("Fonts/Pages.fnt#0", file);
    // Reads on from where the first load left the file.
    const std::int32_t page1 = textures->LoadFromStream("Fonts/Pages.fnt#1", file);
    // An existing name does not read the file.
    const std::uint32_t position = file->Tell();
    // The name is already registered, so its handle comes back and the file position must not
    // move.
    EXPECT_EQ(textures->LoadFromStream("Fonts/Pages.fnt#0", file), page0);
    EXPECT_EQ(file->Tell(), position);
    CloseFile(file);
    ASSERT_NE(page0, -1);
    ASSERT_NE(page1, -1);
    EXPECT_EQ(textures->GetTextureSize(page0), std::make_pair(4u, 4u));
    EXPECT_EQ(textures->GetTextureSize(page1), std::make_pair(2u, 2u));
    // 0xFF00FF00 is stored as 00 FF 00 FF, so byte 1 is the green channel.
    EXPECT_EQ(ReadLevel(page1)[1], 0xFF);
    // Level 2 of a 4 by 4 texture is a single texel, 4 >> 2 = 1, here solid blue with full alpha.
    EXPECT_EQ(ReadLevel(page0, 0, 2), (Bytes{0xFF, 0, 0, 0xFF}));
}

// Each bad file is a valid one with a single thing changed, so a refusal can only come from that
// change.
TEST_F(TextureManagerTest, CompiledFilesWithWrongLevelSizesAreRefused)
{
    Bytes file = TexturesTest::CompileTexture(scratch, TexturesTest::MakeSolidTga(4, 4, 0xFF0000FF));
    // Makes sure the edits at bytes 4 and 64 fall inside the file.
    ASSERT_GT(file.size(), 80u);
    Bytes wrongSize = file;
    // The 32-bit value at byte 64 becomes 65536 while the rest of the file keeps its length and
    // content.
    WriteLittleEndian32(wrongSize.data() + 32 + 32, 64 * 1024);
    Bytes wrongKind = file;
    // Bytes 4 to 7 name the kind of content; a file that calls itself a font must not load as a
    // texture.
    std::memcpy(wrongKind.data() + 4, "FONT", 4);
    // One missing byte at the end is enough for a refusal.
    Bytes truncated(file.begin(), file.end() - 1);
    WritePack({{"T/Good.tex", AsText(file)},
               {"T/Size.tex", AsText(wrongSize)},
               {"T/Kind.tex", AsText(wrongKind)},
               {"T/Short.tex", AsText(truncated)}});
    ASSERT_TRUE(Start(true));
    // The unchanged file has to load, which shows that the three refusals are due to the edits.
    EXPECT_NE(textures->Load("T/Good.tex"), -1);
    EXPECT_EQ(textures->Load("T/Size.tex"), -1);
    EXPECT_EQ(textures->Load("T/Kind.tex"), -1);
    EXPECT_EQ(textures->Load("T/Short.tex"), -1);
}

// One cube name can be loaded plain, as ambient and as environment. The three are separate
// textures, each with its own handle, size and sampler state.
TEST_F(TextureManagerTest, CubeSourcesVariantsAndOptions)
{
    WriteCube("Env/Sky", 8);
    // Both cubes are loaded below, so writing this pack must leave the first one available.
    WriteCube("Env/Lake", 8, {{"Env/Lake.def", "*CLAMP_W 1\n"}});
    ASSERT_TRUE(Start(false));
    const std::int32_t plain = textures->LoadCubeMap("Env/Sky.tex");
    const std::int32_t ambient = textures->LoadCubeMapAmbient("Env/Sky.tex");
    const std::int32_t env = textures->LoadCubeMapEnv("Env/Sky.tex");
    ASSERT_NE(plain, -1);
    ASSERT_NE(ambient, -1);
    ASSERT_NE(env, -1);
    EXPECT_NE(plain, ambient);
    EXPECT_NE(plain, env);
    EXPECT_NE(ambient, env);

    EXPECT_TRUE(Texture(plain)->IsCube());
    EXPECT_EQ(textures->GetTextureFlags(plain), 0u); // no option file: no mipmaps
    EXPECT_EQ(DeviceLevels(plain), 1u);
    // WriteCube gives face n a grey of n, so the first byte of face 3 is 3. A mix-up in the face
    // order would show here.
    EXPECT_EQ(ReadLevel(plain, 3)[0], 3 * 0x01);

    // Ambient cubes have a fixed size: faces of 8 are enlarged to 16 here, and faces of 512 shrink
    // to 16 in the next test.
    EXPECT_EQ(textures->GetTextureSize(ambient), std::make_pair(16u, 16u));
    EXPECT_EQ(Texture(ambient)->GetAddressU(), kAddressClamp);
    EXPECT_EQ(Texture(ambient)->GetAddressW(), kAddressClamp);
    EXPECT_EQ(Texture(ambient)->GetMinFilter(), kFilterAnisotropic);

    const std::int32_t lake = textures->LoadCubeMap("Env/Lake.tex");
    ASSERT_NE(lake, -1);
    EXPECT_EQ(textures->GetTextureFlags(lake), kTextureMipmaps); // option file without GENERATE_MIPMAPS
    EXPECT_EQ(Texture(lake)->GetAddressW(), kAddressClamp);
    // *CLAMP_W touches only its own axis.
    EXPECT_EQ(Texture(lake)->GetAddressU(), kAddressWrap);
}

// Cube faces must be square and all of one size. Larger environment cubes are reduced on load, and
// ambient ones always come out at 16.
TEST_F(TextureManagerTest, CubeFacesMustMatchAndEnvCubesShrink)
{
    std::vector<std::pair<std::string, std::string>> files;
    // Face 4 is 4 by 4 while the other five are 8 by 8.
    for (std::uint32_t face = 0; face < kCubeFaceCount; ++face)
        files.emplace_back(std::string("Env/Odd") + kCubeFaceSuffixes[face] + ".tga",
                           AsText(TexturesTest::MakeSolidTga(face == 4 ? 4 : 8, face == 4 ? 4 : 8, 0xFF000000)));
    // This face is 8 by 4 and so not square.
    files.emplace_back("Env/Wide_POS_X.tga", AsText(TexturesTest::MakeSolidTga(8, 4, 0xFF000000)));
    WritePack(files);
    WriteCube("Env/Big", 512);
    ASSERT_TRUE(Start(false));
    EXPECT_EQ(textures->LoadCubeMap("Env/Odd.tex"), -1);
    EXPECT_EQ(textures->LoadCubeMap("Env/Wide.tex"), -1);
    const std::int32_t env = textures->LoadCubeMapEnv("Env/Big.tex");
    ASSERT_NE(env, -1);
    // Faces of 512 are cut to 256, whereas the faces of 8 in the test above are far below that
    // size.
    EXPECT_EQ(textures->GetTextureSize(env), std::make_pair(256u, 256u));
    const std::int32_t ambient = textures->LoadCubeMapAmbient("Env/Big.tex");
    EXPECT_EQ(textures->GetTextureSize(ambient), std::make_pair(16u, 16u));
}

// With final textures forced, the variants are looked up as files of their own with a suffix
// before the extension. The sizes 8 and 4 tell which file was used.
TEST_F(TextureManagerTest, CompiledCubesPickTheirVariantFile)
{
    std::vector<std::pair<std::string, std::string>> files;
    // Writes the six faces to the scratch directory, runs the texture compiler on their common
    // base name and returns the result as pack content. The quotes keep a path with spaces
    // together as one argument.
    auto compileCube = [&](const std::string& name, std::uint32_t size) {
        for (std::uint32_t face = 0; face < kCubeFaceCount; ++face)
            scratch.Write(name + kCubeFaceSuffixes[face] + ".tga", TexturesTest::MakeSolidTga(size, size, 0xFF000000));
        EXPECT_EQ(TexturesTest::RunTexc("--cube '" + scratch.Path(name) + "' '" + scratch.Path(name + ".tex") + "'"), 0);
        return AsText(scratch.Read(name + ".tex"));
    };
    files.emplace_back("Env/Sky.tex", compileCube("plain", 8));
    files.emplace_back("Env/Sky_AMBIENT.tex", compileCube("ambient", 4));
    WritePack(files);
    ASSERT_TRUE(Start(true));
    EXPECT_EQ(textures->GetTextureSize(textures->LoadCubeMap("Env/Sky.tex")), std::make_pair(8u, 8u));
    // The compiled ambient file keeps its own size of 4; the 16 used for source images does not
    // apply.
    EXPECT_EQ(textures->GetTextureSize(textures->LoadCubeMapAmbient("Env/Sky.tex")), std::make_pair(4u, 4u));
    // No _ENV file: the plain one serves.
    EXPECT_EQ(textures->GetTextureSize(textures->LoadCubeMapEnv("Env/Sky.tex")), std::make_pair(8u, 8u));
}

// Textures in pool 0 lose their device object with the device and are made again afterwards, while
// those in pool 1 keep theirs. A target created with the back buffer ratio flag is resized at that
// moment.
TEST_F(TextureManagerTest, DefaultPoolTargetsFollowTheBackBufferThroughAReset)
{
    ASSERT_TRUE(Start(false));
    // The flag makes the size relative: half the back buffer on each axis, so 1920 by 1080 later
    // gives 960 by 540.
    const std::int32_t half =
        textures->CreateTexture("Half", 640, 360, 6, kTextureRenderTarget | kTextureBackBufferRatio);
    const std::int32_t fixed = textures->CreateTexture("Fixed", 64, 64, 6, kTextureRenderTarget);
    const std::int32_t managed = textures->Load("Missing.tex");
    EXPECT_EQ(managed, -1);
    ASSERT_NE(half, -1);
    ASSERT_NE(fixed, -1);
    EXPECT_EQ(Texture(half)->GetPool(), 0u);
    EXPECT_EQ(Texture(textures->GetNoiseTexture())->GetPool(), 1u);
    // Kept to show at the end that the noise texture went through the mode change with the same
    // device object.
    const TextureId noiseBefore = Texture(textures->GetNoiseTexture())->GetDeviceTexture();

    textures->OnDeviceLost();
    EXPECT_EQ(Texture(half)->GetDeviceTexture(), TextureId::None);
    EXPECT_NE(Texture(textures->GetNoiseTexture())->GetDeviceTexture(), TextureId::None);
    textures->OnDeviceReset();
    // The back buffer has not changed yet, so the target returns at its old size.
    EXPECT_EQ(textures->GetTextureSize(half), std::make_pair(640u, 360u));
    // A new display mode resets the device: the target follows the new back buffer.
    ASSERT_TRUE(rasterizer->SetDisplayMode(SDisplayMode(1920, 1080, 11), false, false, false));
    EXPECT_EQ(rasterizer->GetBackBufferWidth(), 1920u);
    EXPECT_EQ(textures->GetTextureSize(half), std::make_pair(960u, 540u));
    // Without the ratio flag the size stays as created, whatever the display mode.
    EXPECT_EQ(textures->GetTextureSize(fixed), std::make_pair(64u, 64u));
    EXPECT_NE(Texture(half)->GetDeviceTexture(), TextureId::None);
    // The surface belongs to the old device texture, so it has to be fetched anew along with it.
    EXPECT_NE(Texture(half)->GetColorSurface(), SurfaceId::None);
    EXPECT_EQ(Texture(textures->GetNoiseTexture())->GetDeviceTexture(), noiseBefore);
}

// A depth texture can carry a colour surface beside its depth surface. Cubes are refused for this
// depth format and for faces that are not square.
TEST_F(TextureManagerTest, DepthTexturesWithAColourSurface)
{
    ASSERT_TRUE(Start(false));
    const std::int32_t shadow = textures->CreateTexture("Shadow", 256, 256, 8, kTextureRenderTarget | kTextureDepthColorSurface);
    ASSERT_NE(shadow, -1);
    EXPECT_NE(Texture(shadow)->GetDepthSurface(), SurfaceId::None);
    EXPECT_NE(Texture(shadow)->GetColorSurface(), SurfaceId::None);
    // The depth usage replaces the render target usage, although the render target flag was
    // passed.
    EXPECT_EQ(Texture(shadow)->GetDeviceUsage(), kUsageDepthStencil);
    EXPECT_EQ(textures->CreateEmptyCubeTexture("DepthCube", 8, 8, 8, kTextureRenderTarget), -1);
    EXPECT_EQ(textures->CreateEmptyCubeTexture("WideCube", 8, 4, 6, 0), -1);
    // This gives up the only reference, so the texture is destroyed and its handle stops
    // resolving.
    textures->Release(shadow);
    EXPECT_EQ(textures->Get(shadow), nullptr);
}
