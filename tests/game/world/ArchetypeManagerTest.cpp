#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefSet.h"
#include "game/rules/GameInfo.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ArchetypeSet.h"
#include "game/rules/DropDefsOwner.h"
#include "tests/game/world/ArchetypeTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ArchetypeTest;
using ComponentTest::Reached;

namespace {

class ArchetypeManagerTest : public ArchetypeWorld {
protected:
    // Called by the tests themselves, because some have to rewrite files or register a definition
    // class first. A failed assertion here leaves this helper and not the test that called it.
    void Load() { ASSERT_TRUE(manager.LoadArchetypes()); }
};

// Names in id order.
std::vector<std::string> Names(const CArchetypeManager& manager)
{
    // Relies on ids running from 0 without gaps: each id below the count must lead to an
    // archetype, as its name is read at once.
    std::vector<std::string> names;
    for (std::uint32_t id = 0; id < manager.GetArchetypeCount(); ++id)
        names.push_back(manager.GetArchetype(static_cast<std::uint16_t>(id))->GetName());
    return names;
}

} // namespace

TEST_F(ArchetypeManagerTest, LoadsTheIndexWithDenseIdsLeavingOutFilesThatFail)
{
    Load();
    // Duplicate2 (a taken name), NoProfile (a root without a collision group)
    // and Missing (no file) are left out; the next file takes their id. So
    // are the exit door, the shrine and the gate: without a physics world their
    // definitions cannot make their volumes, nor can the ray emitter its beam,
    // nor the magnets, the fence and the energy ball their spheres and box.
    const std::vector<std::string> expected = {"BASE_ACTOR", "PLAYER",    "ENEMY",    "WALL",   "SPARK",
                                               "CHAIN_C",    "CHAIN_B",   "CHAIN_A",  "CYCLE_A", "CYCLE_B",
                                               "DUPLICATE",  "RED_TINT", "DEFAULT_ARCHETYPE_NAME",
                                               "WORLD_ENEMY", "WORLD_NO_EVADE", "WORLD_NO_DELAY",
                                               "WORLD_PARENT", "WORLD_CHILD", "WORLD_PLAYER", "WORLD_BOLT",
                                               "WORLD_KEEPER", "BAT", "AMULET", "AUTOMATIC_GATE",
                                               "AMBUSH_POINT", "NEST", "SAGE", "PICKUP_GOLD_COIN", "VARA_TEST",
                                               "PICKUP_RELIC", "PICKUP_TRINKET", "PICKUP_HEALTHORB", "WELL_SELL",
                                               "JUVOPICKFX", "PICKUP_USE_FX", "PLAYER_SPAWN", "PHYS_CHARACTER",
                                               "PHYS_WALL", "BULLET", "PHYS_PLANE", "PHYS_FREE_ROTATION",
                                               "PHYS_SENSOR", "PHYS_NO_SHAPE", "PHYS_TARGET", "ACTION_EVENT_TAUNT",
                                               "ACTION_IF_POISON", "ACTION_RANDOM_LISTS", "WORLD_NET_ENEMY",
                                               "BERSERKER_FX", "PLAYER_DEAD_FX", "DMG_VICTIM", "DMG_SHIELDED", "DMG_SELF_IGNORING",
                                               "DMG_PART", "DMG_CORPSE", "DMG_GOD", "DMG_SPAWNER",
                                               "DMG_NO_KILL_HEAL", "DMG_ARMOURED", "DMG_PERSISTENT", "DMG_HERO",
                                               "DMG_TOUCH", "DMG_SLASH", "DMG_BLAST", "DMG_BOLT", "DMG_WALL", "DMG_LEECH",
                                               "BRN_ENEMY", "BRN_FEARLESS", "BRN_FOE", "BRN_FRIEND", "BRN_CHILD",
                                               "BRN_RIVAL", "BRN_ALLY", "BRN_WALL", "BRN_HOLE",
                                               "BRN_LEVER", "BRN_AUTO_LEVER",
                                               "NAV_WALKER", "NAV_PATHER", "NAV_NOISY", "NAV_JUMPER",
                                               "NAV_FLOATER", "NAV_FIGHTER", "NAV_SHOT", "NAV_BLANK",
                                               "NAV_AIMER", "NAV_ALLY", "NAV_THREAT", "NAV_PILLAR",
                                               "SHT_BLASTER", "SHT_BOLT", "SHT_DUD",
                                               "SHT_EXCLUSIVE", "SHT_FAN", "SHT_FOE", "SHT_GUN",
                                               "PROJ_HOMINGMISSILE", "SHT_LOCKED", "SHT_MARK", "SHT_MELEE",
                                               "SHT_MELEE_NOW", "SHT_MELEE_TARGET", "SHT_MELEE_LATE", "PROJ_RAY",
                                               "PROJ_RAY_BLAST", "SHT_RAYGUN", "SHT_SHOOTER", "SHT_SLASH",
                                               "SHT_SPEEDY", "STEADY_SHOT_FX", "SHT_MARKER",
                                               "PROJ_DRAIN_HEALTH", "ACT_DECOY",
                                               "ACT_MARKER", "ACT_SHOT", "ACT_BOSS", "ACT_BUFFABLE",
                                               "ACT_DESTROY_BOLT", "ACT_LANDING_BOLT", "ACT_BUFF_TOTEM", "ACT_WELL",
                                               "ACT_SELL_SPOT", "ACT_GOD_ALTAR", "GOLD_WELL", "GOLD_DUMMY",
                                               "HEALTHPOTION", "ACT_ITEM_CHEAP", "ACT_ITEM_DEAR",
                                               "ENM_CHASER", "ENM_TURRET", "ENM_TURRET3", "ENM_STRIKER",
                                               "ENM_GUNNER", "ENM_LOBBER", "ENM_BLASTER", "ENM_RAINER",
                                               "ENM_KAMIKAZE", "ENM_SLEEPER", "ENM_WAITER", "ENM_ZERO_RADIUS",
                                               "ENM_BRUTE", "ENM_WANDERER", "ENM_STILL",
                                               "AREA_TARGET", "AREA_SPHERE_TRIGGER", "AREA_BOX_TRIGGER", "AREA_CYLINDER_TRIGGER",
                                               "AREA_MOVING_TRIGGER", "AREA_AMBUSH_END", "AMBUSH_ZONE",
                                               "AREA_SPAWN_AMBUSH", "AREA_SHOCKWAVE", "AREA_INCREASING",
                                               "AREA_EFFECT", "AREA_AURA", "AREA_INVERSE_AURA", "AREA_VAMPIRE", "ANIM_HERO", "ANIM_STUBBORN",
                                               "ANIM_FORCED", "ANIM_WIDE", "ANIM_BLANK",
                                               "MCH_WALKER", "MCH_HERO", "MCH_BUMPER", "MCH_ACCELERATOR",
                                               "MCH_WALL_BOUNCER", "MCH_SYNC_PAIR", "MCH_CANNON_ALIGNED",
                                               "MCH_CANNON_SYNC", "MCH_CANNON_AIM", "MCH_CANNON_BOMB",
                                               "MCH_CANNON_ROOM", "MCH_CANNON_ANIMATED", "MCH_WALL",
                                               "MCH_SPIKES_BLOCK", "MCH_SPIKES",
                                               "PRJ_SEEKER", "PRJ_SEEKER_ONCE", "PRJ_ORBITER", "PRJ_BOOMERANG",
                                               "PRJ_CIRCLER", "FOL_FOLLOWER", "FOL_COIN", "FOL_WISP", "FOL_CALLER",
                                               "FLAGBASE", "CTF_FLAG_RED", "CTF_FLAG_BLUE", "KOH_TOKEN",
                                               "POISONFIELD", "PROJ_ORBIT_ENEMY_FIRE", "EXPLOSION_TEAR",
                                               "EXPLOSION_TEAR_SELF", "CHAMP_LOOT", "CHAMP_GRUNT", "CHAMP_NEVER",
                                               "CHAMP_EMPTY",
                                               "PB_GUN", "PB_LOBBER", "PB_CHARGER", "PB_SHOT", "PB_MARK", "ATTACK", "AT_ACTOR", "AT_ANYWHERE", "AT_MARK",
                                               "USE_CRATE", "USE_LEVER", "USE_IDOL", "USE_BEACON", "USE_LOCK",
                                               "USE_SWITCH", "USE_URN", "USE_JAR", "USE_TOME", "USE_FOUNTAIN",
                                               "USE_BELL", "USE_PLANK", "USE_FALLEN",
                                               "TWR_HERO", "TWR_GRUNT", "WATCHER_TARGET", "PROJ_LASER", "ENEMY_ROTATIVE_TOWER_ARM", "TWR_ROTATIVE_DUAL", "TWR_ROTATIVE_SINGLE", "TWR_ROTATIVE_ONE", "TWR_ROTATIVE_BARE", "SKELETONHEAD_RAY", "TWR_DAMAGE_RAY", "TOTEMSLOW_RAY", "TOTEM_SLOW", "TWR_TOTEM_PARENT", "TWR_WALL", "TWR_SNAKE_LINK", "TWR_SNAKE_TAIL", "TWR_SNAKE", "TWR_SNAKE_TIGHT", "TWR_SNAKE_NONE", "TWR_SNAKE_ONE", "TWR_SNAKE_CHAIN", "TWR_SNAKE_LAST", "TWR_SNAKE_DRAG",
                                               "DOOR_AUTO", "DOOR_GHOST", "DOOR_FOE"};
    // The order is compared as well as the names. An archetype added to the test index belongs in
    // the list at the same place, and the ids after it move up by one.
    EXPECT_EQ(Names(manager), expected);
    for (std::uint32_t id = 0; id < manager.GetArchetypeCount(); ++id) {
        const CArchetype* archetype = manager.GetArchetype(static_cast<std::uint16_t>(id));
        // Position, stored id and lookup by name must all lead to the same object.
        EXPECT_EQ(archetype->GetId(), id);
        EXPECT_EQ(manager.FindArchetype(archetype->GetName()), archetype);
    }
    // The first id past the end, and below it the highest one 16 bits can hold; both must give
    // null.
    EXPECT_EQ(manager.GetArchetype(static_cast<std::uint16_t>(expected.size())), nullptr);
    EXPECT_EQ(manager.GetArchetype(0xFFFF), nullptr);
    EXPECT_EQ(manager.FindArchetype("NO_PROFILE"), nullptr);
    EXPECT_EQ(manager.FindArchetype("nobody"), nullptr);
    // The first file of a name keeps it.
    EXPECT_EQ(Get("DUPLICATE")->GetPriority(), 1);
    EXPECT_NE(manager.GetGameInfo(), nullptr);
    EXPECT_TRUE(manager.IsLoaded());
}

