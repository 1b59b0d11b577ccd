// Gods and skills on a headless server world with real action lists: the
// god's charge and help, the local block's god and skill bytes, skill
// definitions and their resources, and casting from the owner's commands.
#include "core/BitStream.h"
#include "game/actions/SpecialBrainState.h"
#include "game/components/ComponentBrain.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/rules/ComponentCast.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/GameInfo.h"
#include "game/rules/Skill.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/SnapshotRecords.h"
#include "tests/game/components/InteractionDefsTestUtil.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SCommand {
    // Command id and payload bytes are taken from a decoded LOGIC_COMMAND, so a test can compare
    // both without parsing the message again.
    std::uint16_t id;
    std::vector<std::uint8_t> bytes;
};

// The caster spawns here and Marks searches around the same point, so what a cast spawns close to
// its caster is found.
constexpr CVector3 kHere{40.0f, 0.0f, 40.0f};

// SetUp adds these in order and a skill's id is its position, so reordering them changes the ids
// written as plain numbers in the tests. What a skill did is read from the entities its SPAWN
// actions leave behind: CS_MARK0 for the first step, CS_MARK1 for the second.
const char* const kSkills[] = {
    // id 0: one step, a cooldown.
    R"(*ID "CS_BOLT" *COOLDOWN 4
         *ACTIONS { { *TYPE "SPAWN" *TAG "STEP0" *SPAWN_ARCH "CS_MARK0" } })",
    // id 1: two steps after a time-out each, paid in Juvo.
    R"(*ID "CS_TWIN" *COOLDOWN 2 *TIME_OUT 0.5 *JUVO 30 *STEPS 2
         *ACTIONS { { *TYPE "SPAWN" *TAG "STEP0" *SPAWN_ARCH "CS_MARK0" }
                    { *TYPE "SPAWN" *TAG "STEP1" *SPAWN_ARCH "CS_MARK1" } })",
    // id 2: waits for its animation's cast event; STEPS 0 is read as 1.
    R"(*ID "CS_ANIM" *ANIM "CAST" *STEPS 0
         *ACTIONS { { *TYPE "SPAWN" *TAG "STEP0" *SPAWN_ARCH "CS_MARK0" } })",
    // id 3: nothing to perform, so no runtime skill.
    R"(*ID "CS_EMPTY")",
};

// Holds one caster, owned by slot 1, in a world with two gods and the four skills above. Tests act
// through the component calls, or through SendCast and Run, then look at the outcome from three
// sides: Marks for what was spawned, Block for what the owner's player block says, and Commands
// for what was sent.
class GodsAndSkills : public DamageTest::DamageWorld {
protected:
    static constexpr std::uint8_t kOwner = 1;

    GodsAndSkills()
    {
        // Done in the constructor so that the choice of classes is in place before SetUp spawns
        // the caster.
        for (const EComponentType type : {COMPONENT_BRAIN, COMPONENT_TAVORAK, COMPONENT_LOA, COMPONENT_CAST})
            UseGameClasses(type);
    }
    void SetUp() override
    {
        DamageWorld::SetUp();
        CArchetypeManager* archetypes = world.GetArchetypeManager();
        CGameInfo& info = *archetypes->GetGameInfo();
        // Erzo becomes god 0. The last name in the list has no skill definition, which gives
        // SetSkillFromGod a list entry that leads nowhere (index 4).
        info.AddGod("Erzo", {"CS_BOLT", "CS_TWIN", "CS_ANIM", "CS_EMPTY", "CS_NONE"});
        // God 1 has no skills of its own and is there for its name, which is what sets off the
        // frenzy.
        info.AddGod(CComponentLoa::kFrenzyGod);
        for (const char* skill : kSkills)
            info.AddSkill(archetypes, ComponentTest::ParseBlock(skill));
        // A fatal failure in this loop ends SetUp, and gtest then skips the test body, so no test
        // runs with an archetype absent.
        for (const char* file : {"Caster", "SkillMark", "SkillMark1", "TavorakExplosion"}) {
            CArchetype* archetype =
                archetypes->LoadArchetypeFile((std::string("Archetypes/Rules/") + file + ".def").c_str());
            ASSERT_NE(archetype, nullptr) << file;
            ASSERT_TRUE(archetype->ResolveBase()) << file;
        }
        caster = Spawn("CS_CASTER", kHere);
        ASSERT_TRUE(caster.IsValid());
        // Cast commands are accepted from this player index, and the commands that the components
        // send land in this player's slot.
        caster.Get()->SetOwnerPlayerIndex(kOwner);
        // The result is dropped on purpose: it empties the slot of anything queued during set-up,
        // so that each test counts just its own commands.
        Commands();
    }

