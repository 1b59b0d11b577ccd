/*
 * Exercises the factory that turns a parsed COMPONENT block into a definition, then the default
 * queries and the counted resources of a definition. The factory tests share a fixture that
 * registers one test class, PHYSIC, and gives the manager a fallback that makes LIGHT only, so the
 * result shows which route a key took. The fallback adds its calls to a static list and the test
 * definitions write to the shared log; both outlive a single test, so the fixture empties them
 * first. The remaining tests build definitions directly and read their counters.
 */
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/PersistentEvent.h"
#include "tests/game/components/ComponentTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ComponentTest;
using DefinitionBlock::CDefNodeRef;

namespace {

struct SFallbackCall {
    std::string component;
    std::string archetypeName;
    CArchetypeManager* manager;
};

// The fallback is a free function with no object to keep state in, so its calls collect in a
// static list that the tests clear.
std::vector<SFallbackCall>& FallbackCalls()
{
    static std::vector<SFallbackCall> calls;
    return calls;
}

// Like the client factory: knows LIGHT only.
IComponentDef* LightOnlyFallback(CArchetypeManager* manager, const CDefNodeRef& block, const std::string& archetypeName)
{
    // A block without COMPONENT reads as "NULL" here, so the list cannot tell a missing key from
    // one written as "NULL".
    const std::string component = block.GetString("COMPONENT", "NULL");
    FallbackCalls().push_back({component, archetypeName, manager});
    if (component != "LIGHT")
        return nullptr;
    return MakeTestDef<COMPONENT_LIGHT>(manager);
}

IComponentDef* NoMemory(CArchetypeManager*)
{
    return nullptr;
}

// The factory hands out a definition with a count of 1, so the owner gives that reference back
// through Release instead of deleting the object.
struct SDefDeleter {
    void operator()(IComponentDef* def) const
    {
        if (def)
            def->Release();
    }
};
using DefPtr = std::unique_ptr<IComponentDef, SDefDeleter>;

class ComponentDefFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log().clear();
        FallbackCalls().clear();
    }

    DefPtr Create(const std::string& text, const std::string& archetypeName = "CRATE")
    {
        return DefPtr(CreateComponentDef(&manager, ParseBlock(text), archetypeName));
    }
    bool Logged(const std::string& entry) const
    {
        return std::find(Log().begin(), Log().end(), entry) != Log().end();
    }

    CArchetypeManager manager{nullptr, nullptr, nullptr, &LightOnlyFallback};
    // Registers PHYSIC for the length of one test, since the fixture is built anew for each.
    CScopedDefClass physic{COMPONENT_PHYSIC, &MakeTestDef<COMPONENT_PHYSIC>};
};

} // namespace

TEST_F(ComponentDefFactory, RegisteredKeyWithoutParamsLoadsEveryDefault)
{
    DefPtr def = Create("*COMPONENT \"PHYSIC\"\n");
    ASSERT_NE(def, nullptr);
    const auto* test = static_cast<const CTestDef*>(def.get());
    EXPECT_EQ(def->GetType(), COMPONENT_PHYSIC);
    EXPECT_TRUE(def->IsLoaded());
    EXPECT_FALSE(def->IsDisabledOnInit());
    EXPECT_EQ(def->GetDisablePersistentEvent(), PERSISTENT_EVENT_NONE);
    EXPECT_EQ(def->GetArchetypeName(), "CRATE");
    EXPECT_EQ(def->GetArchetypeManager(), &manager);
    EXPECT_EQ(def->GetRefCount(), 1);
    EXPECT_EQ(def->GetAcquireCount(), 0u);
    EXPECT_FLOAT_EQ(test->speed, 2.5f);
    // Load cleared through the virtual table before reading.
    EXPECT_TRUE(Logged("Clear"));
    EXPECT_TRUE(FallbackCalls().empty());
}

TEST_F(ComponentDefFactory, CommonKeysFromParams)
{
    struct SCase {
        const char* params;
        bool disableOnInit;
        std::int32_t event;
    };
    // Event names match exactly or give no event: lower case, a shortened name, a trailing blank
    // and an empty string all end in PERSISTENT_EVENT_NONE. None of them makes the load fail,
    // because each case must still produce a definition.
    const SCase cases[] = {
        {"", false, PERSISTENT_EVENT_NONE},
        {"*DISABLE_ON_INIT 1", true, PERSISTENT_EVENT_NONE},
        {"*DISABLE_ON_INIT 0", false, PERSISTENT_EVENT_NONE},
        {"*DISABLE_PERSISTENT_EVENT \"Q3_METEOROS_DISABLED\"", false, PERSISTENT_EVENT_Q3_METEOROS_DISABLED},
        {"*DISABLE_PERSISTENT_EVENT \"Q3_CANNONS_MAGNET_DISABLED\" *DISABLE_ON_INIT 1", true,
         PERSISTENT_EVENT_Q3_CANNONS_MAGNET_DISABLED},
        // Outside the table: none.
        {"*DISABLE_PERSISTENT_EVENT \"q3_heal_disabled\"", false, PERSISTENT_EVENT_NONE},
        {"*DISABLE_PERSISTENT_EVENT \"Q3_HEAL\"", false, PERSISTENT_EVENT_NONE},
        {"*DISABLE_PERSISTENT_EVENT \"Q3_HEAL_DISABLED \"", false, PERSISTENT_EVENT_NONE},
        {"*DISABLE_PERSISTENT_EVENT \"\"", false, PERSISTENT_EVENT_NONE},
        // A number is not a name.
        {"*DISABLE_PERSISTENT_EVENT 3", false, PERSISTENT_EVENT_NONE},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.params);
        DefPtr def = Create(std::string("*COMPONENT \"PHYSIC\"\n*PARAMS { *SPEED 4.0 ") + c.params + " }\n");
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->IsDisabledOnInit(), c.disableOnInit);
        EXPECT_EQ(def->GetDisablePersistentEvent(), c.event);
        // The class's own keys come from the same block.
        EXPECT_FLOAT_EQ(static_cast<const CTestDef*>(def.get())->speed, 4.0f);
    }
}