TEST_F(ArchetypeManagerTest, FailsWithoutAnIndexAndClearsEverything)
{
    Load();
    // Clearing takes the game info along with the archetypes. The failed load further down has to
    // leave the manager just as empty, so that no half-loaded state remains.
    manager.Clear();
    EXPECT_EQ(manager.GetArchetypeCount(), 0u);
    EXPECT_EQ(manager.GetGameInfo(), nullptr);
    EXPECT_FALSE(manager.IsLoaded());

    // Removed after Clear, so the load below starts from an empty manager and finds no index.
    std::filesystem::remove(DataPath("Archetypes/Index.def"));
    EXPECT_FALSE(manager.LoadArchetypes());
    EXPECT_EQ(manager.GetArchetypeCount(), 0u);
    EXPECT_EQ(manager.GetGameInfo(), nullptr);
}

TEST_F(ArchetypeManagerTest, ReadsAtMostTheIdLimitOfIndexEntries)
{
    // Files at the first and last place within the limit load; the one past
    // it is never read. The others name no file, which fails fast.
    Rewrite("Archetypes/Cap/First.def", "*NAME \"FIRST\" *ENTITY_PROFILE \"STATIC\" *ROGUE_LIKE_TEXTURE \"\"\n");
    Rewrite("Archetypes/Cap/Last.def", "*NAME \"LAST\" *ENTITY_PROFILE \"STATIC\" *ROGUE_LIKE_TEXTURE \"\"\n");
    Rewrite("Archetypes/Cap/Beyond.def", "*NAME \"BEYOND\" *ENTITY_PROFILE \"STATIC\" *ROGUE_LIKE_TEXTURE \"\"\n");
    std::string index;
    // A rough size that saves regrowth; the string can still grow past it.
    index.reserve((CArchetypeManager::kMaxArchetypes + 1) * 12);
    index += "{ *FILE \"Archetypes/Cap/First.def\" }\n";
    // First is entry 0 and this loop adds entries 1 to kMaxArchetypes - 2. Last is then entry
    // kMaxArchetypes - 1, the final one to be read, and Beyond falls just outside.
    for (std::uint32_t i = 1; i + 1 < CArchetypeManager::kMaxArchetypes; ++i)
        index += "{ *FILE \"x\" }\n";
    index += "{ *FILE \"Archetypes/Cap/Last.def\" }\n";
    index += "{ *FILE \"Archetypes/Cap/Beyond.def\" }\n";
    Rewrite("Archetypes/Index.def", index);

    Load();
    // The limit counts index entries, not archetypes that load: with two ids in use, Beyond is
    // still left out.
    EXPECT_EQ(Names(manager), (std::vector<std::string>{"FIRST", "LAST"}));
}

