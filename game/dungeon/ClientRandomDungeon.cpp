/*
 * Turns a generated layout into the level the client shows, collides with and uncovers.
 * OnGenerated picks a model for each dressed cell and takes the model references, Build then makes
 * the static bodies and scene instances from those picks, and Update opens the fog around the view
 * point. The stages meet in picks, loadedModels and explored, so Build depends on a finished
 * generation. OnLayoutCleared and the destructor take things down in dependency order: merged
 * shadows, instances, bodies, then model references.
 */
#include "game/dungeon/ClientRandomDungeon.h"

#include "core/DbgDraw.h"
#include "core/files/Resource.h"
#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Random.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/AggregatedShadowModel.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/nodes/Camera.h"
#include "game/dungeon/RandomDungeonModelSet.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientStateStandins.h"
#include "game/world/MetaManager.h"
#include "game/world/physics/CollisionGroup.h"

#include <algorithm>
#include <numbers>

namespace {

// Neighbour steps by facing: +z, +x, -z, -x.
constexpr std::int32_t kStepX[4] = {0, 1, 0, -1};
// Neighbouring indices are a quarter turn apart, so (d + 1) % 4 is the side next to d; the corner
// test relies on this order.
constexpr std::int32_t kStepY[4] = {1, 0, -1, 0};

bool InGrid(const SDungeonLayout& layout, std::int32_t x, std::int32_t y)
{
    return x >= 0 && y >= 0 && x < layout.width && y < layout.height;
}

bool HasFloor(const SDungeonLayout& layout, std::int32_t x, std::int32_t y)
{
    // A cell off the grid has no floor, so a wall on the edge never faces outwards.
    return InGrid(layout, x, y) && (layout.At(x, y).flags & (SDungeonCell::kWall | SDungeonCell::kNoFloor)) == 0;
}

bool IsWallOrOff(const SDungeonLayout& layout, std::int32_t x, std::int32_t y)
{
    // Off the grid counts as wall: a wall at cell (0, 0) whose +x and +z neighbours are walls
    // reaches four and gets the big ceiling.
    return !InGrid(layout, x, y) || (layout.At(x, y).flags & SDungeonCell::kWall) != 0;
}

void AddPick(const CRandomDungeonModelSet& set, CRandom& random, std::int32_t kind, std::int32_t x, std::int32_t y,
             std::int32_t facing, std::vector<SDungeonModelPick>& out)
{
    // A negative answer means the set has no model of this kind; the cell then simply gets no
    // pick.
    const std::int32_t model = set.PickModel(kind, random);
    if (model >= 0)
        out.push_back({kind, model, CIntVector2(x, y), facing});
}

} // namespace

void PickDungeonModels(const SDungeonLayout& layout, std::int32_t dungeonKind, const CRandomDungeonModelSet& set,
                       std::uint32_t seed, std::vector<SDungeonModelPick>& out)
{
    out.clear();
    if (layout.width <= 0 || layout.height <= 0 || set.IsEmpty())
        return;
    // One generator serves the whole grid, so a pick depends on the calls made before it. Changing
    // the cell order, or adding an AddPick call, can change the models of every later cell for the
    // same seed.
    CRandom random(seed);
    const bool ceilings = dungeonKind != DUNGEON_KIND_EXTERIOR;
    for (std::int32_t y = 0; y < layout.height; ++y) {
        for (std::int32_t x = 0; x < layout.width; ++x) {
            const SDungeonCell& cell = layout.At(x, y);
            if (cell.IsEmpty()) {
                AddPick(set, random, DUNGEON_MODEL_GROUND, x, y, 0, out);
                continue;
            }
            // What passes here is a cell that is neither empty nor a wall, such as a door, a pit
            // or an obstacle: it gets no model and no ceiling.
            if ((cell.flags & SDungeonCell::kWall) == 0)
                continue;
            bool floor[4];
            std::int32_t floors = 0;
            std::int32_t walls = 0;
            for (std::int32_t d = 0; d < 4; ++d) {
                floor[d] = HasFloor(layout, x + kStepX[d], y + kStepY[d]);
                floors += floor[d] ? 1 : 0;
                walls += IsWallOrOff(layout, x + kStepX[d], y + kStepY[d]) ? 1 : 0;
            }
            std::int32_t corner = -1;
            // Two floors on opposite sides also count as two, but find no adjacent pair below;
            // corner stays -1 and the cell becomes a plain wall.
            if (floors == 2) {
                for (std::int32_t d = 0; d < 4 && corner < 0; ++d) {
                    // The modulo closes the circle: floor at -x (3) and +z (0) matches only at d =
                    // 3, so the corner's facing is 3.
                    if (floor[d] && floor[(d + 1) % 4])
                        corner = d;
                }
            }
            if (corner >= 0) {
                AddPick(set, random, DUNGEON_MODEL_CORNER, x, y, corner, out);
            } else if (floors > 0) {
                // The first side with floor wins: with floor at +x and -x the wall faces 1, and
                // the other side gets no wall model of its own.
                const std::int32_t facing =
                    static_cast<std::int32_t>(std::find(std::begin(floor), std::end(floor), true) - std::begin(floor));
                AddPick(set, random, DUNGEON_MODEL_WALL, x, y, facing, out);
            }
            // Added to whatever the cell already got, so one wall cell can give two picks. A wall
            // with floor beside it has at most three wall neighbours and so takes the small
            // ceiling.
            if (ceilings)
                AddPick(set, random, walls == 4 ? DUNGEON_MODEL_CEIL_BIG : DUNGEON_MODEL_CEIL_SMALL, x, y, 0, out);
        }
    }
}