TEST_F(ComponentDefFactory, KeysWithoutAClassGoToTheFallback)
{
    struct SCase {
        const char* block;
        const char* seenByFallback; // null: the fallback is not asked
        bool made;
    };
    // Only an exact match with a registered name keeps the fallback out. "physic" in lower case
    // misses the registered PHYSIC, reaches the fallback and comes back null, while LIGHT has no
    // class here but is made by the fallback.
    const SCase cases[] = {
        {"*COMPONENT \"LIGHT\"", "LIGHT", true},
        {"*COMPONENT \"QUESTGIVER\"", "QUESTGIVER", false},
        {"*COMPONENT \"NO_SUCH_KEY\"", "NO_SUCH_KEY", false},
        {"*COMPONENT \"physic\"", "physic", false},
        {"*COMPONENT \"NULL\"", "NULL", false},
        {"*OTHER 1", "NULL", false}, // COMPONENT missing
        {"*COMPONENT \"PHYSIC\"", nullptr, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.block);
        // Emptied per case, as the check below wants exactly one call and would count those of
        // earlier cases.
        FallbackCalls().clear();
        DefPtr def = Create(c.block, "LAMP");
        EXPECT_EQ(def != nullptr, c.made);
        if (!c.seenByFallback) {
            EXPECT_TRUE(FallbackCalls().empty());
            continue;
        }
        ASSERT_EQ(FallbackCalls().size(), 1u);
        EXPECT_EQ(FallbackCalls()[0].component, c.seenByFallback);
        EXPECT_EQ(FallbackCalls()[0].archetypeName, "LAMP");
        EXPECT_EQ(FallbackCalls()[0].manager, &manager);
    }
}

TEST_F(ComponentDefFactory, NoFallbackGivesNull)
{
    CArchetypeManager withoutFallback(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CreateComponentDef(&withoutFallback, ParseBlock("*COMPONENT \"LIGHT\""), "LAMP"), nullptr);
    EXPECT_EQ(CreateComponentDef(nullptr, ParseBlock("*COMPONENT \"LIGHT\""), "LAMP"), nullptr);
    // A registered class needs no manager.
    DefPtr def(CreateComponentDef(nullptr, ParseBlock("*COMPONENT \"PHYSIC\""), "LAMP"));
    EXPECT_NE(def, nullptr);
}

TEST_F(ComponentDefFactory, FailedLoadIsDeletedNotReleased)
{
    // FAIL_LOAD makes the test class refuse to load. The factory then destroys the object itself:
    // "~def" in the log shows that it is gone, and the missing "Release" that its count played no
    // part.
    DefPtr def = Create("*COMPONENT \"PHYSIC\"\n*PARAMS { *FAIL_LOAD 1 }\n");
    EXPECT_EQ(def, nullptr);
    EXPECT_TRUE(Logged("~def"));
    EXPECT_FALSE(Logged("Release"));
    // A failed class does not fall back.
    EXPECT_TRUE(FallbackCalls().empty());

    CScopedDefClass stats(COMPONENT_STATS, &NoMemory);
    EXPECT_EQ(Create("*COMPONENT \"STATS\"\n"), nullptr);
    EXPECT_TRUE(FallbackCalls().empty());
}

TEST_F(ComponentDefFactory, RegistrationOutsideTheRegistryIsRefused)
{
    // A negative type, the count itself, which is one past the last type, and a larger value. Each
    // is refused on registration and has no constructor on lookup.
    for (const std::int32_t type : {-1, static_cast<std::int32_t>(COMPONENT_TYPE_COUNT), 1000}) {
        EXPECT_EQ(SetComponentDefConstructor(type, &MakeTestDef<COMPONENT_PHYSIC>), nullptr);
        EXPECT_EQ(GetComponentDefConstructor(type), nullptr);
    }
    EXPECT_EQ(GetComponentDefConstructor(COMPONENT_PHYSIC), &MakeTestDef<COMPONENT_PHYSIC>);
}