TEST_F(ArchetypeManagerTest, AnArchetypeWithoutANameTakesTheDefaultAndASecondIsDropped)
{
    Load();
    const CArchetype* unnamed = Get(CArchetype::kDefaultName);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetEntityProfile(), 10);

    Rewrite("Archetypes/Test/Unnamed2.def", "*ENTITY_PROFILE \"STATIC\"\n");
    // Taken before the second unnamed file is loaded, to show that a refused file uses up no id.
    const std::uint32_t count = manager.GetArchetypeCount();
    EXPECT_EQ(manager.LoadArchetypeFile("Archetypes/Test/Unnamed2.def"), nullptr);
    EXPECT_EQ(manager.GetArchetypeCount(), count);
    // The default name follows the rule for any taken name: the archetype that had it first keeps
    // it.
    EXPECT_EQ(Get(CArchetype::kDefaultName), unnamed);
}

TEST_F(ArchetypeManagerTest, KeysTakeTheirDefaultsInARootWithoutThem)
{
    // This name is not among those the index yields, so the file is loaded by its path further
    // down.
    Rewrite("Archetypes/Test/Bare.def", "*NAME \"BARE\" *ENTITY_PROFILE \"PORTAL\"\n");
    Load();
    const CArchetype* bare = manager.LoadArchetypeFile("Archetypes/Test/Bare.def");
    ASSERT_NE(bare, nullptr);
    // A root has no base to wait for, so it can be used as soon as its file is loaded.
    EXPECT_TRUE(bare->IsUsable());
    EXPECT_EQ(bare->GetEntityProfile(), 18);
    EXPECT_EQ(bare->GetExtrapolationMode(), 0);
    EXPECT_EQ(bare->GetDefaultTeam(), 0);
    EXPECT_EQ(bare->GetOnlineRefreshRate(), 1);
    EXPECT_EQ(bare->GetPriority(), 0);
    EXPECT_EQ(bare->GetMaxExtrapolationMs(), 100u);
    EXPECT_FLOAT_EQ(bare->GetOnlineRadius(), 1.0f);
    EXPECT_FLOAT_EQ(bare->GetAppearingTime(), 0.0f);
    EXPECT_TRUE(bare->IsInitiallyVisible());
    EXPECT_TRUE(bare->SendsRotationSpeed());
    // One expectation covers the flags that are off by default. The two checked just above are on
    // by default, so a file has to switch them off.
    EXPECT_FALSE(bare->IsPlayer() || bare->IsBoss() || bare->IgnoresEvade() || bare->IgnoresDelay() ||
                 bare->RegistersOnlyChildren() || bare->IsAlwaysUpdate() || bare->IsAlwaysPersist() ||
                 bare->IsPersistWithParent() || bare->HasLagCompensation() ||
                 bare->HasProjectileLagCompensation() || bare->IsSimpleOnlineEntity() || bare->LerpsPosOnClient() ||
                 bare->HandlesUnderCursor() || bare->UsesRogueLikePlayerColor());
    EXPECT_EQ(bare->GetRogueLikeTexture(), CArchetype::kDefaultRogueLikeTexture);
    const CColor white{1, 1, 1, 1};
    EXPECT_EQ(bare->GetRogueLikeColor().ToARGB(), white.ToARGB());
    // -1 means that no texture is held; loading a file does not acquire one.
    EXPECT_EQ(bare->GetRogueLikeTextureHandle(), -1);
    // An empty definition set: no client part, and client only by vacuity.
    EXPECT_FALSE(bare->HasClientPart());
    EXPECT_TRUE(bare->IsClientOnly());
    EXPECT_EQ(bare->GetReloadCount(), 0u);
}

TEST_F(ArchetypeManagerTest, NameTableKeysOutsideTheirTablesAreUnsetAndInherited)
{
    Load();
    struct SCase {
        const char* name;
        std::int32_t profile;
        std::uint8_t team;
        std::int32_t extrapolation;
    };
    // Profile, team and mode as they stand after the bases are resolved. BASE_ACTOR gives 0, 2 and
    // 1 to compare with: ENEMY ends up with the same three, and PLAYER differs in its team.
    const SCase cases[] = {
        // A root reads an unknown team or mode as 0.
        {"WALL", 2, 0, 0},
        // Derived: a misspelt profile, an unknown team and an unknown mode
        // each take the base's; a known name stays.
        {"PLAYER", 0, 1, 1},
        {"ENEMY", 0, 2, 1},
        {"BASE_ACTOR", 0, 2, 1},
    };
    for (const SCase& c : cases) {
        const CArchetype* archetype = Get(c.name);
        ASSERT_NE(archetype, nullptr) << c.name;
        EXPECT_EQ(archetype->GetEntityProfile(), c.profile) << c.name;
        EXPECT_EQ(archetype->GetDefaultTeam(), c.team) << c.name;
        EXPECT_EQ(archetype->GetExtrapolationMode(), c.extrapolation) << c.name;
    }
    // PLAYER's other keys show that a name it got wrong does not cost it the rest of its values.
    const CArchetype* player = Get("PLAYER");
    EXPECT_TRUE(player->IsPlayer());
    EXPECT_TRUE(player->HasLagCompensation());
    EXPECT_EQ(player->GetPriority(), 3);
    EXPECT_FLOAT_EQ(player->GetOnlineRadius(), 2.5f);
    EXPECT_EQ(player->GetRogueLikeTexture(), "");
}

TEST_F(ArchetypeManagerTest, ARootWithoutAKnownCollisionGroupIsLeftOut)
{
    Load();
    // Counted after the load, so that the three refusals below can be shown to add nothing.
    const std::uint32_t count = manager.GetArchetypeCount();
    // The group in the wrong case, no group, and a number in place of a name. Names are matched
    // with their case, and a bare 0 is refused although CHARACTERS, the group of BASE_ACTOR, has
    // that number.
    const char* const roots[] = {
        "*NAME \"MISSPELT\" *ENTITY_PROFILE \"characters\"\n",
        "*NAME \"ABSENT\"\n",
        "*NAME \"NUMBER\" *ENTITY_PROFILE 0\n",
    };
    for (const char* text : roots) {
        Rewrite("Archetypes/Test/Root.def", text);
        EXPECT_EQ(manager.LoadArchetypeFile("Archetypes/Test/Root.def"), nullptr) << text;
    }
    EXPECT_EQ(manager.GetArchetypeCount(), count);
    // The same fault in a derived archetype takes the base's group.
    Rewrite("Archetypes/Test/Derived.def", "*NAME \"DERIVED\" *BASE_ARCHETYPE \"WALL\" *ENTITY_PROFILE \"wall\"\n");
    CArchetype* derived = manager.LoadArchetypeFile("Archetypes/Test/Derived.def");
    ASSERT_NE(derived, nullptr);
    // The base is resolved by hand for a file loaded on its own. The 2 checked next is WALL's
    // group, which comes over in this step.
    EXPECT_TRUE(derived->ResolveBase());
    EXPECT_EQ(derived->GetEntityProfile(), 2);
}