CVector3 DungeonModelPickPosition(const SDungeonModelPick& pick)
{
    CVector3 position = CellToWorld(pick.cell);
    // CellToWorld answers ground height, so only ceilings need lifting.
    if (pick.kind == DUNGEON_MODEL_CEIL_BIG || pick.kind == DUNGEON_MODEL_CEIL_SMALL)
        position.y = CDungeonStaticBodies::kWallHeight;
    return position;
}

float DungeonModelPickYaw(const SDungeonModelPick& pick)
{
    // The mask keeps the facing within 0 to 3; facing 1 gives a quarter turn, pi / 2, and facing 3
    // gives 3 * pi / 2.
    return static_cast<float>(pick.facing & 3) * (std::numbers::pi_v<float> * 0.5f);
}

CClientRandomDungeon::CClientRandomDungeon(CPhysicWorld* physicWorld, CArchetypeManager* archetypeManager,
                                           CClientEntityManager* entityManager, std::uint32_t dungeonFlag)
    : CRandomDungeon(archetypeManager), physics(physicWorld), archetypes(archetypeManager), entities(entityManager),
      flag(dungeonFlag)
{
}

CClientRandomDungeon::~CClientRandomDungeon()
{
    // Instances before the models they were made from, bodies before the world goes.
    Engine::ReleaseShadowBlocks(shadowBlocks);
    placed.clear();
    bodies.Destroy();
    ReleaseModels();
}

IResourceManager* CClientRandomDungeon::GetModelResources() const
{
    IMetaManager* meta = archetypes ? archetypes->GetMetaManager() : nullptr;
    return meta ? meta->GetModelManager() : nullptr;
}

void CClientRandomDungeon::ReleaseModels()
{
    // Each entry of loadedModels stands for one reference, given back to the manager that counted
    // it. Clearing both members afterwards makes a second call harmless, as when the destructor
    // follows OnLayoutCleared.
    if (modelResources) {
        for (const std::int32_t model : loadedModels)
            modelResources->Release(model);
    }
    loadedModels.clear();
    modelResources = nullptr;
}

void CClientRandomDungeon::OnLayoutCleared()
{
    // Nothing made for the old layout outlives it, even when the new one fails.
    Engine::ReleaseShadowBlocks(shadowBlocks);
    placed.clear();
    bodies.Destroy();
    built = false;
    ReleaseModels();
    picks.clear();
}

bool CClientRandomDungeon::OnGenerated()
{
    // Models the set names by file are loaded first and held while the level
    // lasts, so that every id the set answers stays valid.
    modelResources = GetModelResources();
    if (modelResources)
        templates.dungeon.GetModelSet().AcquireNamedModels(*modelResources, loadedModels);
    PickDungeonModels(layout, kind, templates.dungeon.GetModelSet(), record.seed, picks);
    // Each model once; a model the manager does not know stays unloaded and
    // its cells bare.
    if (modelResources) {
        std::vector<std::int32_t> wanted;
        wanted.reserve(picks.size());
        for (const SDungeonModelPick& pick : picks)
            wanted.push_back(pick.model);
        // Picks repeat models freely: 7, 3, 7 becomes 3, 7, and each is referenced once.
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        for (const std::int32_t model : wanted) {
            // Models already in the list from the named load are skipped, since ReleaseModels
            // gives back one reference per entry. The search is linear because the list is not
            // sorted until the loop is done.
            if (std::find(loadedModels.begin(), loadedModels.end(), model) == loadedModels.end() &&
                modelResources->AddRef(model) > 0)
                loadedModels.push_back(model);
        }
        // Build looks models up with a binary search, which needs this order.
        std::sort(loadedModels.begin(), loadedModels.end());
    }
    rogueLike = (record.params.flags & SDungeonGenParams::kFlagRogueLike) != 0;
    ResizeFog();
    // ResizeFog leaves the bits alone when the size is unchanged, so without this a new level of
    // the same size would start with the old one's explored cells.
    std::fill(explored.begin(), explored.end(), false);
    return true;
}