    // Needs a live caster that carries the component as its game class, since the result of the
    // cast is dereferenced directly. The same holds for Cast and Frenzy.
    CComponentLoa& Loa() { return *dynamic_cast<CComponentLoa*>(caster.Get()->GetComponent(COMPONENT_LOA)); }
    CComponentCast& Cast() { return *dynamic_cast<CComponentCast*>(caster.Get()->GetComponent(COMPONENT_CAST)); }
    CComponentTavorak& Frenzy()
    {
        return *dynamic_cast<CComponentTavorak*>(caster.Get()->GetComponent(COMPONENT_TAVORAK));
    }
    // Every logic command the owner's slot was sent, drained.
    std::vector<SCommand> Commands()
    {
        std::vector<SCommand> out;
        SQueuedMessage queued;
        // Popping empties the queue, so a second call returns just what was sent since the first.
        // Reliable messages of other kinds are popped too and dropped.
        while (server->GetSlot(kOwner)->PopReliable(queued)) {
            const TestSupport::SRecordedMessage m = TestSupport::DecodeQueuedMessage(queued);
            if (m.Is(ENetMessage::LOGIC_COMMAND))
                out.push_back({m.commandId, m.commandPayload});
        }
        return out;
    }
    // The cast command as the server hands it to the entity.
    void SendCast(std::uint8_t playerIndex, const std::vector<std::uint8_t>& payload)
    {
        // The payload is one byte, the slot to cast from and not a skill id. An empty vector gives
        // a reader with nothing to read, which stands for a cut message.
        CBitReader reader(payload.data(), payload.size());
        caster.Get()->HandleMessage(CComponentCast::kCastCommand, playerIndex, reader);
    }
    void Run(float seconds)
    {
        // Thirty updates make a second, and the added half rounds to the nearest step: 0.5 s is 15
        // updates, 3.1 s is 93. The cast component alone is updated; the rest of the world stands
        // still.
        const int steps = static_cast<int>(seconds * 30.0f + 0.5f);
        for (int i = 0; i < steps; ++i)
            Cast().Update(kTick);
    }
    std::size_t Marks(const char* name)
    {
        std::vector<CHandle<CEntity>> found;
        // The list is rebuilt before the search because nothing else in these tests ticks the
        // world between a cast and its count. The tests never remove marks, so counts add up over
        // a test.
        Entities().BuildUpdateList();
        Entities().FindEntitiesByName(kHere, name, 100.0f, found, true);
        return found.size();
    }
    SNetPlayerBlock Block()
    {
        SNetPlayerBlock block{};
        // Both components write into the same block, as the god fields and the cast slots travel
        // together.
        Loa().WriteSpawnData(block);
        Cast().WriteSpawnData(block);
        return block;
    }
    bool Casting() const
    {
        const auto* brain = dynamic_cast<const CComponentBrain*>(caster.Get()->GetComponentConst(COMPONENT_BRAIN));
        // A brain without a special state counts as not casting, so this turns false again once a
        // cast has ended.
        return brain && brain->GetSpecialState() && brain->GetSpecialState()->GetState() == SPECIAL_STATE_CASTING;
    }

    CHandle<CEntity> caster;
};