TEST_F(ArchetypeManagerTest, OneColourChannelAloneLeavesTheOthersAtTheirDefaults)
{
    Load();
    // RED_TINT derives from BASE_ACTOR, yet its green, blue and alpha are 1 and not the 0.3, 0.4
    // and 0.5 that PLAYER inherits. A colour comes from the base as a whole or not at all, and one
    // given channel is enough to stop it.
    const CColor tinted = Get("RED_TINT")->GetRogueLikeColor();
    EXPECT_FLOAT_EQ(tinted.r, 0.5f);
    EXPECT_FLOAT_EQ(tinted.g, 1.0f);
    EXPECT_FLOAT_EQ(tinted.b, 1.0f);
    EXPECT_FLOAT_EQ(tinted.a, 1.0f);
    // Without any channel the whole colour is the base's.
    const CColor inherited = Get("PLAYER")->GetRogueLikeColor();
    EXPECT_FLOAT_EQ(inherited.r, 0.2f);
    EXPECT_FLOAT_EQ(inherited.g, 0.3f);
    EXPECT_FLOAT_EQ(inherited.b, 0.4f);
    EXPECT_FLOAT_EQ(inherited.a, 0.5f);
}

TEST_F(ArchetypeManagerTest, AChainTakesTheNearestValueAndDefinitionOfEachKind)
{
    Load();
    // C is based on B and B on A, but the index lists them as C, B, A. Bases therefore have to be
    // found after the files are loaded, not while each one is read.
    const CArchetype* a = Get("CHAIN_A");
    const CArchetype* b = Get("CHAIN_B");
    const CArchetype* c = Get("CHAIN_C");
    for (const CArchetype* archetype : {a, b, c})
        EXPECT_TRUE(archetype->IsUsable()) << archetype->GetName();
    EXPECT_EQ(c->GetBase(), b);
    EXPECT_EQ(b->GetBase(), a);
    EXPECT_EQ(c->GetPriority(), 7);
    EXPECT_TRUE(c->IsAlwaysPersist());
    // Inheritance runs from the base to what derives from it: a value that C has does not reach A.
    EXPECT_FALSE(a->IsAlwaysPersist());
    EXPECT_EQ(c->GetEntityProfile(), 4);
    EXPECT_EQ(c->GetRogueLikeTexture(), "");

    struct SCase {
        EComponentType type;
        const CArchetype* owner; // whose definition C holds
        float speed;
    };
    // The speed tells whose definition came through: 1 for A's, 2 for B's and 3 for C's. Where
    // several links of the chain have the same kind, the one closest to C is expected.
    const SCase cases[] = {
        {COMPONENT_LIFE_TIME, a, 1.0f},
        {COMPONENT_PHYSIC, b, 2.0f},
        {COMPONENT_STATS, c, 3.0f},
        {COMPONENT_ANIMATION, b, 2.0f},
    };
    // Four kinds and no more: a closer definition takes the place of a farther one of its kind and
    // is not added beside it.
    EXPECT_EQ(c->GetComponentDefSet()->GetDefs().size(), std::size(cases));
    for (const SCase& entry : cases) {
        const IComponentDef* def = c->GetComponentDef(entry.type);
        ASSERT_NE(def, nullptr) << entry.type;
        EXPECT_FLOAT_EQ(SpeedOf(def), entry.speed) << entry.type;
        // Shared, not copied.
        EXPECT_EQ(def, entry.owner->GetComponentDef(entry.type)) << entry.type;
        EXPECT_EQ(c->FindComponentDef(entry.type, entry.type), def) << entry.type;
    }
    // A kind that no link of the chain has gives null, so callers must be ready for it.
    EXPECT_EQ(c->GetComponentDef(COMPONENT_DOOR), nullptr);
    EXPECT_FALSE(c->HasFocusPoint());
}

TEST_F(ArchetypeManagerTest, ACyclicPairResolvesNeitherAndKeepsItsOwnKeys)
{
    Load();
    const CArchetype* a = Get("CYCLE_A");
    const CArchetype* b = Get("CYCLE_B");
    // Valid and usable are two things: the file of CYCLE_A loaded, but its base could not be
    // resolved.
    EXPECT_TRUE(a->IsValid());
    EXPECT_FALSE(a->IsUsable());
    EXPECT_FALSE(b->IsUsable());
    EXPECT_EQ(a->GetPriority(), 11);
    EXPECT_FALSE(a->IsAlwaysPersist());
    EXPECT_EQ(b->GetPriority(), 0);
    EXPECT_TRUE(b->IsAlwaysPersist());
    // One definition each, so neither took over the other's. The priorities and flags above show
    // the same for plain values: A keeps its 11 and B stays at 0.
    EXPECT_EQ(a->GetComponentDefSet()->GetDefs().size(), 1u);
    EXPECT_EQ(b->GetComponentDefSet()->GetDefs().size(), 1u);
    // Resolving everything again still fails as long as the pair is loaded.
    EXPECT_FALSE(manager.ResolveAllBases());
    // An archetype based on itself is the shortest cycle.
    Rewrite("Archetypes/Test/Self.def", "*NAME \"SELF\" *BASE_ARCHETYPE \"SELF\"\n");
    CArchetype* self = manager.LoadArchetypeFile("Archetypes/Test/Self.def");
    ASSERT_NE(self, nullptr);
    // Asked twice, because the second call must not take the failed first one for finished work.
    EXPECT_FALSE(self->ResolveBase());
    EXPECT_FALSE(self->ResolveBase());
}

TEST_F(ArchetypeManagerTest, ClientPartsAreFoundOverTheMergedSet)
{
    Load();
    struct SCase {
        const char* name;
        bool clientPart;
        bool clientOnly;
    };
    // PLAYER has client definitions beside others, so it has a client part without being client
    // only. The last two have no client definition and answer no to both.
    const SCase cases[] = {
        {"SPARK", true, true},
        {"PLAYER", true, false},
        {"BASE_ACTOR", false, false},
        {"ENEMY", false, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Get(c.name)->HasClientPart(), c.clientPart) << c.name;
        EXPECT_EQ(Get(c.name)->IsClientOnly(), c.clientOnly) << c.name;
    }
}

