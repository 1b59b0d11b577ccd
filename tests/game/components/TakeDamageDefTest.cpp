#include "game/components/ComponentDef.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/game/components/ComponentSetTestUtil.h"
#include "tests/game/components/DefsTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Archetype acquisitions are logged and may fail; the other resources come
// from the recording meta manager.
class CResourceArchetypes : public CArchetypeManager {
public:
    // The base gets only the meta manager; both overrides work on the log alone and need none of
    // the other parts.
    explicit CResourceArchetypes(IMetaManager* meta) : CArchetypeManager(meta, nullptr, nullptr, nullptr) {}
    bool AcquireArchetypeByName(const std::string& name) override
    {
        // Logged before the result is known, so a refused request shows up as well. The failure
        // test relies on this to see how far the acquisition came.
        log.push_back("+" + name);
        return !failing.contains(name);
    }
    void ReleaseArchetypeByName(const std::string& name) override { log.push_back("-" + name); }

    std::vector<std::string> log;
    std::set<std::string> failing;
};

bool Logged(const std::vector<std::string>& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

class TakeDamageDefTest : public ::testing::Test {
protected:
    DefsTest::DefPtr Create(const char* params)
    {
        return DefsTest::DefPtr(CreateComponentDef(
            &manager, ComponentTest::ParseBlock(DefsTest::ComponentBlock("TAKE_DAMAGE", params)), "VICTIM"));
    }
    static const CComponentTakeDamageDef& As(const DefsTest::DefPtr& def)
    {
        // A cast to a reference throws on a wrong type, so a definition of another kind ends the
        // test instead of being read wrongly.
        return dynamic_cast<const CComponentTakeDamageDef&>(*def);
    }

    // Comes before the manager, which holds its address: members are destroyed in reverse order,
    // so this one outlives its user.
    TestSupport::CFakeMetaManager meta;
    CResourceArchetypes manager{&meta};
};

} // namespace

TEST_F(TakeDamageDefTest, AcquiresTheLayoutTheEffectsAndTheStatusTexturesAndGivesThemAllBack)
{
    DefsTest::DefPtr def = Create("*DEAD_BEHAVIOUR \"EXPLOSION\" *DEAD_PARTICLES \"Ps/Burst.ps\"");
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(def->AcquireCounted());
    // -1 marks a handle that holds nothing; after the acquisition every slot must be filled, after
    // the release none.
    for (const std::int32_t handle : As(def).GetResourceHandles())
        EXPECT_NE(handle, -1);
    EXPECT_EQ(meta.gui.Count("GUI/HealthBarGUI.gui"), 1);
    EXPECT_EQ(meta.particleSystems.Count("Ps/Burst.ps"), 1);
    for (const char* name : {"Chatting", "Menu", "Death", "Using", "LOL", "OMG", "WTF"})
        EXPECT_EQ(meta.textures.Count(std::string("Textures/Status/") + name + ".tex"), 1) << name;
    // The whole log is compared, so the order counts and no other archetype may be requested.
    EXPECT_EQ(manager.log, (std::vector<std::string>{"+BERSERKER_FX", "+PLAYER_DEAD_FX"}));

    def->ReleaseCounted();
    for (const std::int32_t handle : As(def).GetResourceHandles())
        EXPECT_EQ(handle, -1);
    EXPECT_EQ(meta.gui.Count("GUI/HealthBarGUI.gui"), 0);
    EXPECT_EQ(meta.particleSystems.Count("Ps/Burst.ps"), 0);
    EXPECT_EQ(meta.textures.Count("Textures/Status/WTF.tex"), 0);
    EXPECT_TRUE(Logged(manager.log, "-BERSERKER_FX"));
    EXPECT_TRUE(Logged(manager.log, "-PLAYER_DEAD_FX"));

    // The boss layout in place of the plain one; no particles without the explosion.
    DefsTest::DefPtr boss = Create("*BOSS_GUI 1");
    ASSERT_TRUE(boss->AcquireCounted());
    EXPECT_EQ(meta.gui.Count("GUI/HealthBarBossGUI.gui"), 1);
    EXPECT_EQ(meta.gui.Count("GUI/HealthBarGUI.gui"), 0);
    // Slot 1 is the one for the particles, and it stays empty when no explosion is defined.
    EXPECT_EQ(As(boss).GetResourceHandles()[1], -1);
    boss->ReleaseCounted();
}

TEST_F(TakeDamageDefTest, AFailedStepStopsTheLaterOnesAndTheReleaseGivesBackOnlyWhatWasHeld)
{
    struct SCase {
        const char* name;
        const char* failingArchetype;
        const char* missingTexture;
        bool askedForDeadFx;
        bool askedForLastTexture;
    };
    // The rows follow the order of the steps: berserker effect, dead effect, textures. Each
    // failure lets the steps before it happen and none after it, so a refused dead effect is
    // itself asked for but no texture is.
    const SCase cases[] = {
        {"berserker effect", "BERSERKER_FX", "", false, false},
        {"dead effect", "PLAYER_DEAD_FX", "", true, false},
        {"a texture", "", "Textures/Status/Using.tex", true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager.log.clear();
        manager.failing = {c.failingArchetype};
        meta.textures.missing = {c.missingTexture};
        meta.textures.log.clear();
        DefsTest::DefPtr def = Create("");
        ASSERT_NE(def, nullptr);
        EXPECT_FALSE(def->AcquireCounted());
        EXPECT_EQ(Logged(manager.log, "+PLAYER_DEAD_FX"), c.askedForDeadFx);
        EXPECT_EQ(Logged(meta.textures.log, "Acquire Textures/Status/WTF.tex"), c.askedForLastTexture);
        // Releasing after a failed acquisition has to be possible and must undo just the steps
        // that succeeded.
        def->ReleaseCounted();
        def.reset();
        // Nothing stays held, and nothing that failed is given back.
        EXPECT_EQ(meta.gui.Count("GUI/HealthBarGUI.gui"), 0);
        EXPECT_EQ(meta.textures.Count("Textures/Status/Chatting.tex"), 0);
        if (*c.failingArchetype != '\0') {
            EXPECT_FALSE(Logged(manager.log, std::string("-") + c.failingArchetype));
        }
    }
}