TEST_F(GodsAndSkills, ChargeIsMultipliedCappedAndAnnouncedOnceWhenFull)
{
    // The charge belongs to a god, so one must be created before any is added.
    Loa().CreateLoa(0);
    Loa().AddCharge(20.0f); // x2
    EXPECT_FLOAT_EQ(Loa().GetLoaValue(), 40.0f);
    EXPECT_TRUE(Commands().empty());
    // 40 more is doubled to 80, and 40 + 80 = 120 is cut to the cap of 100.
    Loa().AddCharge(40.0f);
    EXPECT_FLOAT_EQ(Loa().GetLoaValue(), 100.0f);
    Loa().AddCharge(5.0f);
    EXPECT_FLOAT_EQ(Loa().GetLoaValue(), 100.0f);
    const std::vector<SCommand> sent = Commands();
    // One command covers both later calls: reaching 100 announces it, and adding to a god that is
    // already full does not repeat it.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, CComponentLoa::kGodMessageCommand);
    // A leading 0 is the message for a full god; the god's help sends a leading 1 instead.
    EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST_F(GodsAndSkills, CreateLoaReplacesTheGodAndRefusesAnIndexPastTheGameInfo)
{
    EXPECT_EQ(Block().godIndex, CComponentLoa::kNoGod);
    Loa().CreateLoa(0);
    Loa().StartLoa(37.6f);
    EXPECT_EQ(Block().godIndex, 0);
    // The block carries the charge as a whole number rounded to the nearest, so 37.6 is written as
    // 38 and not cut to 37.
    EXPECT_EQ(Block().value104, 38);
    Loa().CreateLoa(1);
    EXPECT_EQ(Loa().GetGodIndex(), 1);
    EXPECT_FLOAT_EQ(Loa().GetLoaValue(), 0.0f); // a new god starts empty
    // Two gods exist, 0 and 1, so index 2 is refused and god 1 stays in place.
    Loa().CreateLoa(2);
    EXPECT_EQ(Loa().GetGodIndex(), 1);
    EXPECT_EQ(Block().godIndex, 1);
    EXPECT_FALSE(Loa().HasGodDied());
}

TEST_F(GodsAndSkills, TheGodsHelpCostsChargeAndLenglensouStartsTheFrenzy)
{
    Loa().CreateLoa(0);
    Loa().StartLoa(50.0f);
    // Asking for more than the charge fails as a whole: 60 against 50 takes nothing. The next call
    // takes 20 and leaves 30.
    EXPECT_FALSE(Loa().InvokeLoa(60.0f));
    EXPECT_FLOAT_EQ(Loa().GetLoaValue(), 50.0f);
    EXPECT_TRUE(Loa().InvokeLoa(20.0f));
    EXPECT_FLOAT_EQ(Loa().GetLoaValue(), 30.0f);
    const std::vector<SCommand> sent = Commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    // Erzo's help sends a message but leaves the frenzy alone; that effect hangs on which god it
    // is.
    EXPECT_FALSE(Frenzy().IsActive());

    Loa().CreateLoa(1);
    Loa().StartLoa(50.0f);
    EXPECT_TRUE(Loa().InvokeLoa(20.0f));
    EXPECT_TRUE(Frenzy().IsActive());
    // For the frenzy god the same call starts the component and sends no god message.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(GodsAndSkills, SkillDefinitionKeysAndDefaults)
{
    const CGameInfo& info = *world.GetArchetypeManager()->GetGameInfo();
    const CSkillDef* twin = info.FindSkillDef("CS_TWIN");
    const CSkillDef* anim = info.FindSkillDef("CS_ANIM");
    const CSkillDef* empty = info.FindSkillDef("CS_EMPTY");
    ASSERT_TRUE(twin && anim && empty);
    struct SRow {
        const CSkillDef* def;
        std::int32_t id;
        float cooldown, timeOut, juvo;
        std::uint32_t steps, price;
        bool actions;
    };
    // CS_EMPTY shows the plain defaults: no cooldown, a time-out of -1 for none given, no Juvo,
    // one step and a price of 10. Having no actions does not keep a definition out of the table;
    // it just cannot become a runtime skill.
    for (const SRow& row : {SRow{twin, 1, 2.0f, 0.5f, 30.0f, 2, 10, true}, SRow{anim, 2, 0.0f, -1.0f, 0.0f, 1, 10, true},
                            SRow{empty, 3, 0.0f, -1.0f, 0.0f, 1, 10, false}}) {
        SCOPED_TRACE(row.def->GetIdString());
        EXPECT_EQ(row.def->GetId(), row.id);
        EXPECT_FLOAT_EQ(row.def->GetCooldown(), row.cooldown);
        EXPECT_FLOAT_EQ(row.def->GetTimeOut(), row.timeOut);
        EXPECT_FLOAT_EQ(row.def->GetJuvo(), row.juvo);
        EXPECT_EQ(row.def->GetSteps(), row.steps);
        EXPECT_EQ(row.def->GetPrice(), row.price);
        EXPECT_EQ(row.def->HasActions(), row.actions);
    }
    EXPECT_EQ(info.GetSkillDefById(2), anim);
    EXPECT_EQ(info.GetSkillDefById(9), nullptr);
    EXPECT_EQ(anim->GetAnim(), "CAST");
    // With neither step textures nor a texture of its own, a skill answers -1.
    EXPECT_EQ(anim->GetStepTexture(0), -1);
}

TEST_F(GodsAndSkills, TheFirstSkillWithAnIdWinsAndItsNumberIsStillUsed)
{
    CGameInfo& info = *world.GetArchetypeManager()->GetGameInfo();
    // SetUp used ids 0 to 3. This duplicate takes number 4 although its definition is dropped, so
    // CS_LATE gets 5, and the price stays at the first definition's default of 10 instead of 99.
    info.AddSkill(world.GetArchetypeManager(), ComponentTest::ParseBlock(R"(*ID "CS_BOLT" *PRICE 99)"));
    info.AddSkill(world.GetArchetypeManager(), ComponentTest::ParseBlock(R"(*ID "CS_LATE")"));
    EXPECT_EQ(info.FindSkillDef("CS_BOLT")->GetPrice(), 10u);
    EXPECT_EQ(info.FindSkillDef("CS_LATE")->GetId(), 5);
}

TEST_F(GodsAndSkills, AddSkillFillsTheFirstEmptySlotAndTellsTheOwnerOnce)
{
    // The definition names CS_BOLT and an unknown skill: slot 1 is empty.
    ASSERT_NE(Cast().GetSkill(0), nullptr);
    EXPECT_EQ(Cast().GetSkill(1), nullptr);
    // The block's cast slots hold skill ids, so the 0 here means CS_BOLT and an empty slot needs a
    // value of its own.
    EXPECT_EQ(Block().castSlots[0], 0);
    EXPECT_EQ(Block().castSlots[1], CComponentCast::kNoSkill);

    Cast().AddSkill(0); // already held
    Cast().AddSkill(3); // cannot be made
    EXPECT_TRUE(Commands().empty());
    Cast().AddSkill(2);
    Cast().AddSkill(2);
    Cast().AddSkill(1); // both slots taken
    const std::vector<SCommand> sent = Commands();
    // Of the five calls one changes a slot, the first with id 2, and refused calls send nothing.
    // The payload is the id of the skill added.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, CComponentCast::kSkillAddedCommand);
    EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{2}));
    EXPECT_TRUE(Cast().HasSkill(2));
    EXPECT_FALSE(Cast().HasSkill(1));
    EXPECT_EQ(Block().castSlots[1], 2);
}