TEST_F(ArchetypeManagerTest, AcquiringTwiceAndReleasingOnceKeepsTheResources)
{
    Load();
    const std::uint16_t wall = Get("WALL")->GetId();
    EXPECT_TRUE(manager.AcquireArchetype(wall));
    EXPECT_TRUE(manager.AcquireArchetypeByName("WALL"));
    // Two acquisitions, by id and by name, but one entry in the log: the resources are taken once
    // for the first holder and then only counted.
    EXPECT_EQ(Reached("AcquireResources"), (std::vector<int>{COMPONENT_PHYSIC}));
    EXPECT_EQ(meta.textures.Count("Textures/RogueLike/Wall.tex"), 1);
    EXPECT_NE(Get("WALL")->GetRogueLikeTextureHandle(), -1);

    manager.ReleaseArchetype(wall);
    // One holder is left, so nothing may reach the definitions yet. The release by name that
    // follows is the last and frees the texture and its handle.
    EXPECT_TRUE(Reached("ReleaseResources").empty());
    EXPECT_EQ(meta.textures.Count("Textures/RogueLike/Wall.tex"), 1);
    manager.ReleaseArchetypeByName("WALL");
    EXPECT_EQ(Reached("ReleaseResources"), (std::vector<int>{COMPONENT_PHYSIC}));
    EXPECT_EQ(meta.textures.Count("Textures/RogueLike/Wall.tex"), 0);
    EXPECT_EQ(Get("WALL")->GetRogueLikeTextureHandle(), -1);

    // At 0, and for ids and names that are not archetypes, nothing happens.
    manager.ReleaseArchetype(wall);
    manager.ReleaseArchetype(0xFFFF);
    manager.ReleaseArchetypeByName("nobody");
    // The log runs on from above, so the single entry is the earlier release and the three calls
    // before this line added none.
    EXPECT_EQ(Reached("ReleaseResources").size(), 1u);
    // A release at 0 must not take the unsigned count below zero, where it would wrap to a huge
    // number.
    EXPECT_EQ(Get("WALL")->GetAcquireCount(), 0u);
    // An id or name that leads to no archetype makes an acquisition fail, while the release calls
    // above simply do nothing.
    EXPECT_FALSE(manager.AcquireArchetype(0xFFFF));
    EXPECT_FALSE(manager.AcquireArchetypeByName("nobody"));
}

TEST_F(ArchetypeManagerTest, AnEmptyRogueLikeTextureAcquiresNoTexture)
{
    Load();
    EXPECT_TRUE(manager.AcquireArchetypeByName("PLAYER"));
    // The definitions are still acquired below, so a texture is not a condition for the
    // acquisition to succeed.
    EXPECT_TRUE(meta.textures.log.empty());
    // The inherited definitions are acquired with the archetype's own.
    std::vector<int> acquired = Reached("AcquireResources");
    // The order in which definitions are acquired is not part of the rule, so both sides are
    // compared sorted. The expected list has to be in ascending order of its type numbers.
    std::sort(acquired.begin(), acquired.end());
    EXPECT_EQ(acquired, (std::vector<int>{COMPONENT_LIFE_TIME, COMPONENT_VISUALIZATION, COMPONENT_BRAIN_PLAYER,
                                          COMPONENT_PHYSIC, COMPONENT_STATS}));
    manager.ReleaseArchetypeByName("PLAYER");
    EXPECT_EQ(Reached("ReleaseResources").size(), 5u);
}

TEST_F(ArchetypeManagerTest, AFailedFirstAcquisitionIsTriedAgainByTheNext)
{
    Load();
    meta.textures.missing.insert("Textures/RogueLike/Wall.tex");
    CArchetype* wall = Get("WALL");
    EXPECT_FALSE(wall->Acquire());
    // A failed acquisition is counted as well, so whoever made it owes a release just as after a
    // successful one.
    EXPECT_EQ(wall->GetAcquireCount(), 1u);
    // Still nothing loaded: the second acquisition must not answer true.
    EXPECT_FALSE(wall->Acquire());
    EXPECT_EQ(wall->GetAcquireCount(), 2u);
    meta.textures.missing.clear();
    EXPECT_TRUE(wall->Acquire());
    EXPECT_EQ(wall->GetAcquireCount(), 3u);
    EXPECT_EQ(meta.textures.Count("Textures/RogueLike/Wall.tex"), 1);
    // Each attempt dropped what the one before left: one acquisition of the
    // definition is held.
    EXPECT_EQ(wall->GetComponentDef(COMPONENT_PHYSIC)->GetAcquireCount(), 1u);
    // Three releases for three acquisitions, the two failed ones included. After the last, neither
    // the texture nor the definition may still be held.
    for (int i = 0; i < 3; ++i)
        wall->Release();
    EXPECT_EQ(wall->GetAcquireCount(), 0u);
    EXPECT_EQ(meta.textures.Count("Textures/RogueLike/Wall.tex"), 0);
    EXPECT_EQ(wall->GetComponentDef(COMPONENT_PHYSIC)->GetAcquireCount(), 0u);
}

namespace {

// Acquires the archetype it names while its own archetype is being acquired.
class CSelfAcquiringDef : public CLiveDef {
public:
    using CLiveDef::CLiveDef;
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        // The name has to be kept at load time, since AcquireResources and ReleaseResources get no
        // parameters to read it from.
        target = params.GetString("SPAWN", "");
        return CLiveDef::Load(params, archetypeName);
    }
    bool AcquireResources() override
    {
        // Runs inside the acquisition of the same archetype, so this call comes back to an
        // archetype that is halfway through. The answer is kept for the test to look at
        // afterwards.
        inner = GetArchetypeManager()->AcquireArchetypeByName(target);
        // Read while the outer acquisition is still running, to show that the nested one did not
        // raise the count.
        countDuring = GetArchetypeManager()->FindArchetype(target)->GetAcquireCount();
        return CLiveDef::AcquireResources();
    }
    void ReleaseResources() override
    {
        // The counterpart of the nested acquisition, made while the archetype is being released.
        // It must not start a second release or lower the count again.
        GetArchetypeManager()->ReleaseArchetypeByName(target);
        CLiveDef::ReleaseResources();
    }

    std::string target;
    bool inner = false;
    std::uint32_t countDuring = 0;
};

// Has the form that classes.Def takes, so a definition of this class is built whenever a file
// names the type it is registered for.
IComponentDef* MakeSelfAcquiringDef(CArchetypeManager* manager)
{
    return new CSelfAcquiringDef(manager, COMPONENT_SPAWN_ON_CREATE, COMPONENT_SPAWN_ON_CREATE);
}

} // namespace

