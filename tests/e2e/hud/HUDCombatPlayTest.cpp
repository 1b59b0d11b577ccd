// A fight in the running game: the main mode with its own local server on
// the built content, a fixed seed, played with a game controller's sticks
// (a virtual SDL pad, read by the game's own input path). The level's title
// shows as it starts. In the first room a speed buff on the player shows
// its lasting ring until it ends, and a relic dropped there is walked over
// and taken: its banners show. The player then walks to the nearest enemy
// and shoots it: it shows its bar after the first hit, damage numbers rise
// over it, and it bursts into its death particles when it falls. A boss
// let in beside the player shows its bar at the top of the screen.
// With FJT_DUMP_FRAMES=<folder> the frames looked at are written out.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"
#include "tests/e2e/hud/HUDPlayUtil.h"

#include "app/MainApp.h"
#include "app/VirtualInput.h"
#include "client/components/ComponentBuffsClient.h"
#include "client/components/ComponentPlayerGUI.h"
#include "client/components/ComponentTakeDamageClient.h"
#include "core/math/MathUtils.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/effects/DecalManager.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/dungeon/DungeonCell.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "net/Client.h"
#include "net/Server.h"
#include "net/ServerThread.h"
#include "tests/support/Files.h"
#include "tests/support/Png.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace HUDPlay;

using HUDCombatPlay = ContentTest::CScratchTest;

// The HUD's layouts are made for 1280 x 720: smaller, the panels cover the
// middle of the screen where the fight is.
const char* const kWindow = "*FULLSCREEN 0\n*WIDTH 1280\n*HEIGHT 720\n*VSYNC 0\n*SSAO 0\n*SHADOWS 0\n";

using VirtualInput::CVirtualPad;