TEST_F(GodsAndSkills, SetSkillFromGodIgnoresBadIndexes)
{
    // The index is a position in the god's skill list, not a skill id; for Erzo the two agree up
    // to 3.
    struct SCase {
        std::uint8_t god;
        std::size_t slot;
        std::uint8_t index;
        std::uint8_t slot1; // the id slot 1 holds afterwards
    };
    // The valid row must stay last, because once it fills slot 1 the earlier rows could no longer
    // expect an empty slot. No god has been created for the caster, so the god index is looked up
    // in the game info.
    const SCase cases[] = {
        {0, 1, 255, CComponentCast::kNoSkill}, // no skill
        {2, 1, 1, CComponentCast::kNoSkill},   // no such god
        {0, 2, 1, CComponentCast::kNoSkill},   // no such slot
        {0, 1, 4, CComponentCast::kNoSkill},   // a name without a definition
        {0, 1, 9, CComponentCast::kNoSkill},   // past the god's list
        {0, 1, 3, CComponentCast::kNoSkill},   // a skill without actions
        {0, 1, 1, 1},
    };
    for (const SCase& c : cases) {
        Cast().SetSkillFromGod(c.god, c.slot, c.index);
        EXPECT_EQ(Block().castSlots[1], c.slot1) << int(c.god) << " " << c.slot << " " << int(c.index);
        EXPECT_EQ(Block().castSlots[0], 0);
    }
}