TEST_F(ArchetypeManagerTest, ADefinitionThatAcquiresItsOwnArchetypeDoesNotRecurse)
{
    // Has to come before any file is loaded, because the definition is built while Spawner.def is
    // being read.
    classes.Def(COMPONENT_SPAWN_ON_CREATE, &MakeSelfAcquiringDef);
    // SPAWN names the very archetype it stands in, which makes the shortest possible loop of
    // acquisitions.
    Rewrite("Archetypes/Test/Spawner.def", "*NAME \"SPAWNER\" *ENTITY_PROFILE \"STATIC\" *ROGUE_LIKE_TEXTURE \"\"\n"
                                           "*COMPONENTS { { *COMPONENT \"SPAWN_ON_CREATE\" *PARAMS { *SPAWN "
                                           "\"SPAWNER\" } } }\n");
    Load();
    CArchetype* spawner = manager.LoadArchetypeFile("Archetypes/Test/Spawner.def");
    ASSERT_NE(spawner, nullptr);
    // The plain cast holds because the registration above ties this type to CSelfAcquiringDef.
    auto* def = static_cast<CSelfAcquiringDef*>(spawner->GetComponentDef(COMPONENT_SPAWN_ON_CREATE));
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(spawner->Acquire());
    // The nested call answers true and leaves the count at 1, both during and after the outer one.
    // If it were counted, the single release below could not bring the archetype back to 0 and its
    // resources would stay held.
    EXPECT_TRUE(def->inner);
    EXPECT_EQ(def->countDuring, 1u);
    EXPECT_EQ(spawner->GetAcquireCount(), 1u);
    spawner->Release();
    EXPECT_EQ(spawner->GetAcquireCount(), 0u);
    // The nested release ran during the outer one, and the definition still ends at 0.
    EXPECT_EQ(def->GetAcquireCount(), 0u);
}

TEST_F(ArchetypeManagerTest, PreloadAcquiresTheListedArchetypesAndReleasesThemInReverse)
{
    Load();
    // Uses the preload list that comes with the test data; the rest of the test replaces it.
    EXPECT_TRUE(manager.PreloadArchetypes());
    manager.ReleasePreloadedArchetypes();

    // The unknown name stands between two known ones, so PLAYER can be acquired only if the
    // preload goes on after the failure.
    Rewrite("Archetypes/Preload.def", "{ *NAME \"WALL\" }\n{ *NAME \"NOBODY\" }\n{ *NAME \"PLAYER\" }\n");
    // An unknown name fails the preload after every name was tried.
    EXPECT_FALSE(manager.PreloadArchetypes());
    EXPECT_EQ(Get("WALL")->GetAcquireCount(), 1u);
    EXPECT_EQ(Get("PLAYER")->GetAcquireCount(), 1u);
    // Emptied so that the log checked below holds just the releases.
    ComponentTest::Log().clear();
    // A preload that failed still holds what it did acquire, so it is released like a successful
    // one.
    manager.ReleasePreloadedArchetypes();
    EXPECT_EQ(Get("WALL")->GetAcquireCount(), 0u);
    EXPECT_EQ(Get("PLAYER")->GetAcquireCount(), 0u);
    // PLAYER's five definitions went first, WALL's one last.
    const std::vector<int> released = Reached("ReleaseResources");
    // Five definitions of PLAYER and one of WALL. WALL was acquired first, so its physic
    // definition has to be the last entry.
    ASSERT_EQ(released.size(), 6u);
    EXPECT_EQ(released.back(), COMPONENT_PHYSIC);

    std::filesystem::remove(DataPath("Archetypes/Preload.def"));
    // A missing list is a failure too, unlike a list with nothing in it to acquire.
    EXPECT_FALSE(manager.PreloadArchetypes());
}

TEST_F(ArchetypeManagerTest, LoadsArchetypeSetsOwnedByTheCaller)
{
    Load();
    // The manager does not keep the set: the caller owns the pointer, hence the unique_ptr.
    std::unique_ptr<CArchetypeSet> set(manager.LoadArchetypeSet("ArchetypeSets/Enemies.def"));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->IsLoaded());
    EXPECT_EQ(set->GetEntries().size(), 3u);
    // A file that is not there gives null and not an empty set, so the result has to be checked
    // before use.
    EXPECT_EQ(manager.LoadArchetypeSet("ArchetypeSets/Missing.def"), nullptr);
}

TEST_F(ArchetypeManagerTest, FileTimesComeFromTheDiskAndAreZeroInAPack)
{
    Rewrite("Archetypes/Test/Packed.def", "*NAME \"PACKED\" *ENTITY_PROFILE \"STATIC\" *ROGUE_LIKE_TEXTURE \"\"\n");
    const std::string source = scratch.Path("pack-src/");
    // The packed copy is made from the disk file, so both start out with the same text.
    scratch.Write("pack-src/Archetypes/Test/Packed.def", TestSupport::ReadFile(DataPath("Archetypes/Test/Packed.def")));
    FilesTest::BuildArchive(DataRoot() + "DataCommon/archetypes.pak", source);
    // Mounted again after the archive is built, so that the file system takes it up. The next line
    // checks that the file really is found in the pack, on which the rest of the test depends.
    Mount();
    ASSERT_TRUE(GetFileSystem()->IsInPack("Archetypes/Test/Packed.def"));

    // Zero covers three cases, a packed file, a missing one and a null path, so it means that
    // there is no disk time to compare. The only other answer here is that of Wall.def, which lies
    // on the disk.
    EXPECT_EQ(GetFileModificationTime("Archetypes/Test/Packed.def"), 0u);
    EXPECT_NE(GetFileModificationTime("Archetypes/Test/Wall.def"), 0u);
    EXPECT_EQ(GetFileModificationTime("Archetypes/Test/Missing.def"), 0u);
    EXPECT_EQ(GetFileModificationTime(nullptr), 0u);

    Load();
    CArchetype* packed = manager.LoadArchetypeFile("Archetypes/Test/Packed.def");
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->GetFileTime(), 0u);
    // Its disk copy changes; the packed file is what loads, and never counts.
    Rewrite("Archetypes/Test/Packed.def", "*NAME \"PACKED\" *ENTITY_PROFILE \"PORTAL\"\n");
    // The copy on the disk now has another profile, but the archetype came from the pack with a
    // time of 0, so a disk time must not count as a change.
    EXPECT_FALSE(packed->HasChangedOnDisk());
    manager.MarkChangedArchetypes();
    EXPECT_FALSE(packed->IsMarkedChanged());
}