float FlatDistance(const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The stick's bearing from one place to another: 0 along +z, 90 along +x.
float Bearing(const CVector3& from, const CVector3& to)
{
    float degrees = RadToDeg(std::atan2(to.x - from.x, to.z - from.z));
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

// What the server holds of the fight, read under its lock.
struct SServerView {
    bool valid = false;
    CVector3 player;
    std::uint16_t enemyId = CClientEntity::kNoEntity;
    CVector3 enemy;
    // The way from the player's cell to the enemy's, cell centres.
    std::vector<CVector3> path;
};

// Breadth first over the floor (doors count as floor: they open for the
// player), four neighbours.
std::vector<CVector3> FindPath(const SDungeonLayout& layout, const CVector3& from, const CVector3& to)
{
    const CIntVector2 start = WorldToCell(from);
    const CIntVector2 goal = WorldToCell(to);
    const auto inside = [&](const CIntVector2& c) {
        return c.x >= 0 && c.y >= 0 && c.x < layout.width && c.y < layout.height;
    };
    const auto index = [&](const CIntVector2& c) { return static_cast<std::size_t>(c.y * layout.width + c.x); };
    const auto walkable = [&](const CIntVector2& c) {
        constexpr std::uint32_t blocked = SDungeonCell::kNotEmpty & ~SDungeonCell::kDoor;
        return inside(c) && (layout.cells[index(c)].flags & blocked) == 0;
    };
    if (!inside(start) || !inside(goal) || layout.cells.size() != static_cast<std::size_t>(layout.width * layout.height))
        return {};
    std::vector<std::int64_t> cameFrom(layout.cells.size(), -2);
    std::deque<CIntVector2> open{start};
    cameFrom[index(start)] = -1;
    while (!open.empty()) {
        const CIntVector2 cell = open.front();
        open.pop_front();
        if (cell.x == goal.x && cell.y == goal.y)
            break;
        for (const CIntVector2& next : SideNeighbours(cell)) {
            if (!(walkable(next) || (next.x == goal.x && next.y == goal.y)) || cameFrom[index(next)] != -2)
                continue;
            cameFrom[index(next)] = static_cast<std::int64_t>(index(cell));
            open.push_back(next);
        }
    }
    if (cameFrom[index(goal)] == -2)
        return {};
    std::vector<CVector3> path;
    for (std::int64_t at = static_cast<std::int64_t>(index(goal)); at >= 0; at = cameFrom[static_cast<std::size_t>(at)]) {
        const CIntVector2 cell(static_cast<std::int32_t>(at % layout.width), static_cast<std::int32_t>(at / layout.width));
        path.insert(path.begin(), CellToWorld(cell));
    }
    return path;
}

bool IsLiveEnemy(CEntity* entity)
{
    auto* health = entity ? dynamic_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
    return entity && entity->IsCharacterEnemy() && health && !health->IsDead();
}

// The player, the enemy chased (kept while it lives, else the nearest by
// way along the floor) and the way to it.
SServerView ReadServer(std::uint16_t playerId, std::uint16_t chased)
{
    SServerView view;
    LockServer();
    CServer* server = GetLocalServerForTest();
    CWorld* world = server ? server->GetWorld() : nullptr;
    CEntityManager* entities = world ? world->GetEntityManager() : nullptr;
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    CEntity* player = entities ? entities->GetEntityById(playerId).Get() : nullptr;
    if (player && dungeon) {
        view.valid = true;
        view.player = player->GetPosition();
        CEntity* kept = chased != CClientEntity::kNoEntity ? entities->GetEntityById(chased).Get() : nullptr;
        if (IsLiveEnemy(kept)) {
            view.enemyId = chased;
            view.enemy = kept->GetPosition();
            view.path = FindPath(dungeon->GetLayout(), view.player, view.enemy);
        } else {
            for (std::uint16_t id = 0; id < 2048; ++id) {
                CEntity* entity = entities->GetEntityById(id).Get();
                if (!IsLiveEnemy(entity))
                    continue;
                std::vector<CVector3> path = FindPath(dungeon->GetLayout(), view.player, entity->GetPosition());
                if (!path.empty() && (view.path.empty() || path.size() < view.path.size())) {
                    view.enemyId = id;
                    view.enemy = entity->GetPosition();
                    view.path = std::move(path);
                }
            }
        }
    }
    UnlockServer();
    return view;
}

// As a drop: an archetype put down on the server at a place; its id.
std::uint16_t SpawnOnServer(const std::string& archetype, const CVector3& at)
{
    std::uint16_t id = CClientEntity::kNoEntity;
    LockServer();
    CServer* server = GetLocalServerForTest();
    CEntityManager* entities = server && server->GetWorld() ? server->GetWorld()->GetEntityManager() : nullptr;
    if (entities) {
        if (CEntity* spawned = entities->SpawnEntityWithDefaultTeam(archetype, at, {}, {}, -1, CComponentParamsMap(),
                                                                    0, false, 0, 0)
                                   .Get())
            id = spawned->GetId();
    }
    UnlockServer();
    return id;
}

// On the floor of the player's room, some four units from the player: far
// enough that the client has the item before the player reaches it.
CVector3 DropPlace(std::uint16_t playerId)
{
    CVector3 place;
    LockServer();
    CServer* server = GetLocalServerForTest();
    CWorld* world = server ? server->GetWorld() : nullptr;
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    CEntity* player = world ? world->GetEntityManager()->GetEntityById(playerId).Get() : nullptr;
    if (player && dungeon) {
        const CVector3 from = player->GetPosition();
        place = from;
        const SDungeonLayout& layout = dungeon->GetLayout();
        const std::int32_t room = dungeon->GetRoomIdAt(from);
        float best = 1e30f;
        for (std::int32_t y = 0; y < layout.height; ++y) {
            for (std::int32_t x = 0; x < layout.width; ++x) {
                const SDungeonCell& cell = layout.cells[static_cast<std::size_t>(y * layout.width + x)];
                if (cell.roomId != room || !cell.IsEmpty() || (cell.flags & SDungeonCell::kRoomBorder) != 0)
                    continue;
                const CVector3 at = CellToWorld(CIntVector2(x, y));
                const float off = std::fabs(FlatDistance(at, from) - 4.0f);
                if (off < best) {
                    best = off;
                    place = at;
                }
            }
        }
    }
    UnlockServer();
    return place;
}

bool EntityLivesOnServer(std::uint16_t id)
{
    LockServer();
    CServer* server = GetLocalServerForTest();
    CEntityManager* entities = server && server->GetWorld() ? server->GetWorld()->GetEntityManager() : nullptr;
    const bool lives = entities && entities->GetEntityById(id).Get() != nullptr;
    UnlockServer();
    return lives;
}

// The buff as a skill's action gives it: the player's buffs component, from itself.
bool BuffOnServer(std::uint16_t playerId, const std::string& buff, float seconds)
{
    bool added = false;
    LockServer();
    CServer* server = GetLocalServerForTest();
    CWorld* world = server ? server->GetWorld() : nullptr;
    CEntity* player = world ? world->GetEntityManager()->GetEntityById(playerId).Get() : nullptr;
    CGameInfo* info = world && world->GetArchetypeManager() ? world->GetArchetypeManager()->GetGameInfo() : nullptr;
    auto* buffs = player ? dynamic_cast<CComponentBuffs*>(player->GetComponent(COMPONENT_BUFFS)) : nullptr;
    const SBuffInfo* def = info ? info->FindBuffDef(buff) : nullptr;
    if (buffs && def)
        added = buffs->AddBuff(def, seconds, playerId).Get() != nullptr;
    UnlockServer();
    return added;
}

// The run must stay in its level: a client that left it (its server's link
// lost, say) fails here, not later at some unrelated check.
bool LinkLost()
{
    CClient* client = GetMainApp().GetClient();
    return !client || client->GetClientState() != CLIENT_STATE_LEVEL;
}

#define ASSERT_STILL_IN_THE_LEVEL() ASSERT_FALSE(LinkLost()) << "the client left the level mid-run"

CHUDMessageManager* Messages()
{
    CClientWorld* world = World();
    return world ? world->GetHUDMessageManager() : nullptr;
}

CClientEntity* ClientEntity(std::uint16_t id)
{
    CClientWorld* world = World();
    return world && id != CClientEntity::kNoEntity ? world->GetEntityManager().GetEntityById(id).Get() : nullptr;
}

template <typename T> T* ComponentOf(CClientEntity* entity, EComponentType type)
{
    return entity ? dynamic_cast<T*>(entity->GetComponent(type)) : nullptr;
}

// A damage number: digits, "!!" or "%" after them, or a "Block(...)".
bool IsDamageNumber(const std::string& text)
{
    if (text.empty() || text[0] == '+')
        return false;
    std::size_t digits = 0;
    for (char c : text)
        digits += (c >= '0' && c <= '9') ? 1 : 0;
    return digits > 0;
}

Engine::CDecalManager* Decals()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetDecalManager() : nullptr;
}

// Free-running effects of the particle resource (fire-and-forget spawns).
std::size_t FreeRunningOf(std::int32_t resource)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CParticleSystemManager* particles = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    std::size_t count = 0;
    for (std::size_t i = 0; particles && i < particles->GetFreeRunningCount(); ++i) {
        const Engine::CParticleSysInst* system = particles->GetFreeRunning(i);
        count += system && system->GetResourceHandle() == resource ? 1 : 0;
    }
    return count;
}

