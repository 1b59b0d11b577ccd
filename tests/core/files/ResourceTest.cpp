/*
 * These tests cover resources from the file header up to the instances that refer to them.
 * MakeResourceFile builds a header and data in memory, and CTestResource loads them through a file
 * or a mounted archive, with a parse that can be made to fail. The memory stream, the reference
 * counts and the handles held by instances are tested on their own, without files.
 */
#include "core/StringUtils.h"
#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "core/files/Resource.h"
#include "platform/MessageBox.h"
#include "tests/core/files/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace FilesTest;

namespace {

// Header fields are little-endian: magic at 0, tag at 4, version at 8, data size at 12 and the
// header word at 16, with zeros after that. The data size is a separate argument from the data so
// that a test can make the two disagree.
Bytes MakeResourceFile(const char* tag, std::uint32_t version, std::uint32_t dataSize, const Bytes& data,
                       std::uint32_t headerWord = 0x12345678)
{
    Bytes file(kResourceHeaderBytes, 0);
    std::memcpy(file.data(), "RSRC", 4);
    std::memcpy(file.data() + 4, tag, 4);
    WriteLittleEndian32(file.data() + 8, version);
    WriteLittleEndian32(file.data() + 12, dataSize);
    WriteLittleEndian32(file.data() + 16, headerWord);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// A resource of any kind whose parse checks a leading word.
class CTestResource : public IManagedResource {
public:
    explicit CTestResource(std::int32_t kind, bool* destroyed = nullptr) : kind(kind), destroyed(destroyed) {}
    ~CTestResource() override
    {
        if (destroyed)
            *destroyed = true;
    }
    std::int32_t GetKind() const override { return kind; }
    bool Parse() override
    {
        ++parses;
        std::uint32_t word = 0;
        return GetStream() && GetStream()->Read(&word, 4, nullptr) && word != 0xDEADBEEF;
    }

    int parses = 0;

private:
    std::int32_t kind;
    bool* destroyed;
};

class ResourceTest : public ::testing::Test {
protected:
    // The file is closed on return, so whatever a test reads from the resource afterwards must be
    // held by the resource itself.
    bool Load(CTestResource& resource, const Bytes& bytes)
    {
        scratch.Write("r.bin", bytes);
        CFile file(nullptr);
        EXPECT_TRUE(file.Open(scratch.Path("r.bin").c_str()));
        return resource.LoadFromFile(&file);
    }

    // The state expected both after a release and after a failed load: no data, no size and no
    // stream.
    static void ExpectEmpty(CTestResource& resource)
    {
        EXPECT_FALSE(resource.IsLoaded());
        EXPECT_EQ(resource.GetData(), nullptr);
        EXPECT_EQ(resource.GetDataSize(), 0u);
        EXPECT_EQ(resource.GetStream(), nullptr);
    }

    CScratch scratch;
};

TEST(ResourceKinds, TablesAndHeaderCheck)
{
    EXPECT_STREQ(GetResourceKindTag(kResourceModel), "MDEL");
    EXPECT_STREQ(GetResourceKindName(kResourceAnimGraph), "ANIM_GRAPH");
    EXPECT_EQ(GetResourceKindVersion(kResourceModel), 2u);
    EXPECT_EQ(GetResourceKindVersion(kResourceLevel), 2u);
    EXPECT_EQ(GetResourceMemoryTag(kResourceIndexBuffer), 21);
    EXPECT_EQ(GetResourceMemoryTag(kResourceSoundOgg), 9);
    EXPECT_EQ(GetResourceKindTag(26), nullptr);
    EXPECT_EQ(GetResourceKindTag(-1), nullptr);
    // Each kind must accept its own tag and version and refuse the header of its neighbour; the
    // modulo pairs the last kind with kind 0.
    for (std::int32_t kind = 0; kind < kResourceKindCount; ++kind) {
        ASSERT_NE(GetResourceKindTag(kind), nullptr);
        EXPECT_EQ(std::strlen(GetResourceKindTag(kind)), 4u);
        const Bytes header = MakeResourceFile(GetResourceKindTag(kind), GetResourceKindVersion(kind), 0, {});
        EXPECT_TRUE(IsResourceHeaderValid(header.data(), kind)) << kind;
        EXPECT_FALSE(IsResourceHeaderValid(header.data(), (kind + 1) % kResourceKindCount)) << kind;
    }
    // The tag is compared with its case, the version has to match the kind, and a kind outside the
    // table, such as 40, is refused.
    const struct {
        const char* magic;
        const char* tag;
        std::uint32_t version;
        std::int32_t kind;
        bool valid;
    } cases[] = {
        {"RSRC", "MDEL", 2, kResourceModel, true},  {"RSRC", "MDEL", 1, kResourceModel, false},
        {"RSRC", "MESH", 1, kResourceMesh, true},   {"RSRX", "MESH", 1, kResourceMesh, false},
        {"RSRC", "mesh", 1, kResourceMesh, false},  {"RSRC", "MESH", 1, 40, false},
    };
    for (const auto& entry : cases) {
        Bytes header = MakeResourceFile(entry.tag, entry.version, 0, {});
        std::memcpy(header.data(), entry.magic, 4);
        EXPECT_EQ(IsResourceHeaderValid(header.data(), entry.kind), entry.valid) << entry.tag << entry.version;
    }
    EXPECT_FALSE(IsResourceHeaderValid(nullptr, kResourceMesh));
}

TEST_F(ResourceTest, LoadKeepsDataAndHeaderWord)
{
    CTestResource mesh(kResourceMesh);
    const Bytes data = PatternBytes(40, 1);
    ASSERT_TRUE(Load(mesh, MakeResourceFile("MESH", 1, 40, data, 0xCAFEF00D)));
    EXPECT_TRUE(mesh.IsLoaded());
    EXPECT_EQ(mesh.GetHeaderWord(), 0xCAFEF00Du);
    ASSERT_EQ(mesh.GetDataSize(), 40u);
    EXPECT_EQ(Bytes(mesh.GetData(), mesh.GetData() + 40), data);
    ASSERT_NE(mesh.GetStream(), nullptr);
    // The parse took one 32-bit word, and the load does not rewind the stream after it.
    EXPECT_EQ(mesh.GetStream()->Tell(), 4u); // where the parse left it
    mesh.ReleaseData();
    ExpectEmpty(mesh);
}

// Each round loads a good file first and then a bad one into the same resource, so data left over
// from the first load would show.
TEST_F(ResourceTest, BadFilesLeaveTheResourceEmpty)
{
    const Bytes data = PatternBytes(64, 2);
    Bytes failsParse = data;
    // Overwrites the first word, which leaves the header valid and lets the load get as far as the
    // parse.
    WriteLittleEndian32(failsParse.data(), 0xDEADBEEF);
    const struct {
        const char* what;
        std::int32_t kind;
        Bytes file;
    } cases[] = {
        {"model of version 1", kResourceModel, MakeResourceFile("MDEL", 1, 64, data)},
        {"wrong tag", kResourceMesh, MakeResourceFile("MDEL", 1, 64, data)},
        {"data size beyond the file", kResourceMesh, MakeResourceFile("MESH", 1, 65, data)},
        {"huge data size", kResourceMesh, MakeResourceFile("MESH", 1, 0xFFFFFFF0, data)},
        {"data size 0", kResourceMesh, MakeResourceFile("MESH", 1, 0, data)},
        {"short header", kResourceMesh, Bytes(20, 'R')},
        {"parse fails", kResourceMesh, MakeResourceFile("MESH", 1, 64, failsParse)},
    };
    for (const auto& entry : cases) {
        CTestResource resource(entry.kind);
        // A previous load is dropped by the next one.
        ASSERT_TRUE(Load(resource, MakeResourceFile(GetResourceKindTag(entry.kind),
                                                     GetResourceKindVersion(entry.kind), 64, data)));
        EXPECT_FALSE(Load(resource, entry.file)) << entry.what;
        ExpectEmpty(resource);
    }
    CTestResource resource(kResourceMesh);
    EXPECT_FALSE(resource.LoadFromFile(nullptr));
    // Without a file there is nothing to parse, so the parse is not called.
    EXPECT_EQ(resource.parses, 0);
}

// Uses the global file system, since LoadFromPath takes no file system as an argument. The same
// kind of model lies once in an archive and once loose beside it, and the loose one must not be
// found.
TEST_F(ResourceTest, LoadFromPathUsesTheArchivesOnly)
{
    Platform::SetMessageBoxHeadless(true);
    scratch.Write("src/models/m.mdl", MakeResourceFile("MDEL", 2, 8, PatternBytes(8, 3)));
    std::filesystem::create_directories(scratch.Path("data/DataCommon"));
    BuildArchive(scratch.Path("data/DataCommon/m.pak"), scratch.Path("src"));
    scratch.Write("data/DataCommon/loose.mdl", MakeResourceFile("MDEL", 2, 8, PatternBytes(8, 3)));
    ASSERT_TRUE(CreateFileSystem(CFileSystem::kDataVersion));
    // The data root is set after creation, so a second Init is needed to mount the archive under
    // it.
    GetFileSystem()->SetDataRoot(scratch.Path("data"));
    ASSERT_TRUE(GetFileSystem()->Init(CFileSystem::kDataVersion));

    CTestResource model(kResourceModel);
    EXPECT_FALSE(model.LoadFromPath("loose.mdl"));
    // A failed load leaves the name empty.
    EXPECT_EQ(model.GetName(), "");
    EXPECT_TRUE(model.LoadFromPath("Models\\M.mdl"));
    EXPECT_EQ(model.GetName(), "Models\\M.mdl"); // as the caller wrote it
    EXPECT_TRUE(model.IsLoaded());
    // No fixture owns the global file system, so the test removes it itself.
    DestroyFileSystem();
}

TEST(StreamInMem, ReadSeekAlignAndEnd)
{
    unsigned char block[100];
    // Each byte equals its offset, so a value read also tells where it came from.
    for (int i = 0; i < 100; ++i)
        block[i] = static_cast<unsigned char>(i);
    CStreamInMem stream;
    EXPECT_FALSE(stream.Open(nullptr, 10));
    EXPECT_FALSE(stream.Open(block, 0));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(stream.AtEnd());
    ASSERT_TRUE(stream.Open(block, 100));
    EXPECT_EQ(stream.Size(), 100u);

    unsigned char out[8] = {};
    std::uint32_t count = 0;
    EXPECT_TRUE(stream.Read(out, 3, &count));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(out[2], 2);
    EXPECT_EQ(stream.CurrentPointer(), block + 3);

    // The rows run in order and each starts where the last one ended; the first starts at 3, after
    // the read above. An offset from the end counts backwards, so 4 gives 100 - 4 = 96. A refused
    // seek leaves the position as it was.
    const struct {
        int origin;
        std::int64_t offset;
        bool ok;
        std::uint32_t at; // position afterwards
    } seeks[] = {
        {IStreamIn::kSeekStart, 10, true, 10},  {IStreamIn::kSeekCurrent, 5, true, 15},
        {IStreamIn::kSeekCurrent, -16, false, 15}, {IStreamIn::kSeekEnd, 4, true, 96},
        {IStreamIn::kSeekEnd, 0, true, 100},    {IStreamIn::kSeekEnd, 101, false, 100},
        {IStreamIn::kSeekStart, 101, false, 100}, {IStreamIn::kSeekStart, -1, false, 100},
        {3, 0, false, 100},                     {IStreamIn::kSeekCurrent, INT64_MIN, false, 100},
        {IStreamIn::kSeekEnd, INT64_MIN, false, 100}, {IStreamIn::kSeekStart, 0, true, 0},
    };
    for (const auto& entry : seeks) {
        EXPECT_EQ(stream.Seek(entry.origin, entry.offset), entry.ok) << entry.origin << " " << entry.offset;
        EXPECT_EQ(stream.Tell(), entry.at) << entry.origin << " " << entry.offset;
    }
    ASSERT_TRUE(stream.Seek(IStreamIn::kSeekEnd, 0));
    EXPECT_TRUE(stream.AtEnd());

    // Reading across the end copies what is left and says so.
    ASSERT_TRUE(stream.Seek(IStreamIn::kSeekEnd, 2));
    // Two bytes are left, 98 and 99, so the read returns false although it delivered something;
    // the count tells how much.
    EXPECT_FALSE(stream.Read(out, 8, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out[1], 99);

    // Rounds the position, not the address, up to a multiple of 32: 33 becomes 64, while 64 stays.
    // From 97 the next multiple is 128, past the 100 bytes, so the call fails and the position
    // stays at 97.
    const struct {
        std::uint32_t from;
        bool ok;
        std::uint32_t at;
    } aligns[] = {{33, true, 64}, {64, true, 64}, {0, true, 0}, {97, false, 97}, {96, true, 96}};
    for (const auto& entry : aligns) {
        ASSERT_TRUE(stream.Seek(IStreamIn::kSeekStart, entry.from));
        EXPECT_EQ(stream.AlignTo32(), entry.ok) << entry.from;
        EXPECT_EQ(stream.Tell(), entry.at) << entry.from;
    }
    stream.Close();
    EXPECT_EQ(stream.CurrentPointer(), nullptr);
    EXPECT_EQ(stream.Size(), 0u);
}

// A new resource starts with one reference, owned by its creator. AddRef makes 2, the first shared
// reference 3 and its copy 4.
TEST(RefCounted, LastReleaseDeletesAndSharedRefsCount)
{
    bool destroyed = false;
    auto* resource = new CTestResource(kResourceMesh, &destroyed);
    EXPECT_EQ(resource->GetRefCount(), 1);
    EXPECT_EQ(resource->AddRef(), 2);
    {
        CSharedRef<CTestResource> first(resource); // adds one
        CSharedRef<CTestResource> second = first;
        EXPECT_EQ(resource->GetRefCount(), 4);
        // A move hands the reference over, so the count stays at 4 and the source is empty.
        CSharedRef<CTestResource> moved = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(resource->GetRefCount(), 4);
        // Both sides already hold the same resource, so the assignment must come out even.
        first = moved;
        EXPECT_EQ(resource->GetRefCount(), 4);
    }
    // The block gave back its two references, from 4 to 2, and this release leaves 1.
    EXPECT_EQ(resource->Release(), 1);
    EXPECT_FALSE(destroyed);
    {
        // Adopt takes over that last reference without adding one, so the end of this block
        // deletes the resource.
        auto adopted = CSharedRef<CTestResource>::Adopt(resource);
        EXPECT_EQ(adopted->GetRefCount(), 1);
    }
    EXPECT_TRUE(destroyed);
}

// Counts what instances do to the handles.
class CCountingManager : public IResourceManager {
public:
    std::int32_t Acquire(const char*, std::int32_t) override { return -1; }
    std::int32_t Acquire(const char* name) override { return Acquire(name, 0); }
    std::int32_t Find(const char*, std::int32_t) override { return -1; }
    std::int32_t Find(const char* name) override { return Find(name, 0); }
    // A handle not seen before starts at 0, so the map holds just the handles that were touched.
    std::int32_t AddRef(std::int32_t handle) override { return ++references[handle]; }
    std::int32_t Release(std::int32_t handle) override { return --references[handle]; }
    IManagedResource* Get(std::int32_t) override { return nullptr; }

    std::map<std::int32_t, int> references;
};

class CTestInstance : public IResourceInstance {
public:
    using IResourceInstance::IResourceInstance;
};

// Binding another handle must take one reference on the new and give back the one on the old. The
// manager is declared outside the block because the instance calls it from its destructor.
TEST(ResourceInstance, SetResourceHoldsOneReference)
{
    CCountingManager manager;
    {
        CTestInstance instance(&manager);
        EXPECT_FALSE(instance.IsBound());
        EXPECT_EQ(instance.GetResourceId(), -1);
        EXPECT_TRUE(instance.SetResource(3));
        EXPECT_EQ(manager.references[3], 1);
        EXPECT_TRUE(instance.SetResource(5));
        EXPECT_EQ(manager.references[3], 0);
        EXPECT_EQ(manager.references[5], 1);
        // -1 unbinds: the old reference is released and the result is false.
        EXPECT_FALSE(instance.SetResource(-1));
        EXPECT_EQ(manager.references[5], 0);
        EXPECT_FALSE(instance.IsBound());
        EXPECT_TRUE(instance.SetResource(7));
    }
    EXPECT_EQ(manager.references[7], 0); // the destructor releases
    // The manager must not be called with -1 at all, since any such call would have left an entry
    // in the map.
    EXPECT_EQ(manager.references.count(-1), 0u);
}

} // namespace