TEST_F(ArchetypeManagerTest, ALongPathIsNotCutToNameAnotherFile)
{
    // A file whose whole name is exactly the first 255 bytes of a longer
    // path that names nothing.
    const std::string folder = DataPath("Archetypes/");
    // Keeps the subtraction below from wrapping, since both sizes are unsigned, and leaves at
    // least 56 letters for the file name.
    ASSERT_LT(folder.size(), 200u);
    // Brings the full path to exactly 255 bytes: a folder path of 60 bytes, for example, gets 195
    // letters.
    const std::string prefix(255 - folder.size(), 'a');
    Rewrite("Archetypes/" + prefix, "*NAME \"CUT\"\n");
    // Shows that the file with the short path is there and has a time. Without this, the zero
    // expected below could just mean that nothing was written.
    ASSERT_NE(GetFileModificationTime(("Archetypes/" + prefix).c_str()), 0u);
    // If the path were cut at 255 bytes, this would find the file above and give its time.
    EXPECT_EQ(GetFileModificationTime(("Archetypes/" + prefix + "b.def").c_str()), 0u);
}

TEST_F(ArchetypeManagerTest, HotReloadOfABaseReloadsItsDescendantsLeavingNoDefinitionInUse)
{
    Load();
    // Stand-ins for entities: they hold their archetype and its definitions.
    struct SUser {
        CArchetype* archetype;
        std::vector<const IComponentDef*> defs;
    };
    std::vector<SUser> users;
    // The first four are BASE_ACTOR and archetypes derived from it. WALL and CHAIN_C have nothing
    // to do with it and must come through the reload untouched.
    for (const char* name : {"BASE_ACTOR", "PLAYER", "ENEMY", "RED_TINT", "WALL", "CHAIN_C"})
        users.push_back({Get(name), {}});
    // Acquires the archetype and copies the pointers of its definitions. The user owns none of
    // them, so the copies are good only until that archetype is reloaded.
    auto take = [](SUser& user) {
        EXPECT_TRUE(user.archetype->Acquire()) << user.archetype->GetName();
        const auto& defs = user.archetype->GetComponentDefSet()->GetDefs();
        user.defs.assign(defs.begin(), defs.end());
    };
    for (SUser& user : users)
        take(user);

    // The new text raises the priority to 5, sets the speed of physic to 4 and has no other
    // definition, so values that change and definitions that vanish are both covered.
    Rewrite("Archetypes/Test/BaseActor.def", "*NAME \"BASE_ACTOR\" *ENTITY_PROFILE \"CHARACTERS\" *PRIORITY 5\n"
                                             "*ROGUE_LIKE_TEXTURE \"\"\n"
                                             "*COMPONENTS { { *COMPONENT \"PHYSIC\" *PARAMS { *SPEED 4 } } }\n");
    // Step 1: the changed file and every archetype derived from it.
    manager.MarkChangedArchetypes();
    for (const SUser& user : users) {
        const bool derived = user.archetype->GetName() != "WALL" && user.archetype->GetName() != "CHAIN_C";
        EXPECT_EQ(user.archetype->IsMarkedChanged(), derived) << user.archetype->GetName();
    }
    // Step 2: the users of marked archetypes let go.
    for (SUser& user : users) {
        if (user.archetype->IsMarkedChanged()) {
            // Must come before the reload, which replaces the definitions: a pointer kept across
            // it would lead to one that no longer exists.
            user.archetype->Release();
            // The empty list also marks this user for step 4, where those without definitions take
            // them anew.
            user.defs.clear();
        }
    }
    EXPECT_TRUE(manager.ReloadChangedArchetypes());
    // Step 4: they take the new definitions.
    for (SUser& user : users) {
        if (user.defs.empty())
            take(user);
    }
    for (const SUser& user : users) {
        // Looks the pointer up among the definitions that exist now, without following it. WALL
        // and CHAIN_C kept their old pointers, so this also shows that the reload left their
        // definitions alone.
        for (const IComponentDef* def : user.defs)
            EXPECT_TRUE(CLiveDef::Live().contains(def)) << user.archetype->GetName();
        EXPECT_TRUE(user.archetype->IsUsable()) << user.archetype->GetName();
        // Both marks are gone once the reload is over; if they stayed, the next round would treat
        // these archetypes as changed again.
        EXPECT_FALSE(user.archetype->IsMarkedChanged() || user.archetype->WasReloaded());
    }
    const CArchetype* player = Get("PLAYER");
    // PLAYER's own file did not change, yet it counts a reload, because what it inherited had to
    // be merged again.
    EXPECT_EQ(player->GetReloadCount(), 1u);
    EXPECT_EQ(Get("WALL")->GetReloadCount(), 0u);
    EXPECT_EQ(player->GetPriority(), 5);
    EXPECT_EQ(Get("RED_TINT")->GetPriority(), 5);
    // PLAYER had this one through its base, and it disappears with the base's.
    EXPECT_EQ(player->GetComponentDef(COMPONENT_LIFE_TIME), nullptr);
    const IComponentDef* physic = Get("BASE_ACTOR")->GetComponentDef(COMPONENT_PHYSIC);
    EXPECT_FLOAT_EQ(SpeedOf(physic), 4.0f);
    // After the reload the definition is shared again: PLAYER points at the base's new object and
    // not at a copy.
    EXPECT_EQ(player->GetComponentDef(COMPONENT_PHYSIC), physic);
    // One acquisition for each of the four archetypes that share it.
    EXPECT_EQ(physic->GetAcquireCount(), 4u);
    for (SUser& user : users)
        user.archetype->Release();
    EXPECT_EQ(physic->GetAcquireCount(), 0u);
}

TEST_F(ArchetypeManagerTest, AReloadedDerivedArchetypeStillAcquiredAcquiresWhatItInherits)
{
    Load();
    // Held by something that does not let go during a reload (a spawning
    // definition, the preload list).
    CArchetype* player = Get("PLAYER");
    // This acquisition is kept through the whole reload, unlike those of the users in the previous
    // test.
    ASSERT_TRUE(player->Acquire());
    Rewrite("Archetypes/Test/BaseActor.def", "*NAME \"BASE_ACTOR\" *ENTITY_PROFILE \"CHARACTERS\"\n"
                                             "*ROGUE_LIKE_TEXTURE \"\"\n"
                                             "*COMPONENTS { { *COMPONENT \"STATS\" *PARAMS { *SPEED 6 } } }\n");
    manager.MarkChangedArchetypes();
    EXPECT_TRUE(manager.ReloadChangedArchetypes());
    // The reload keeps the count of outside holders, so the release at the end still matches the
    // one acquisition above.
    EXPECT_EQ(player->GetAcquireCount(), 1u);
    const IComponentDef* stats = player->GetComponentDef(COMPONENT_STATS);
    ASSERT_NE(stats, nullptr);
    EXPECT_FLOAT_EQ(SpeedOf(stats), 6.0f);
    // BASE_ACTOR itself is not acquired, so this 1 was taken for PLAYER by the reload. Without it,
    // PLAYER would count as acquired while its new definition had no resources.
    EXPECT_EQ(stats->GetAcquireCount(), 1u);
    // This one is PLAYER's own, as the new base has just the stats; it too must be held exactly
    // once and not twice.
    EXPECT_EQ(player->GetComponentDef(COMPONENT_BRAIN)->GetAcquireCount(), 1u);
    player->Release();
    EXPECT_EQ(stats->GetAcquireCount(), 0u);
}