TEST(ComponentDef, DefaultQueries)
{
    class CClientOnlyDef : public CTestDef {
    public:
        CClientOnlyDef() : CTestDef(nullptr, COMPONENT_FX, COMPONENT_FX) {}
        bool HasClientPart() const override { return true; }
        bool HasServerPart() const override { return false; }
    };
    CTestDef server(nullptr, COMPONENT_PHYSIC, COMPONENT_PHYSIC);
    EXPECT_TRUE(server.HasServerPart());
    EXPECT_FALSE(server.HasClientPart());
    EXPECT_FALSE(server.IsClientOnly());
    EXPECT_FALSE(server.IsOwnerOnly());
    EXPECT_FALSE(server.HasChangedOnDisk());
    CClientOnlyDef client;
    EXPECT_TRUE(client.IsClientOnly());

    // FindDef answers itself for its own type whatever the container.
    CTestDef brain(nullptr, COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN);
    EXPECT_EQ(brain.FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_CHASE_ENEMY), &brain);
    EXPECT_EQ(brain.FindDef(COMPONENT_NULL, COMPONENT_BRAIN_CHASE_ENEMY), &brain);
    // The second argument is compared with the definition's own type and not its family, so asking
    // a chase brain for BRAIN finds nothing.
    EXPECT_EQ(brain.FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN), nullptr);
    EXPECT_EQ(brain.FindDef(COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_PLAYER), nullptr);
    Log().clear();
}

// Only the first acquisition loads and only the last release frees: two calls raise the count to 2
// with acquisitions still at 1, and releases stays at 0 until the count is back at 0.
TEST(ComponentDefCounted, ResourcesHeldWhileAnyAcquisitionIsOutstanding)
{
    CTestDef def(nullptr, COMPONENT_PHYSIC, COMPONENT_PHYSIC);
    EXPECT_TRUE(def.AcquireCounted());
    EXPECT_TRUE(def.AcquireCounted());
    EXPECT_EQ(def.acquisitions, 1);
    EXPECT_EQ(def.GetAcquireCount(), 2u);

    def.ReleaseCounted();
    EXPECT_EQ(def.releases, 0);
    def.ReleaseCounted();
    EXPECT_EQ(def.releases, 1);
    EXPECT_EQ(def.GetAcquireCount(), 0u);
    def.ReleaseCounted(); // unbalanced: nothing
    EXPECT_EQ(def.releases, 1);
    EXPECT_EQ(def.GetAcquireCount(), 0u);

    // After the last release the next acquisition loads again.
    EXPECT_TRUE(def.AcquireCounted());
    EXPECT_EQ(def.acquisitions, 2);
    def.ReleaseCounted();
    EXPECT_EQ(def.releases, 2);
    Log().clear();
}

TEST(ComponentDefCounted, FailedAcquisitionIsRetriedAndReleasesBalance)
{
    CTestDef def(nullptr, COMPONENT_PHYSIC, COMPONENT_PHYSIC);
    // Results for the successive load attempts, used in order: the third attempt is the first to
    // succeed.
    def.acquireResults = {false, false, true};

    EXPECT_FALSE(def.AcquireCounted());
    EXPECT_EQ(def.acquisitions, 1);
    // Nothing is loaded: the next acquisition drops the partial state and
    // tries again instead of answering true.
    EXPECT_FALSE(def.AcquireCounted());
    EXPECT_EQ(def.acquisitions, 2);
    EXPECT_EQ(def.releases, 1);
    EXPECT_TRUE(def.AcquireCounted());
    EXPECT_EQ(def.acquisitions, 3);
    EXPECT_EQ(def.releases, 2);
    // Loaded now: no further attempt.
    EXPECT_TRUE(def.AcquireCounted());
    EXPECT_EQ(def.acquisitions, 3);
    // Failed acquisitions count as well: two failures and two successes make 4, so a caller owes
    // one release for each call, whatever it answered.
    EXPECT_EQ(def.GetAcquireCount(), 4u);

    // Three of the four releases bring the count to 1, which keeps the resources; releases stays
    // at the 2 that came from the retries. The fourth reaches 0 and makes it 3.
    for (int i = 0; i < 3; ++i)
        def.ReleaseCounted();
    EXPECT_EQ(def.releases, 2);
    def.ReleaseCounted();
    EXPECT_EQ(def.releases, 3);
    EXPECT_EQ(def.GetAcquireCount(), 0u);
    Log().clear();
}

TEST(ComponentDefCounted, ReleaseMatchingAFailedAcquisitionDropsThePartialState)
{
    CTestDef def(nullptr, COMPONENT_PHYSIC, COMPONENT_PHYSIC);
    def.acquireResults = {false, true};
    EXPECT_FALSE(def.AcquireCounted());
    // The count is 1 although the load failed, so this release takes it to 0 and drops the partial
    // state at once. That is why the next acquisition goes straight to loading and releases is
    // still 1 afterwards.
    def.ReleaseCounted();
    EXPECT_EQ(def.releases, 1);
    EXPECT_EQ(def.GetAcquireCount(), 0u);
    // A fresh start: the first acquisition loads without a release before it.
    EXPECT_TRUE(def.AcquireCounted());
    EXPECT_EQ(def.acquisitions, 2);
    EXPECT_EQ(def.releases, 1);
    def.ReleaseCounted();
    Log().clear();
}