void CClientRandomDungeon::ResizeFog()
{
    // A stage of another size must not be read through the old bits.
    if (fogWidth == layout.width && fogHeight == layout.height)
        return;
    // Negative sizes become 0 before the product is taken in an unsigned type, where they would
    // turn into huge counts.
    fogWidth = std::max(layout.width, 0);
    fogHeight = std::max(layout.height, 0);
    explored.assign(static_cast<std::size_t>(fogWidth) * static_cast<std::size_t>(fogHeight), false);
}

bool CClientRandomDungeon::Build()
{
    if (!generated)
        return false;
    // Build may run again on the same layout: the earlier shadows and instances go first, the
    // shadows before the models they were merged from.
    Engine::ReleaseShadowBlocks(shadowBlocks);
    placed.clear();
    built = false;
    if (!bodies.Create(physics, layout, COLLISION_GROUP_STATIC_WALL))
        return false;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    // The level is lit by its template's environment, whatever the menus left.
    Engine::CEnvironmentManager* environment = rasterizer ? rasterizer->GetEnvironmentManager() : nullptr;
    if (environment && !templates.dungeon.GetEnvironment().empty())
        environment->BlendToTemplateByName(templates.dungeon.GetEnvironment().c_str(), 0.0f);
    // The renderer draws only what its quad tree files, and the tree the
    // renderer starts with covers 100 units round the origin: it is sized to
    // the level, a cell beyond each edge included, before the pieces go in.
    if (Engine::CRenderer* renderer = rasterizer ? rasterizer->GetRenderer() : nullptr) {
        const CVector2 margin(CDungeonStaticBodies::kCellSize, CDungeonStaticBodies::kCellSize);
        // For a level of 40 x 30 cells the tree spans (-2, -2) to (82, 62).
        renderer->BuildQuadTree(CVector2(0.0f, 0.0f) - margin, GetBoundsMax() + margin, 0.0f);
    }
    Engine::CModelManager* models = rasterizer ? rasterizer->GetModelManager() : nullptr;
    // Stays true when there is nothing to place, so a level without loaded models still counts as
    // built successfully.
    bool merged = true;
    if (models && !loadedModels.empty()) {
        // Static level pieces: their shadows merge by blocks of cells.
        constexpr std::uint32_t kLevelModelNodeFlags = 10;
        std::vector<Engine::SShadowBlockModel> casters;
        casters.reserve(picks.size());
        CQuaternion rotation;
        for (const SDungeonModelPick& pick : picks) {
            // A pick whose model could not be loaded is passed over here, which leaves its cell
            // without that piece but keeps its collision.
            if (!std::binary_search(loadedModels.begin(), loadedModels.end(), pick.model))
                continue;
            Engine::CEngineModelWrapper* wrapper = models->CreateModelWrapper(pick.model, kLevelModelNodeFlags);
            if (!wrapper)
                continue;
            wrapper->SetPositionImmediate(DungeonModelPickPosition(pick));
            wrapper->SetRotationImmediate(rotation.FromAxisAngle(CVector3(0.0f, 1.0f, 0.0f), DungeonModelPickYaw(pick)));
            wrapper->SetAggregatable(true);
            wrapper->RefreshNode();
            // placed owns the instance; the caster entry below only borrows the pointer for
            // merging the shadows.
            placed.emplace_back(wrapper);
            casters.push_back({pick.cell.x, pick.cell.y, wrapper});
        }
        merged = Engine::BuildShadowBlocks(rasterizer, layout.width, layout.height, casters, shadowBlocks);
    }
    // Set even when the merging failed: bodies and models are in place by then, so IsBuilt can be
    // true after Build returned false.
    built = true;
    return merged;
}

void CClientRandomDungeon::Update(float)
{
    if (!generated)
        return;
    ResizeFog();
    const CIntVector2 centre = WorldToCell(viewPoint);
    // Far off the grid the loops below are empty; the clamps keep the sums in range.
    const std::int64_t x0 = std::max<std::int64_t>(std::int64_t{centre.x} - kRevealRadius, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{centre.x} + kRevealRadius, fogWidth - 1);
    const std::int64_t y0 = std::max<std::int64_t>(std::int64_t{centre.y} - kRevealRadius, 0);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{centre.y} + kRevealRadius, fogHeight - 1);
    for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) {
            const std::int64_t dx = x - centre.x;
            const std::int64_t dy = y - centre.y;
            // Cuts the square down to a disc: an offset of (7, 0) gives 49 and is uncovered, (5,
            // 5) gives 50 and is not. Bits are only set here, so cells stay explored after the
            // view point moves on.
            if (dx * dx + dy * dy <= std::int64_t{kRevealRadius} * kRevealRadius)
                explored[static_cast<std::size_t>(y * fogWidth + x)] = true;
        }
    }
}