TEST_F(ArchetypeManagerTest, HotReloadTakesNewValuesAndFailsForAFileThatNoLongerLoads)
{
    Load();
    CArchetype* wall = Get("WALL");
    ASSERT_TRUE(wall->Acquire());
    // Nothing changed: nothing is marked and nothing reloads.
    manager.MarkChangedArchetypes();
    EXPECT_FALSE(wall->IsMarkedChanged());
    // With nothing marked the reload succeeds without doing anything, as the count of 0 below
    // confirms.
    EXPECT_TRUE(manager.ReloadChangedArchetypes());
    EXPECT_EQ(wall->GetReloadCount(), 0u);

    // A new NAME does not move the archetype in the name map.
    Rewrite("Archetypes/Test/Wall.def", "*NAME \"FENCE\" *ENTITY_PROFILE \"STATIC_BIG\"\n"
                                        "*ROGUE_LIKE_TEXTURE \"Textures/RogueLike/Fence.tex\"\n");
    manager.MarkChangedArchetypes();
    EXPECT_TRUE(wall->IsMarkedChanged());
    EXPECT_TRUE(manager.ReloadChangedArchetypes());
    EXPECT_EQ(wall->GetEntityProfile(), 5);
    // Lookup stays tied to the name of the first load, so code that finds WALL by name goes on
    // working, and FENCE is not known.
    EXPECT_EQ(Get("WALL"), wall);
    EXPECT_EQ(manager.FindArchetype("FENCE"), nullptr);
    EXPECT_EQ(wall->GetAcquireCount(), 1u);
    // The archetype was held during the reload, so the old texture is let go and the new one
    // acquired for the same holder.
    EXPECT_EQ(meta.textures.Count("Textures/RogueLike/Wall.tex"), 0);
    EXPECT_EQ(meta.textures.Count("Textures/RogueLike/Fence.tex"), 1);

    // A file that no longer loads clears the archetype.
    std::filesystem::remove(DataPath("Archetypes/Test/Wall.def"));
    // A file that has gone counts as a change as well, otherwise the reload would not touch the
    // archetype.
    manager.MarkChangedArchetypes();
    EXPECT_FALSE(manager.ReloadChangedArchetypes());
    EXPECT_FALSE(wall->IsUsable());
    // No set at all, where an archetype without definitions would have an empty one. Whoever still
    // holds this archetype has to check before reading definitions.
    EXPECT_EQ(wall->GetComponentDefSet(), nullptr);
    // The failed reload is counted like the successful one before it.
    EXPECT_EQ(wall->GetReloadCount(), 2u);
    EXPECT_EQ(meta.textures.Count("Textures/RogueLike/Fence.tex"), 0);
    // The holder's release still balances.
    EXPECT_EQ(wall->GetAcquireCount(), 1u);
    // The resources are gone already, but the holder still has its release to make, and it must
    // bring the count to 0 without trouble.
    wall->Release();
    EXPECT_EQ(wall->GetAcquireCount(), 0u);
}

TEST_F(ArchetypeManagerTest, HotReloadEndsWithACyclicPair)
{
    Load();
    // The pair's base pointers point at each other: the reload's walk up the
    // bases must not go round for ever.
    EXPECT_TRUE(manager.ReloadChangedArchetypes());
    // Only the file of A changes. B is marked too because it is based on A, which means the walk
    // up the bases has to pass through the cycle and still come to an end.
    Rewrite("Archetypes/Test/CycleA.def", "*NAME \"CYCLE_A\" *BASE_ARCHETYPE \"CYCLE_B\" *PRIORITY 12\n");
    manager.MarkChangedArchetypes();
    EXPECT_TRUE(Get("CYCLE_A")->IsMarkedChanged());
    EXPECT_TRUE(Get("CYCLE_B")->IsMarkedChanged());
    // The reload reports whether the files loaded, not whether the bases resolved. It succeeds
    // with the cycle still in place, which shows in IsUsable alone.
    EXPECT_TRUE(manager.ReloadChangedArchetypes());
    EXPECT_EQ(Get("CYCLE_A")->GetPriority(), 12);
    EXPECT_FALSE(Get("CYCLE_A")->IsUsable());
}

TEST_F(ArchetypeManagerTest, AChangedDefinitionFileMarksItsArchetype)
{
    Rewrite("Archetypes/Test/Wall.def", "*NAME \"WALL\" *ENTITY_PROFILE \"STATIC_WALL\"\n"
                                        "*COMPONENTS { { *COMPONENT \"PHYSIC\" *PARAMS { *CHANGED_ON_DISK 1 } } }\n",
            0);
    // Wall.def is loaded after it was rewritten and is then left alone, so the mark has to come
    // from its definition and not from the file's own time.
    Load();
    manager.MarkChangedArchetypes();
    EXPECT_TRUE(Get("WALL")->IsMarkedChanged());
    // SPARK has nothing to do with the changed definition, so the mark must stay with WALL.
    EXPECT_FALSE(Get("SPARK")->IsMarkedChanged());
}

TEST_F(ArchetypeManagerTest, GettersHandOverWhatTheManagerWasGiven)
{
    CDropDefsOwner drops;
    ASSERT_TRUE(drops.Load(&manager));
    // A second manager beside the fixture's, given its own drop definitions and null for the
    // remaining two arguments, so each getter can be matched to what went in.
    CArchetypeManager other(&meta, nullptr, &drops, nullptr);
    EXPECT_EQ(other.GetMetaManager(), &meta);
    EXPECT_EQ(other.GetDropDefs(), drops.GetDropDefs());
    // Without this line, the comparison above would also pass with null on both sides.
    EXPECT_NE(other.GetDropDefs(), nullptr);
    EXPECT_EQ(other.GetPhysicWorld(), nullptr);
    EXPECT_EQ(other.GetGameInfo(), nullptr);
    EXPECT_EQ(other.CreateFallbackComponentDef(ComponentTest::ParseBlock("*COMPONENT \"X\"\n"), "A"), nullptr);
    // The fixture's manager was made without drop definitions, and handing some to the other one
    // must not change that.
    EXPECT_EQ(manager.GetDropDefs(), nullptr);
}