void Dump(const char* name, const TestSupport::SImage& image)
{
    if (const char* folder = std::getenv("FJT_DUMP_FRAMES"))
        TestSupport::WritePng(std::string(folder) + "/" + name, image);
}

// How far the luminance of a rectangle differs between two frames, at most.
int MostChanged(const TestSupport::SImage& a, const TestSupport::SImage& b, std::int32_t x0, std::int32_t y0,
                std::int32_t x1, std::int32_t y1)
{
    int most = 0;
    for (std::int32_t y = std::max(0, y0); y < std::min<std::int32_t>(static_cast<std::int32_t>(a.height), y1); ++y) {
        for (std::int32_t x = std::max(0, x0); x < std::min<std::int32_t>(static_cast<std::int32_t>(a.width), x1); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * a.width + static_cast<std::size_t>(x);
            int sum = 0;
            for (int shift = 0; shift < 24; shift += 8)
                sum += std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                                static_cast<int>((b.pixels[i] >> shift) & 0xFF));
            most = std::max(most, sum);
        }
    }
    return most;
}

} // namespace

TEST_F(HUDCombatPlay, AFightShowsTheTitleTheEnemysBarDamageNumbersItsDeathABannerAndABuff)
{
    const std::filesystem::path save = scratch / "home/Quarnel/Full Juvo Tavorak";
    TestSupport::WriteFile(save / "Config.cfg",
                           "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n*RANDOM_SEED 0\n");
    ContentTest::CGameHarness game(scratch, kWindow);
    ASSERT_EQ(game.GetFailure(), "");
    CVirtualPad pad;
    ASSERT_TRUE(pad.Attach()) << SDL_GetError();
    ASSERT_TRUE(ContentTest::PlayIntoALevel(game, kFrameSeconds, 1500)) << "the run never left its map for a level";

    // The level's title, as the level starts.
    TestSupport::SImage titled;
    ASSERT_TRUE(RunUntil(game, 300, [] {
        const CHUDMessageManager* messages = Messages();
        return messages && messages->IsLevelTitleActive() && messages->GetLevelTitleAlpha() >= 0.99f;
    })) << "no level title at the level's start";
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &titled));
    Dump("combat-title.png", titled);
    ASSERT_TRUE(RunUntil(game, 600, [] {
        const auto* hud = ComponentOf<CComponentPlayerGUI>(LocalPlayer(), COMPONENT_PLAYER_GUI);
        return hud && hud->IsHUDVisible() && hud->GetMaxHealth() > 0 && !Messages()->IsLevelTitleActive();
    })) << "the title never went or the HUD never showed";
    TestSupport::SImage untitled;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &untitled));
    // The title stands in the upper middle of the screen.
    EXPECT_GT(MostChanged(titled, untitled, 320, 80, 960, 400), 120) << "the title was not drawn";

    const std::uint16_t playerId = LocalPlayer()->GetId();
    // A speed buff on the player: its lasting model effect on the avatar.
    ASSERT_TRUE(BuffOnServer(playerId, "SPEED_UP", 3.0f));
    const SBuffInfo* speed = nullptr;
    if (CGameInfo* info = World()->GetArchetypeManager().GetGameInfo())
        speed = info->FindBuffDef("SPEED_UP");
    ASSERT_NE(speed, nullptr);
    const auto index = static_cast<std::size_t>(speed->index);
    EXPECT_TRUE(RunUntil(game, 90, [index] {
        const auto* buffs = ComponentOf<CComponentBuffsClient>(LocalPlayer(), COMPONENT_BUFFS);
        return buffs && buffs->GetRecord(index).model != nullptr;
    })) << "the speed buff's ring never showed on the player";
    TestSupport::SImage buffFrame;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &buffFrame));
    Dump("combat-buff.png", buffFrame);
    // It ends with the buff.
    EXPECT_TRUE(RunUntil(game, 240, [index] {
        const auto* buffs = ComponentOf<CComponentBuffsClient>(LocalPlayer(), COMPONENT_BUFFS);
        return buffs && buffs->GetRecord(index).model == nullptr;
    })) << "the speed buff's ring stayed after the buff";

    // A relic dropped in the first room, out of any enemy's way; walked
    // over, it is taken and its banners show.
    const std::uint16_t relic = SpawnOnServer("JUVO_RELIC", DropPlace(playerId) + CVector3(0.0f, 0.5f, 0.0f));
    ASSERT_NE(relic, CClientEntity::kNoEntity);
    bool taken = false;
    for (int i = 0; i < 900 && !taken; ++i) {
        if (i % 5 == 0) {
            LockServer();
            CServer* server = GetLocalServerForTest();
            CEntityManager* entities = server && server->GetWorld() ? server->GetWorld()->GetEntityManager() : nullptr;
            CEntity* item = entities ? entities->GetEntityById(relic).Get() : nullptr;
            CEntity* player = entities ? entities->GetEntityById(playerId).Get() : nullptr;
            const CVector3 from = player ? player->GetPosition() : CVector3();
            const CVector3 at = item ? item->GetPosition() : from;
            // Taken, it goes into the inventory's relic slot.
            auto* pickup = item ? dynamic_cast<CComponentPickup*>(item->GetComponent(COMPONENT_PICKUP)) : nullptr;
            const bool lying = pickup && pickup->IsUnclaimed();
            UnlockServer();
            if (!lying) {
                taken = true;
                break;
            }
            ASSERT_NE(player, nullptr);
            pad.Stick(true, Bearing(from, at), FlatDistance(from, at) > 0.3f ? 1.0f : 0.0f);
        }
        ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    }
    pad.Centre();
    ASSERT_STILL_IN_THE_LEVEL();
    EXPECT_TRUE(taken) << "the relic was never taken";
    TestSupport::SImage bannerFrame;
    const bool bannered = RunUntil(game, 150, [] { return !Messages()->GetBanners().empty(); });
    ASSERT_STILL_IN_THE_LEVEL();
    ASSERT_TRUE(bannered) << "no banner for the relic";
    // Half a second for it to come in.
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &bannerFrame));
    Dump("combat-banner.png", bannerFrame);

    // To the nearest enemy along the floor, and shoot it until it falls.
    std::uint16_t enemyId = CClientEntity::kNoEntity;
    std::string enemyName;
    std::int32_t deathParticles = -1;
    bool barSeen = false;
    bool numberSeen = false;
    bool deathEffectSeen = false;
    bool enemyGone = false;
    TestSupport::SImage hitFrame;
    // The avatar's own decals are drawn from the start; the streaks its shots
    // leave on the floor are drawn on top of them.
    Engine::CDecalManager* decals = Decals();
    ASSERT_NE(decals, nullptr);
    ASSERT_TRUE(decals->GetLiveDecals().empty());
    const std::size_t ownDecals = decals->GetLastFrameVisibleCount();
    EXPECT_GT(ownDecals, 0u) << "the avatar's ring on the floor is not drawn";
    bool streakSeen = false;
    SServerView view;
    int frame = 0;
    constexpr int kFightFrames = 3600;
    for (; frame < kFightFrames && !(enemyGone && deathEffectSeen); ++frame) {
        if (frame % 5 == 0 && !enemyGone) {
            view = ReadServer(playerId, enemyId);
            if (!view.valid)
                ASSERT_STILL_IN_THE_LEVEL();
            ASSERT_TRUE(view.valid) << "the server lost the player";
            if (view.enemyId == CClientEntity::kNoEntity && enemyId != CClientEntity::kNoEntity)
                enemyGone = true; // killed between two reads
            else if (view.enemyId != enemyId && !barSeen)
                enemyId = view.enemyId;
        }
        ASSERT_FALSE(enemyId == CClientEntity::kNoEntity && frame > 300) << "no enemy the player can walk to";
        if (!enemyGone && view.enemyId == enemyId && enemyId != CClientEntity::kNoEntity) {
            const float distance = FlatDistance(view.player, view.enemy);
            if (distance < 8.0f && view.path.size() <= 6) {
                // In reach: aim and fire with the right stick, keep some room.
                pad.Stick(false, Bearing(view.player, view.enemy), 1.0f);
                if (distance < 3.0f)
                    pad.Stick(true, Bearing(view.enemy, view.player), 1.0f);
                else
                    pad.Stick(true, 0.0f, 0.0f);
            } else {
                pad.Stick(false, 0.0f, 0.0f);
                // Two cells ahead along the way, or its end.
                const CVector3 next = view.path.size() > 2 ? view.path[2] : view.enemy;
                pad.Stick(true, Bearing(view.player, next), 1.0f);
            }
        } else {
            pad.Centre();
        }
        TestSupport::SImage image;
        const bool capture = !hitFrame.width && barSeen && numberSeen;
        ASSERT_TRUE(game.RunFrame(kFrameSeconds, capture ? &image : nullptr));
        if (frame % 30 == 0)
            ASSERT_STILL_IN_THE_LEVEL();
        if (capture)
            hitFrame = image;
        if (!decals->GetLiveDecals().empty() && decals->GetLastFrameVisibleCount() > ownDecals)
            streakSeen = true;

        CClientEntity* enemy = ClientEntity(enemyId);
        auto* damage = ComponentOf<CComponentTakeDamageClient>(enemy, COMPONENT_TAKE_DAMAGE);
        if (damage && enemy->IsAlive() && !enemy->IsDead()) {
            enemyName = enemy->GetName();
            const auto* def = dynamic_cast<const CComponentTakeDamageDef*>(damage->GetDef());
            if (def && def->GetDeadBehaviour() == CComponentTakeDamageDef::DEAD_BEHAVIOUR_EXPLOSION)
                deathParticles = def->GetResourceHandles()[1];
            const CComponentTakeDamageClient::SBarView& bar = damage->GetBarView();
            if (damage->GetHealth() < damage->GetMaxHealth() && damage->GetHealth() > 0 && bar.shown &&
                bar.healthVisible)
                barSeen = true;
        }
        for (const SFloatingText& text : Messages()->GetFloatingTexts())
            if (text.entity.Get() && text.entity.Get()->GetId() == enemyId && IsDamageNumber(text.text))
                numberSeen = true;
        if (deathParticles != -1 && FreeRunningOf(deathParticles) > 0 && (!enemy || enemy->IsDead() || !enemy->IsAlive()))
            deathEffectSeen = true;
        if (enemyId != CClientEntity::kNoEntity && frame % 5 == 0 && !EntityLivesOnServer(enemyId))
            enemyGone = true;
    }
    pad.Centre();
    ASSERT_STILL_IN_THE_LEVEL();
    Dump("combat-hit.png", hitFrame);
    if (deathEffectSeen) {
        TestSupport::SImage burst;
        ASSERT_TRUE(game.RunFrame(kFrameSeconds, &burst));
        Dump("combat-death.png", burst);
    }
    ASSERT_NE(enemyId, CClientEntity::kNoEntity);
    EXPECT_TRUE(barSeen) << enemyName << ": no health bar after a hit";
    EXPECT_TRUE(numberSeen) << enemyName << ": no damage number over it";
    EXPECT_TRUE(enemyGone) << enemyName << ": still alive after " << frame << " frames";
    EXPECT_NE(deathParticles, -1) << enemyName << " does not burst when it dies";
    EXPECT_TRUE(deathEffectSeen) << enemyName << ": no death particles";
    EXPECT_TRUE(streakSeen) << "the shots left no streak drawn on the floor";
    ASSERT_GT(hitFrame.width, 0u);

    // A boss coming in: its bar stands at the top of the screen with its
    // name from the first frame it is seen, hit or not.
    const std::uint16_t boss = SpawnOnServer("ENEMY_BRUTE", DropPlace(playerId) + CVector3(0.0f, 0.5f, 0.0f));
    ASSERT_NE(boss, CClientEntity::kNoEntity);
    CComponentTakeDamageClient* bossBar = nullptr;
    const bool bossBarShown = RunUntil(game, 150, [&bossBar, boss] {
        bossBar = ComponentOf<CComponentTakeDamageClient>(ClientEntity(boss), COMPONENT_TAKE_DAMAGE);
        return bossBar && bossBar->GetBarView().shown;
    });
    EXPECT_TRUE(bossBarShown) << "the boss's bar never showed (on the server: "
                              << (EntityLivesOnServer(boss) ? "alive" : "gone") << "; on the client: "
                              << (ClientEntity(boss) == nullptr ? std::string("no entity")
                                  : bossBar == nullptr    ? std::string("no damage part")
                                                          : "health " + std::to_string(bossBar->GetHealth()) + " of " +
                                                                std::to_string(bossBar->GetMaxHealth()) +
                                                                (ClientEntity(boss)->IsDead() ? ", dead" : ""))
                              << ")";
    if (bossBar) {
        EXPECT_TRUE(bossBar->GetBarView().nameVisible);
        EXPECT_FLOAT_EQ(bossBar->GetBarView().position.y, 60.0f) << "the only boss takes the first row";
        TestSupport::SImage bossFrame;
        ASSERT_TRUE(game.RunFrame(kFrameSeconds, &bossFrame));
        Dump("combat-boss.png", bossFrame);
    }
}
