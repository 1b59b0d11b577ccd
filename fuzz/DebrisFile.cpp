// Bytes of any shape as a debris file, served from an in-memory pack beside
// two small shard models: the debris manager acquires it, spawns two
// instances into a client physics world with a floor, steps, updates,
// interpolates and renders them past their lifetime, and lets go. Whatever
// the file holds, every body, model instance and handle goes back.

#include "RecordingRasterizer.h"

#include "core/StringUtils.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "core/files/PackArchive.h"
#include "engine/resources/Model.h"
#include "game/world/DebrisInstance.h"
#include "game/world/DebrisManager.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"
#include "platform/gfx/RecordingDevice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr const char* kDebrisPath = "Debris/Fuzz.def";
constexpr const char* kModelPaths[2] = {"Models/Debris/ShardA.mdl", "Models/Debris/ShardB.mdl"};

// A missing file leaves the stream failed and yields no bytes, so an absent seed and an empty one
// end the same way.
Bytes ReadMade(const char* name)
{
    std::ifstream in(FuzzSupport::FindContentRoot() + "/fuzz-seeds/made/" + name, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        std::abort(); // the seeds build makes them
    return bytes;
}

// A pack of stored entries.
Bytes PackOf(const std::vector<std::pair<const char*, const Bytes*>>& files)
{
    // The header's space is taken first, so each entry's offset already counts from the start of
    // the pack; its fields are filled in once the number of entries is known.
    Bytes bytes(kPackHeaderBytes, 0);
    std::vector<SPackEntry> entries;
    for (const auto& [path, content] : files) {
        SPackEntry entry{};
        // Stored in the lookup's form, as the pack builder writes them.
        std::strncpy(entry.path, NormalisePath(path).c_str(), kPackPathBytes - 1);
        entry.size = entry.storedSize = static_cast<std::uint32_t>(content->size());
        entry.offset = static_cast<std::uint32_t>(bytes.size());
        entry.compression = kPackStored;
        bytes.insert(bytes.end(), content->begin(), content->end());
        // Pads to the next multiple of 32, so a pack of 100 bytes grows to 128 and one of 128
        // stays as it is. The sizes were recorded from the content, so the padding is not part of
        // any entry.
        bytes.resize((bytes.size() + 31) & ~std::size_t{31}, 0);
        entries.push_back(entry);
    }
    std::memcpy(bytes.data(), kPackMagicBytes, 4);
    WriteBigEndian32(bytes.data() + 4, kPackFormatVersion);
    // The same data version is passed to Open when the pack is mounted, so the two must change
    // together.
    WriteBigEndian32(bytes.data() + 8, CFileSystem::kDataVersion);
    WriteBigEndian32(bytes.data() + 12, static_cast<std::uint32_t>(entries.size()));
    // The table follows the contents and is written field by field in big-endian order, so it does
    // not depend on how the host lays out SPackEntry.
    for (const SPackEntry& entry : entries) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kPackEntryBytes, 0);
        std::memcpy(bytes.data() + at, entry.path, kPackPathBytes);
        WriteBigEndian32(bytes.data() + at + 256, entry.size);
        WriteBigEndian32(bytes.data() + at + 260, entry.storedSize);
        WriteBigEndian32(bytes.data() + at + 264, entry.offset);
        WriteBigEndian32(bytes.data() + at + 268, entry.compression);
    }
    bytes.resize(bytes.size() + kPackTrailerBytes, 0);
    WriteBigEndian32(bytes.data() + bytes.size() - kPackTrailerBytes, PackTableCrc(entries, kCrc32Start));
    return bytes;
}

// Built once and shared by all inputs, so the floor is already among the bodies counted before
// each run.
struct SWorld {
    CPhysicWorld world{false};
    CPhysicShape* floorShape = nullptr;