TEST_F(GodsAndSkills, CastCommandsAreRefusedFromOthersOutOfRangeOrCut)
{
    // In order: a sender who is not the owner, a slot past the two there are, a slot that holds no
    // skill, and a payload without its slot byte.
    const struct {
        std::uint8_t sender;
        std::vector<std::uint8_t> payload;
    } refused[] = {{2, {0}}, {kOwner, {2}}, {kOwner, {1}}, {kOwner, {}}};
    for (const auto& r : refused) {
        SendCast(r.sender, r.payload);
        EXPECT_EQ(Cast().GetCastingSkill(), -1);
        EXPECT_EQ(Marks("CS_MARK0"), 0u);
    }
    // The same caster then accepts a proper command, which shows that the refusals came from the
    // commands and not from a caster unable to cast.
    SendCast(kOwner, {0});
    EXPECT_EQ(Marks("CS_MARK0"), 1u);
}

TEST_F(GodsAndSkills, ACastWithNeitherAnimationNorTimeOutActsAtOnceThenCoolsDown)
{
    SendCast(kOwner, {0});
    EXPECT_EQ(Marks("CS_MARK0"), 1u);
    // The step is performed inside the command itself, so by the time it returns no cast is
    // running and no update was needed.
    EXPECT_EQ(Cast().GetCastingSkill(), -1);
    EXPECT_FALSE(Casting());
    // COOLDOWN 4 less a quarter.
    EXPECT_FLOAT_EQ(Cast().GetSkill(0)->GetCooldown(), 3.0f);
    // Ignored, as 3 s of cooldown remain. Running 3.1 s clears it with a little to spare.
    SendCast(kOwner, {0});
    EXPECT_EQ(Marks("CS_MARK0"), 1u);
    Run(3.1f);
    SendCast(kOwner, {0});
    EXPECT_EQ(Marks("CS_MARK0"), 2u);
}

TEST_F(GodsAndSkills, JuvoIsCheckedAndSpentAndStepsCycleAfterTheirTimeOut)
{
    // Puts CS_TWIN in slot 1. From here the payload 1 names that slot.
    Cast().SetSkillFromGod(0, 1, 1);
    SendCast(kOwner, {1}); // no god: no Juvo
    EXPECT_EQ(Cast().GetCastingSkill(), -1);
    Loa().CreateLoa(0);
    // One short of the price of 30, so the cast is refused.
    Loa().StartLoa(29.0f);
    SendCast(kOwner, {1});
    EXPECT_EQ(Cast().GetCastingSkill(), -1);
    Loa().StartLoa(70.0f);

    SendCast(kOwner, {1});
    EXPECT_EQ(Cast().GetCastingSkill(), 1);
    EXPECT_TRUE(Casting());
    // The 30 Juvo are taken when the cast starts, before its step is performed: 70 - 30 = 40.
    EXPECT_FLOAT_EQ(Loa().GetLoaValue(), 40.0f);
    SendCast(kOwner, {0}); // another cast runs
    EXPECT_EQ(Marks("CS_MARK0"), 0u);
    Run(0.5f);
    EXPECT_EQ(Marks("CS_MARK0"), 1u);
    EXPECT_EQ(Cast().GetCastingSkill(), -1);
    EXPECT_FALSE(Casting());
    // One cast performs one step and moves on to the next. The cooldown waits until the last step
    // is done, so the second cast may follow at once.
    EXPECT_EQ(Cast().GetSkill(1)->GetStep(), 1u);
    EXPECT_FALSE(Cast().GetSkill(1)->IsCoolingDown());

    SendCast(kOwner, {1});
    Run(0.5f);
    EXPECT_EQ(Marks("CS_MARK1"), 1u);
    // The second step is paid for like the first, 40 - 30 = 10. After it the step returns to 0 and
    // the cooldown starts at 2 less a quarter, 1.5.
    EXPECT_FLOAT_EQ(Loa().GetLoaValue(), 10.0f);
    EXPECT_EQ(Cast().GetSkill(1)->GetStep(), 0u);
    EXPECT_NEAR(Cast().GetSkill(1)->GetCooldown(), 1.5f, 1e-4f);
}