void CClientRandomDungeon::UpdateView(float, float) {}

bool CClientRandomDungeon::IsCellExplored(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= fogWidth || y >= fogHeight)
        return false;
    return explored[static_cast<std::size_t>(y) * static_cast<std::size_t>(fogWidth) + static_cast<std::size_t>(x)];
}

bool CClientRandomDungeon::IsExploredAt(const CVector3& position) const
{
    if (!generated || !GetEnvironmentEffectsFlagStandin())
        return false;
    const CIntVector2 cell = WorldToCell(position);
    // Tested here as well because IsCellExplored answers false off the grid, which the negation
    // below would turn into hidden.
    if (cell.x < 0 || cell.y < 0 || cell.x >= fogWidth || cell.y >= fogHeight)
        return false;
    return !IsCellExplored(cell.x, cell.y);
}

CVector2 CClientRandomDungeon::GetBoundsMax() const
{
    return CVector2(static_cast<float>(layout.width) * CDungeonStaticBodies::kCellSize,
                    static_cast<float>(layout.height) * CDungeonStaticBodies::kCellSize);
}

void CClientRandomDungeon::DrawDebug(IDbgDraw* draw) const
{
    if (!draw || !generated)
        return;
    constexpr float kCell = CDungeonStaticBodies::kCellSize;
    // Lifts the lines slightly off the ground plane at y = 0.
    constexpr float kLift = 0.05f;
    const CColor grid(0.4f, 0.4f, 0.4f, 1.0f);
    const CColor wall(1.0f, 0.2f, 0.2f, 1.0f);
    const CColor door(1.0f, 1.0f, 0.0f, 1.0f);
    const float width = static_cast<float>(layout.width) * kCell;
    const float depth = static_cast<float>(layout.height) * kCell;
    // Inclusive, since a row of n cells has n + 1 edges.
    for (std::int32_t x = 0; x <= layout.width; ++x) {
        const float at = static_cast<float>(x) * kCell;
        draw->DrawLine(CVector3(at, kLift, 0.0f), CVector3(at, kLift, depth), grid);
    }
    for (std::int32_t y = 0; y <= layout.height; ++y) {
        const float at = static_cast<float>(y) * kCell;
        draw->DrawLine(CVector3(0.0f, kLift, at), CVector3(width, kLift, at), grid);
    }
    std::vector<SDungeonWallBox> boxes;
    // Boxes come in cell units with a size that can span several cells, so both corners are scaled
    // to world units below.
    MergeDungeonWallBoxes(layout, boxes);
    for (const SDungeonWallBox& box : boxes) {
        const CVector3 low(static_cast<float>(box.x) * kCell, 0.0f, static_cast<float>(box.y) * kCell);
        const CVector3 high(static_cast<float>(box.x + box.width) * kCell, CDungeonStaticBodies::kWallHeight,
                            static_cast<float>(box.y + box.height) * kCell);
        draw->DrawBox(CBoundingBox(low, high), wall);
    }
    for (const CIntVector2& slot : layout.doorSlots) {
        const float x = static_cast<float>(slot.x) * kCell;
        const float z = static_cast<float>(slot.y) * kCell;
        draw->DrawLine(CVector3(x, kLift, z), CVector3(x + kCell, kLift, z + kCell), door);
        draw->DrawLine(CVector3(x + kCell, kLift, z), CVector3(x, kLift, z + kCell), door);
    }
    if (!drawRoomIds)
        return;
    // Room numbers go on the screen: without a camera there is no place for them.
    Engine::CCamera* camera = Engine::GetActiveCamera();
    if (!camera)
        return;
    const CColor text(1.0f, 1.0f, 1.0f, 1.0f);
    for (std::size_t i = 0; i < layout.rooms.size(); ++i) {
        std::int32_t screen[2] = {0, 0};
        // A room whose centre has no screen position is skipped, while the others keep their own
        // index as number.
        if (!camera->WorldToScreen(CellToWorld(layout.rooms[i].centre), screen))
            continue;
        draw->DrawText(CVector2(static_cast<float>(screen[0]), static_cast<float>(screen[1])), 1.0f, text, 0, "%zu",
                       i);
    }
}