    SWorld()
    {
        if (!world.CreateWorld())
            std::abort();
        floorShape = world.CreateBoxShape({40.0f, 1.0f, 40.0f});
        if (!world.CreateBody(false, COLLISION_GROUP_STATIC_GROUND, 0, 0, floorShape, {0.0f, -0.5f, 0.0f},
                              CQuaternion::IDENTITY, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Engine::CRasterizer* rasterizer = FuzzSupport::StartRecordingRasterizer();
    static const Bytes shardA = ReadMade("DebrisShardA.mdl");
    static const Bytes shardB = ReadMade("DebrisShardB.mdl");
    static SWorld* physics = new SWorld();
    // The file has no name on disk, so the archive, which opens by path, reaches it through
    // /proc/self/fd. The descriptor must stay open for as long as inputs run.
    static int descriptor = memfd_create("fuzz-debris", 0);
    static const std::string packPath = "/proc/self/fd/" + std::to_string(descriptor);
    if (descriptor < 0)
        std::abort();
    if (size > (1u << 16))
        return 0;
    DefinitionBlock::SetSyntaxFaultReports(false);

    const Bytes file(data, data + size);
    const Bytes pack = PackOf({{kModelPaths[0], &shardA}, {kModelPaths[1], &shardB}, {kDebrisPath, &file}});
    // Truncating first matters when a pack is shorter than the one before it: 5000 bytes written
    // over 9000 would leave 4000 stale bytes after the trailer.
    if (ftruncate(descriptor, 0) != 0 ||
        pwrite(descriptor, pack.data(), pack.size(), 0) != static_cast<ssize_t>(pack.size()))
        std::abort();
    CFileSystem* fileSystem = GetFileSystem();
    fileSystem->UnmountAll();
    auto* archive = new CPackArchive(fileSystem);
    if (!archive->Open(packPath.c_str(), CFileSystem::kDataVersion))
        std::abort();
    fileSystem->AddArchive(archive);

    Engine::CModelManager* models = rasterizer->GetModelManager();
    CPhysicWorld& world = physics->world;
    const std::size_t bodiesBefore = world.GetBodies().size();
    const std::size_t modelsBefore = models->GetInstances().size();
    {
        // The inner scope destroys the manager before the bodies and model instances are counted
        // again.
        CDebrisManager manager(&world);
        if (!manager.Init())
            std::abort();
        const std::int32_t handle = manager.Acquire(kDebrisPath);
        CTransform spawn;
        spawn.position = {0.0f, 2.0f, 0.0f};
        const bool first = manager.SpawnDebris(handle, spawn, {0.0f, 1.0f, 0.3f}, 4.0f, 0.5f, false);
        spawn.rotation.FromEuler(0.7f, 0.2f, 0.0f);
        // Spawning by name must agree with spawning by handle: a handle of -1 requires both to
        // fail, any other requires both to succeed.
        const bool second = manager.SpawnDebrisByName(kDebrisPath, spawn, {0.5f, 1.0f, 0.0f}, 8.0f, 1.0f, true);
        // A file that loads gives whole instances, however few fragments survived.
        if ((handle != -1) != first || first != second)
            std::abort();
        // The handle goes back before the loop, so from here on only the spawned instances can
        // still need the definition.
        manager.Release(handle);
        // Forty steps of 1/30 s cover about 1.33 s. The check after the loop expects no debris to
        // be left, so fewer steps or longer-lived debris could trip it.
        for (int step = 0; step < 40; ++step) {
            // The freeze spans exactly one world step and is undone before the manager updates.
            if (step == 10)
                manager.FreezeAll();
            world.Step(1.0f / 30.0f, true, false, CPhysicWorld::kEveryEntity);
            if (step == 10)
                manager.RestoreAll();
            manager.Update(1.0f / 30.0f);
            manager.Interpolate(1.0f / 60.0f, 0.5f);
            manager.Render();
        }
        // Checked while the manager is alive, so expiry itself must have emptied the lists and
        // dropped the definition, not the destructor.
        if (!manager.GetTimedDebris().empty() || !manager.GetInstances().empty() || manager.Find(kDebrisPath) != -1)
            std::abort();
    }
    if (world.GetBodies().size() != bodiesBefore || models->GetInstances().size() != modelsBefore)
        std::abort();
    // A shard model still found here would be carried over into the next input.
    for (const char* path : kModelPaths)
        if (models->Find(path) != -1)
            std::abort();
    // The archive must be gone before the next input truncates and rewrites the memory file
    // beneath it.
    fileSystem->UnmountAll();
    // The device outlives the input, so its recorded calls would otherwise pile up from run to
    // run.
    static_cast<Platform::Gfx::CRecordingDevice*>(rasterizer->GetDevice())->ClearCalls();
    return 0;
}