TEST_F(GodsAndSkills, AnAnimatedCastWaitsForItsEventButNoLongerThanFiveSeconds)
{
    Cast().SetSkillFromGod(0, 1, 2);
    Anim::SAnimEvent castEvent;
    castEvent.type = Anim::ANIM_EVENT_CAST_ABILITY;

    SendCast(kOwner, {1});
    Run(1.0f);
    // The casting skill is reported by slot: slot 1 holds skill id 2 here. A second without the
    // event changes nothing.
    EXPECT_EQ(Cast().GetCastingSkill(), 1);
    Cast().OnAnimEvent(castEvent);
    EXPECT_EQ(Marks("CS_MARK0"), 1u);
    EXPECT_EQ(Cast().GetCastingSkill(), -1);
    EXPECT_EQ(Cast().GetSkill(1)->GetStep(), 0u); // one step

    SendCast(kOwner, {1});
    // Both runs count from this second cast: 4.9 s is still inside the limit, and 0.2 s more makes
    // 5.1 s and ends it.
    Run(4.9f);
    EXPECT_EQ(Cast().GetCastingSkill(), 1);
    Run(0.2f);
    EXPECT_EQ(Cast().GetCastingSkill(), -1);
    EXPECT_FALSE(Casting());
    // Giving up does not perform the step, so the count is still the one from the first cast.
    EXPECT_EQ(Marks("CS_MARK0"), 1u);
    // The cast that gave up blocks nothing.
    SendCast(kOwner, {0});
    EXPECT_EQ(Marks("CS_MARK0"), 2u);
}

} // namespace

namespace {

// Resources of a skill on a side whose managers record every request.
class SkillResources : public DefsTest::InteractionDefs {};

TEST_F(SkillResources, AcquisitionStopsAtTheFirstFailureAndReleaseBalances)
{
    CSkillDef skill(&side);
    skill.Load(ComponentTest::ParseBlock(R"(*ID "S" *TEXTURE "Icon"
        *STEPS_TEXTURES { { *TEXTURE "StepA" } { *TEXTURE "StepB" } { *TEXTURE "StepC" } }
        *ACTIONS { { *TYPE "SPAWN" *SPAWN_ARCH "MARK" } })"),
               0);
    meta.log.failing.insert("StepB");
    EXPECT_FALSE(skill.AcquireResources());
    // Requests go out in this order and stop at the failing StepB, so StepC is never asked for.
    EXPECT_EQ(Log(), (std::vector<std::string>{"arch:MARK", "tex:Icon", "tex:StepA", "tex:StepB"}));
    Log().clear();
    skill.ReleaseResources();
    // What was acquired is given back in reverse: 11 is StepA and 10 the icon. StepB never yielded
    // a handle, so it is not released.
    EXPECT_EQ(Log(), (std::vector<std::string>{"-tex:11", "-tex:10", "-arch:MARK"}));

    meta.log.failing.clear();
    Log().clear();
    ASSERT_TRUE(skill.AcquireResources());
    // Handles run on from the first attempt, where the failed request used none: icon 12, StepA
    // 13, StepB 14, StepC 15.
    EXPECT_EQ(skill.GetStepTexture(2), 15);
    // A step past the list falls back to the skill's own texture.
    EXPECT_EQ(skill.GetStepTexture(3), skill.GetTextureHandle());
    skill.ReleaseResources();
    // Five requests, one archetype and four textures, and five releases.
    EXPECT_EQ(Log().size(), 10u);
}

} // namespace
