// The visualization and its editor twin over real model wrappers of the
// recording device: the definition's keys, the order its resources are
// acquired in, which models a state submits, the rotation modes, scales,
// oscillation, the teleport placement and the attachments; then the look the
// state bits give them (blinking, shrink, appear, silhouettes, tints, the
// hide fade) and the animation events.

#include "anim/AnimEvent.h"
#include "client/components/ComponentVisualization.h"
#include "client/components/ComponentVisualizationEditor.h"
#include "core/math/Random.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/ClientComponentDefs.h"
#include "game/session/VectorPacking.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/GameDefs.h"
#include "tests/engine/scene/models/ModelInstanceTestUtil.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using VDef = CComponentVisualizationDef;
using ComponentTest::ParseBlock;

// Angles in keys such as ROT_OFFSET_Y are written in degrees while the loaded definition and the
// quaternions use radians, so 90 is expected as kPi / 2.
constexpr float kPi = 3.14159265f;

// Indexed by model slot. SetUp gives the figure to the main and frenzy entries by index and the
// crate to the rest, and AllModels names the same paths, so the three must stay in step.
const char* const kPaths[VDef::kModelCount] = {"Models/Main.mdl",   "Models/Break.mdl", "Models/Additional.mdl",
                                              "Models/Frenzy.mdl", "Models/Free.mdl",  "Models/Static.mdl",
                                              "Models/Rogue.mdl"};

// Takes radians in the order yaw, pitch, roll: a turn by ROTATE_X_SPEED goes in as the pitch, one
// by ROT_OFFSET_Y as the yaw.
CQuaternion Euler(float yaw, float pitch, float roll)
{
    CQuaternion q;
    return q.FromEuler(yaw, pitch, roll);
}

// For unit quaternions the dot product is the cosine of half the angle between the rotations. The
// tolerance of 1e-4 therefore lets through about 0.028 radians, or 1.6 degrees; smaller
// differences are not noticed here.
void ExpectRotation(const CQuaternion& actual, const CQuaternion& expected, const std::string& what)
{
    // q and -q are the same rotation.
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << what;
}

// The tolerance is absolute and applies to each component alone, so a failure names the axis that
// is off.
void ExpectVector(const CVector3& actual, const CVector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Without a manager the definition can be read but the test has to acquire its models; the tests
// of AcquireCounted pass one in. A failed load is reported with EXPECT, since ASSERT can't be used
// in a function that returns a value.
std::unique_ptr<VDef> LoadDef(const std::string& params, CArchetypeManager* manager = nullptr)
{
    auto def = std::make_unique<VDef>(manager);
    // The reader wants at least one key.
    EXPECT_TRUE(def->Load(ParseBlock("*UNUSED 0 " + params), "TEST")) << params;
    return def;
}

// Seven model files of the recording device, one per slot, so that each
// submitted node names its slot.
class Visualization : public ModelInstanceTest::ModelInstanceFixture {
protected:
    void SetUp() override
    {
        ModelInstanceFixture::SetUp();
        // Saved before the seeding below so that TearDown can restore it; the fixed seed makes the
        // random starting values repeat on each run.
        savedRandom = GetGlobalRandom();
        GetGlobalRandom().SetSeed(1234);
        const ModelTest::Bytes figure = Compile(ModelInstanceTest::kFigure);
        const ModelTest::Bytes crate = Compile(ModelInstanceTest::kCrate);
        ASSERT_FALSE(figure.empty());
        ASSERT_FALSE(crate.empty());
        std::vector<std::pair<std::string, ModelTest::Bytes>> files;
        // The main and frenzy slots get the figure because the attachment tests hang models on
        // bones of these two, by the names head and spine.
        for (std::size_t i = 0; i < VDef::kModelCount; ++i)
            files.push_back({kPaths[i], i == VDef::MODEL_MAIN || i == VDef::MODEL_FRENZY ? figure : crate});
        files.push_back({"Models/Hat.mdl", crate});
        // Def acquires each name that is not empty, and a definition without a ROGUE_LIKE_MODEL
        // key carries this default, so the file has to exist for nearly every test.
        files.push_back({VDef::kDefaultRogueLikeModel, crate});
        WriteModels(files);
        // The test holds this reference itself, so the handle stays usable for attaching and
        // replacing, whatever the visualization does with the models it makes from it.
        hat = models->Acquire("Models/Hat.mdl");
        ASSERT_NE(hat, -1);
    }
    void TearDown() override
    {
        // The visualizations are locals of the test bodies and are already gone here, so the
        // entities and definitions they point to can be destroyed.
        entities.clear();
        for (auto& def : defs) {
            for (std::int32_t& handle : def->models) {
                // A slot at -1 holds nothing. A test that releases a handle on its own must set
                // the slot to -1, or it would be released a second time here.
                if (handle != -1)
                    models->Release(handle);
                handle = -1;
            }
        }
        defs.clear();
        if (hat != -1)
            models->Release(hat);
        GetGlobalRandom() = savedRandom;
        ModelInstanceFixture::TearDown();
    }

    // The definition with the named slots of keys held on the test's models.
    VDef* Def(const std::string& params)
    {
        // The fixture owns the definition and the caller borrows it. It has to outlive the
        // visualization made from it, which keeps working with the pointer.
        defs.push_back(LoadDef(params));
        VDef* def = defs.back().get();
        for (std::size_t i = 0; i < VDef::kModelCount; ++i) {
            // The result is not checked: a name outside the files written by SetUp would simply
            // leave a slot without a usable model.
            if (!def->modelNames[i].empty())
                def->models[i] = models->Acquire(def->modelNames[i].c_str());
        }
        return def;
    }
    CClientEntity* Entity(const CVector3& position = {0.0f, 0.0f, 10.0f}, float yaw = 0.0f,
                          std::int32_t direction = 0)
    {
        // The entity belongs to the fixture, so a test can pass it to Make and still reach it
        // later, for example to apply a state to it directly.
        entities.push_back(
            std::make_unique<CClientEntity>(nullptr, 7, CClientEntity::kNoEntity, 0, position, yaw, 1, direction, false));
        return entities.back().get();
    }
    std::unique_ptr<CComponentVisualization> Make(const VDef* def, CClientEntity* entity = nullptr)
    {
        // Without an entity a new one is made at (0, 0, 10) with yaw 0 and direction 0. Init has
        // already run when the result is returned, so its models exist and are placed before any
        // Update.
        auto vis = std::make_unique<CComponentVisualization>(entity ? entity : Entity(), def);
        EXPECT_TRUE(vis->Init(0));
        return vis;
    }
    static SNetEntityState State(std::uint32_t flags, std::uint32_t flags2 = 0)
    {
        SNetEntityState state;
        // Active and visible are added to whatever bits are asked for. A test of an invisible
        // entity has to clear the visible bit again afterwards.
        state.flags = flags | SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
        state.flags2 = flags2;
        return state;
    }
    // The slots whose models the render submitted.
    static std::set<std::size_t> Submitted(CComponentVisualization& vis, bool rogueLike)
    {
        // A value that a real submission is not expected to write, so that a node still carrying
        // it after Render was left alone.
        constexpr std::uint32_t kMark = 0xDEADu;
        for (std::size_t i = 0; i < VDef::kModelCount; ++i) {
            if (Engine::CEngineModelWrapper* model = vis.GetModel(i))
                model->GetNode()->SetSubmitStamp(kMark);
        }
        // The marks must be set before this call and read after it. Nothing is drawn; the render
        // only leaves its stamps on the nodes it submits.
        vis.Render(rogueLike);
        std::set<std::size_t> slots;
        for (std::size_t i = 0; i < VDef::kModelCount; ++i) {
            const Engine::CEngineModelWrapper* model = vis.GetModel(i);
            // Either stamp is enough to count as submitted: the submit stamp has changed from the
            // mark, or the frame stamp is no longer 0xFFFFFFFF, the value of a node that was never
            // submitted. An empty slot is left out.
            if (model &&
                (model->GetNode()->GetSubmitStamp() != kMark || model->GetNode()->GetFrameStamp() != 0xFFFFFFFFu))
                slots.insert(i);
        }
        return slots;
    }

    std::vector<std::unique_ptr<VDef>> defs;
    std::vector<std::unique_ptr<CClientEntity>> entities;
    std::int32_t hat = -1;
    CRandom savedRandom;
};

// Fills all seven slots. The key TAVORAK_MODEL is the one that fills the frenzy slot.
std::string AllModels()
{
    return "*MODEL \"Models/Main.mdl\" *BREAK_MODEL \"Models/Break.mdl\" *ADDITIONAL_MODEL \"Models/Additional.mdl\" "
           "*TAVORAK_MODEL \"Models/Frenzy.mdl\" *FREE_ROTATION_MODEL \"Models/Free.mdl\" "
           "*STATIC_MODEL \"Models/Static.mdl\" *ROGUE_LIKE_MODEL \"Models/Rogue.mdl\"";
}

} // namespace

TEST(VisualizationDef, KeysAndTheirDefaults)
{
    // Even the empty definition carries the filler key of LoadDef, which also shows that a key
    // nobody reads does no harm to loading.
    const auto empty = LoadDef("");
    // The rogue-like slot has a default name and the main slot has none, so a definition without
    // model keys still asks for one model.
    EXPECT_EQ(empty->modelNames[VDef::MODEL_ROGUE_LIKE], "Models/RogueLikeDefault.mdl");
    EXPECT_EQ(empty->modelNames[VDef::MODEL_MAIN], "");
    EXPECT_EQ(empty->appearArchetype, "APPEAR_FX");
    EXPECT_EQ(empty->rayBone, "Default");
    EXPECT_FALSE(empty->freeRotation);
    EXPECT_FLOAT_EQ(empty->oscillateYOffset, 1.0f);
    EXPECT_FLOAT_EQ(empty->blinkAddColour.r, 1.0f);
    EXPECT_FLOAT_EQ(empty->highlightColour.g, 0.0f);
    EXPECT_FLOAT_EQ(empty->underCursorColour.b, 1.0f);
    EXPECT_FLOAT_EQ(empty->wallSilhouetteColour.g, 1.0f);
    EXPECT_EQ(empty->silhouetteType, VDef::DISABLE);

    // FREE_ROTATION takes its default from RANDOM_ROTATION, but a written value wins, even 0: the
    // second row has both keys and ends up false. Silhouette names are compared with their case,
    // so "usable" falls back to DISABLE just as the unknown "GLOW" does.
    const struct {
        const char* params;
        bool freeRotation;
        VDef::ESilhouetteType silhouette;
    } cases[] = {
        {"*RANDOM_ROTATION 1", true, VDef::DISABLE},
        {"*RANDOM_ROTATION 1 *FREE_ROTATION 0", false, VDef::DISABLE},
        {"*FREE_ROTATION 1", true, VDef::DISABLE},
        {"*SILHOUETTE_TYPE \"NORMAL\"", false, VDef::NORMAL},
        {"*SILHOUETTE_TYPE \"SEE_THROUGH\"", false, VDef::SEE_THROUGH},
        {"*SILHOUETTE_TYPE \"USABLE\"", false, VDef::USABLE},
        {"*SILHOUETTE_TYPE \"usable\"", false, VDef::DISABLE},
        {"*SILHOUETTE_TYPE \"GLOW\"", false, VDef::DISABLE},
    };
    for (const auto& c : cases) {
        const auto def = LoadDef(c.params);
        EXPECT_EQ(def->freeRotation, c.freeRotation) << c.params;
        EXPECT_EQ(def->silhouetteType, c.silhouette) << c.params;
    }

    // Keys that are given replace their defaults one by one: SCALE_Y 3 leaves the x scale at 1,
    // and an empty string is a value too, which takes away the default rogue-like model and appear
    // archetype. The wall key is read in exactly this spelling.
    const auto def = LoadDef("*ROT_OFFSET_Y 90 *ROTATE_Y_SPEED 2 *SCALE_Y 3 *OFFSET_Z -1 *WALL_SILOUETTE 1 "
                             "*ROGUE_LIKE_MODEL \"\" *APPEAR_ARQ \"\" *COLOR_G 0.5");
    // The offset is converted from degrees, 90 becoming about 1.5708, unlike the speed on the next
    // line.
    EXPECT_NEAR(def->rotationOffsetY, kPi / 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(def->rotateYSpeed, 2.0f); // radians as written
    EXPECT_FLOAT_EQ(def->scale.y, 3.0f);
    EXPECT_FLOAT_EQ(def->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(def->offset.z, -1.0f);
    EXPECT_TRUE(def->wallSilhouette);
    EXPECT_EQ(def->modelNames[VDef::MODEL_ROGUE_LIKE], "");
    EXPECT_EQ(def->appearArchetype, "");
    EXPECT_FLOAT_EQ(def->colour.g, 0.5f);
}

TEST(VisualizationDef, AcquiresInOrderStopsAtTheFirstFailureAndReleasesWhatItHeld)
{
    // Names a model for each of the seven slots, with single letters that keep the expected log
    // short. The appear archetype is added case by case.
    const std::string six = "*MODEL \"M\" *BREAK_MODEL \"B\" *ADDITIONAL_MODEL \"A\" *TAVORAK_MODEL \"T\" "
                            "*FREE_ROTATION_MODEL \"F\" *STATIC_MODEL \"S\" *ROGUE_LIKE_MODEL \"R\"";
    // The expected logs show where loading stops. A missing break model is still asked for, then
    // nothing after it. The archetype is looked up between the static and the rogue-like model, so
    // an unknown one leaves a log that ends with S and has no R. Slots without a name are skipped
    // and leave no entry.
    const struct {
        const char* what;
        std::string params;
        std::set<std::string> missing;
        bool ok;
        std::vector<std::string> acquired;
    } cases[] = {
        {"every model, no appear archetype", six + " *APPEAR_ARQ \"\"", {}, true,
         {"Acquire M", "Acquire B", "Acquire A", "Acquire T", "Acquire F", "Acquire S", "Acquire R"}},
        {"a missing break model", six + " *APPEAR_ARQ \"\"", {"B"}, false, {"Acquire M", "Acquire B"}},
        {"an appear archetype nobody loaded", six + " *APPEAR_ARQ \"NOWHERE\"", {}, false,
         {"Acquire M", "Acquire B", "Acquire A", "Acquire T", "Acquire F", "Acquire S"}},
        {"only the default rogue-like model", "*APPEAR_ARQ \"\"", {}, true,
         {"Acquire Models/RogueLikeDefault.mdl"}},
    };
    for (const auto& c : cases) {
        // A new manager for each case, so neither the log nor the reference counts carry over from
        // the case before.
        TestSupport::CFakeMetaManager meta;
        // A missing model is logged like the others, but its acquisition fails.
        meta.models.missing = c.missing;
        CArchetypeManager manager(&meta, nullptr, nullptr, &CreateClientComponentDef);
        const auto def = LoadDef(c.params, &manager);
        EXPECT_EQ(def->AcquireCounted(), c.ok) << c.what;
        EXPECT_EQ(meta.models.log, c.acquired) << c.what;
        // Called after failures too: a half-loaded definition keeps what it had acquired until
        // then, and this call must bring each count back to 0 and each handle to -1.
        def->ReleaseCounted();
        for (const char* name : {"M", "B", "A", "T", "F", "S", "R", "Models/RogueLikeDefault.mdl"})
            EXPECT_EQ(meta.models.Count(name), 0) << c.what << " " << name;
        for (const std::int32_t handle : def->models)
            EXPECT_EQ(handle, -1) << c.what;
    }

    // Released rogue-like first, then static to main, and the frenzy model last.
    TestSupport::CFakeMetaManager meta;
    CArchetypeManager manager(&meta, nullptr, nullptr, &CreateClientComponentDef);
    const auto def = LoadDef(six + " *APPEAR_ARQ \"\"", &manager);
    ASSERT_TRUE(def->AcquireCounted());
    // Copied first, because ReleaseCounted sets the handles to -1 and the expected log lines are
    // built from the old values.
    const std::array<std::int32_t, VDef::kModelCount> held = def->models;
    // Drops the acquisitions, so that the comparison below sees the releases alone.
    meta.models.log.clear();
    def->ReleaseCounted();
    std::vector<std::string> expected;
    for (const std::size_t slot : {VDef::MODEL_ROGUE_LIKE, VDef::MODEL_STATIC, VDef::MODEL_FREE_ROTATION,
                                   VDef::MODEL_ADDITIONAL, VDef::MODEL_BREAK, VDef::MODEL_MAIN, VDef::MODEL_FRENZY})
        expected.push_back("Release " + std::to_string(held[slot]));
    EXPECT_EQ(meta.models.log, expected);
}

TEST_F(Visualization, TheStateChoosesTheSubmittedModels)
{
    using S = std::set<std::size_t>;
    // Has neither a break nor a frenzy model, for the rows that show what happens when the wanted
    // model is absent.
    const std::string mainOnly = "*MODEL \"Models/Main.mdl\" *ROGUE_LIKE_MODEL \"Models/Rogue.mdl\"";
    // In flags 0x40 means broken, in flags2 0x10 means frenzy. The rows fix the precedence: a
    // rogue-like level beats both bits, and broken beats frenzy. The fallbacks differ: a broken
    // entity without a break model shows its main one, while frenzy without a frenzy model shows
    // nothing. The additional model is absent from every set, because it waits for an animation
    // event.
    const struct {
        const char* what;
        std::string params;
        std::uint32_t flags;
        std::uint32_t flags2;
        bool rogueLike;
        S submitted;
    } cases[] = {
        {"only the default rogue-like model", "", 0, 0, false, {}},
        {"only the default rogue-like model, rogue-like", "", 0, 0, true, {VDef::MODEL_ROGUE_LIKE}},
        {"main with free-rotation and static", AllModels(), 0, 0, false,
         {VDef::MODEL_MAIN, VDef::MODEL_FREE_ROTATION, VDef::MODEL_STATIC}},
        {"rogue-like level", AllModels(), 0x40, 0x10, true, {VDef::MODEL_ROGUE_LIKE}},
        {"broken with a break model", AllModels(), 0x40, 0, false, {VDef::MODEL_BREAK}},
        {"broken without a break model", mainOnly, 0x40, 0, false, {VDef::MODEL_MAIN}},
        {"frenzy", AllModels(), 0, 0x10, false, {VDef::MODEL_FRENZY}},
        {"frenzy without a frenzy model", mainOnly, 0, 0x10, false, {}},
        {"broken in frenzy", AllModels(), 0x40, 0x10, false, {VDef::MODEL_BREAK}},
    };
    for (const auto& c : cases) {
        const VDef* def = Def(c.params);
        auto vis = Make(def);
        // The arguments are the new state, the previous one and whether to reset. The models are
        // checked after both update calls, as in a real frame.
        vis->ApplySnapshot(State(c.flags, c.flags2), State(0), false);
        vis->Update(1.0f / 30.0f);
        vis->UpdateVisuals(1.0f / 60.0f, 0.5f);
        EXPECT_EQ(Submitted(*vis, c.rogueLike), c.submitted) << c.what;
        // The break model while broken, even when there is none.
        EXPECT_EQ(vis->GetCurrentModel(), (c.flags & 0x40) ? vis->GetBreakModel() : vis->GetModel(VDef::MODEL_MAIN))
            << c.what;
        // Hiding wins over every row above, the rogue-like one included, and needs no further
        // Update to take effect.
        vis->SetHidden(true);
        EXPECT_EQ(Submitted(*vis, c.rogueLike), S{}) << c.what << ", hidden";
    }
}

TEST_F(Visualization, AModelThatCannotBeCreatedLeavesItsSlotEmpty)
{
    VDef* def = Def(AllModels());
    // The real handle is given back before it is overwritten; otherwise its reference would be
    // lost to TearDown.
    models->Release(def->models[VDef::MODEL_BREAK]);
    def->models[VDef::MODEL_BREAK] = 9999; // no such model
    auto vis = Make(def);
    // Init still succeeds inside Make: one handle that yields no model costs its own slot and
    // leaves the main model in place.
    EXPECT_EQ(vis->GetBreakModel(), nullptr);
    EXPECT_NE(vis->GetModel(VDef::MODEL_MAIN), nullptr);
    // TearDown releases every handle other than -1, and 9999 was never acquired.
    def->models[VDef::MODEL_BREAK] = -1;
    vis->ApplySnapshot(State(0x40), State(0), true);
    vis->Update(0.1f);
    // Although the entity is broken, the empty break slot sends it back to the main model together
    // with the free-rotation and static ones.
    EXPECT_EQ(Submitted(*vis, false),
              (std::set<std::size_t>{VDef::MODEL_MAIN, VDef::MODEL_FREE_ROTATION, VDef::MODEL_STATIC}));
}

TEST_F(Visualization, RotationModes)
{
    // A long step, so that a turn by speed × dt is far larger than the tolerance of
    // ExpectRotation.
    const float dt = 0.5f;
    // FREE_ROTATION taken from RANDOM_ROTATION: the main model turns with the
    // smoothed yaw exactly as the free-rotation model does, whatever the direction.
    {
        // Direction 3 would set the two models apart if the main one still took it into account.
        auto vis = Make(Def("*RANDOM_ROTATION 1 " + AllModels()), Entity({0, 0, 10}, 1.0f, 3));
        vis->Update(dt);
        const auto& main = vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().rotation;
        ExpectRotation(main, vis->GetModel(VDef::MODEL_FREE_ROTATION)->GetPendingTransform().rotation, "free");
    }
    // ROTATE_Y_SPEED ignores the direction from the first Update on: two
    // entities facing apart with the same random draws end up alike.
    {
        std::array<CQuaternion, 2> rotations;
        for (const std::int32_t direction : {1, 3}) {
            // Seeded again for each entity, so both take the same random draws and the direction
            // is the sole difference left between them.
            GetGlobalRandom().SetSeed(99);
            auto vis = Make(Def("*ROTATE_Y_SPEED 2 *MODEL \"Models/Main.mdl\""), Entity({0, 0, 10}, 0.0f, direction));
            vis->Update(dt);
            // Direction 1 fills the first entry and direction 3 the second.
            rotations[direction == 1 ? 0 : 1] = vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().rotation;
        }
        ExpectRotation(rotations[0], rotations[1], "spin");
    }
    // ALIGN_TO_VEL at rest keeps the last orientation and turns by
    // ROTATE_X_SPEED × dt each frame.
    {
        auto vis = Make(Def("*ALIGN_TO_VEL 1 *ROTATE_X_SPEED 1 *MODEL \"Models/Main.mdl\""), Entity({0, 0, 10}, 0.0f, 2));
        // Init has already set an orientation from direction 2, and the expected value is carried
        // on from there rather than from the identity.
        CQuaternion expected = vis->GetOrientation();
        for (int frame = 0; frame < 3; ++frame) {
            vis->Update(dt);
            // The step is multiplied on the right, so the turn is about the model's own axis. With
            // speed 1 and dt 0.5 each frame adds 0.5 radians, 1.5 after the third; the loop would
            // catch a turn that is applied once or restarted.
            expected = expected * Euler(0.0f, dt, 0.0f);
            ExpectRotation(vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().rotation, expected,
                           "aligned at rest, frame " + std::to_string(frame));
        }
    }
    // IGNORE_ROTATION keeps the identity; a direction index from outside the
    // table turns nothing either.
    for (const auto& [params, direction] : {std::pair<std::string, std::int32_t>{"*IGNORE_ROTATION 1", 3},
                                            std::pair<std::string, std::int32_t>{"", 42}}) {
        // The yaw of 0.7 is there to be ignored: it would show as a rotation other than the
        // identity if either case used it.
        auto vis = Make(Def(params + " *MODEL \"Models/Main.mdl\""), Entity({0, 0, 10}, 0.7f, direction));
        // Init and Update both place the model, so the rotation is checked after each of them.
        ExpectRotation(vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().rotation, CQuaternion::IDENTITY,
                       params + " init");
        vis->Update(dt);
        ExpectRotation(vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().rotation, CQuaternion::IDENTITY, params);
    }
    // The static model keeps the direction and the offset only.
    {
        // The yaw offset is multiplied on the right of the direction's rotation. Swapping the two
        // factors would in general give another rotation.
        auto vis = Make(Def("*ROT_OFFSET_Y 90 " + AllModels()), Entity({0, 0, 10}, 0.0f, 2));
        vis->Update(dt);
        ExpectRotation(vis->GetModel(VDef::MODEL_STATIC)->GetPendingTransform().rotation,
                       GetDirectionRotation(2) * Euler(kPi / 2.0f, 0.0f, 0.0f), "static");
    }
}

TEST_F(Visualization, ScalesOfTheFrenzyAndRogueLikeModels)
{
    // SCALE_X applies to the ordinary models and ROGUE_LIKE_SCALE_Y to the rogue-like one; neither
    // key reaches the other group.
    auto vis = Make(Def("*SCALE_X 2 *ROGUE_LIKE_SCALE_Y 4 " + AllModels()));
    // Init makes the frenzy model three times the definition's scale: (2, 1, 1) becomes (6, 3, 3).
    // The main model starts at the plain scale.
    ExpectVector(vis->GetModel(VDef::MODEL_FRENZY)->GetPendingTransform().scale, {6, 3, 3}, "frenzy after Init");
    ExpectVector(vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().scale, {2, 1, 1}, "main after Init");
    ExpectVector(vis->GetModel(VDef::MODEL_ROGUE_LIKE)->GetPendingTransform().scale, {1, 4, 1}, "rogue-like");
    vis->Update(0.1f);
    // The first Update outside frenzy drops the factor of three that Init had applied.
    ExpectVector(vis->GetModel(VDef::MODEL_FRENZY)->GetPendingTransform().scale, {2, 1, 1}, "out of frenzy");
    vis->ApplySnapshot(State(0, 0x10), State(0), false);
    vis->Update(0.1f);
    // Frenzy multiplies by 1.5, so (2, 1, 1) becomes (3, 1.5, 1.5). The same factor reaches the
    // main model and the rogue-like one, whose y goes from 4 to 6.
    ExpectVector(vis->GetModel(VDef::MODEL_FRENZY)->GetPendingTransform().scale, {3, 1.5f, 1.5f}, "in frenzy");
    ExpectVector(vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().scale, {3, 1.5f, 1.5f}, "main in frenzy");
    ExpectVector(vis->GetModel(VDef::MODEL_ROGUE_LIKE)->GetPendingTransform().scale, {1.5f, 6, 1.5f},
                 "rogue-like in frenzy");
}

TEST_F(Visualization, PlacementOscillationAndTheInvisiblePhase)
{
    const CVector3 at(3.0f, 2.0f, 10.0f);
    // At the defaults the models float one unit above the offset position and stay there.
    {
        // The expected height is the entity's 2, plus OFFSET_Y 0.5, plus the default oscillation
        // offset of 1, which gives 3.5.
        auto vis = Make(Def("*OSCILLATE_Y 1 *OFFSET_Y 0.5 " + AllModels()), Entity(at));
        for (int frame = 0; frame < 4; ++frame) {
            vis->Update(0.25f);
            ExpectVector(vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().position, {3.0f, 3.5f, 10.0f},
                         "floating, frame " + std::to_string(frame));
        }
        // The phase advances even though the height stands still, so a constant height does not
        // mean that the oscillation is off.
        EXPECT_GT(vis->GetOscillationPhase(), 0.0f);
        // The rogue-like model stands at the entity's own position and takes neither the offset
        // nor the oscillation.
        ExpectVector(vis->GetModel(VDef::MODEL_ROGUE_LIKE)->GetPendingTransform().position, at, "rogue-like bare");
    }
    // A wave: the sine of the phase at the frequency, half the amplitude.
    {
        auto vis = Make(Def("*OSCILLATE_Y 1 *OSCILLATE_Y_FREQ 2 *OSCILLATE_Y_AMP 0.4 *OSCILLATE_Y_OFFSET 0 "
                            "*MODEL \"Models/Main.mdl\""),
                        Entity(at));
        // Init draws a random starting phase between 0 and 5. It has to be read before Update,
        // which adds dt to it.
        const float phase = vis->GetOscillationPhase();
        EXPECT_GE(phase, 0.0f);
        EXPECT_LE(phase, 5.0f);
        vis->Update(0.5f);
        // The amplitude 0.4 is halved to 0.2 and the offset of 0 replaces the default of 1. With a
        // starting phase of 1, for example, the height would be 2 + 0.2 × sin(3), about 2.028.
        EXPECT_NEAR(vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().position.y,
                    2.0f + 0.2f * std::sin(2.0f * (phase + 0.5f)), 1e-4f);
    }
    // An entity that is not visible keeps its phase at 0.
    {
        CClientEntity* entity = Entity(at);
        auto vis = Make(Def("*OSCILLATE_Y 1 *MODEL \"Models/Main.mdl\""), entity);
        SNetEntityState hidden = State(0);
        hidden.flags &= ~SNetEntityState::kFlagVisible;
        // The state goes to the entity and not to the visualization, because Update asks the
        // entity whether it is visible.
        entity->ApplyState(hidden, 1, false);
        vis->Update(0.25f);
        // Update has set the phase to 0 instead of adding the 0.25 seconds to the starting value.
        EXPECT_FLOAT_EQ(vis->GetOscillationPhase(), 0.0f);
    }
}

TEST_F(Visualization, TheTeleportPlacesTheMainModelWithItsOffsetAndTheOthersBare)
{
    CClientEntity* entity = Entity({0, 0, 10});
    auto vis = Make(Def("*OFFSET_X 1 *OFFSET_Y 2 " + AllModels()), entity);
    SNetEntityState state = State(0);
    // Positions travel as 16-bit integers in hundredths of a unit: 500 stands for 5 and 1200 for
    // 12.
    const std::int16_t packed[3] = {500, 0, 1200}; // (5, 0, 12)
    for (int i = 0; i < 3; ++i)
        state.position[i] = packed[i];
    // The reset flag makes the snapshot itself place the models, with no Update in between.
    vis->ApplySnapshot(state, State(0), true);
    const CVector3 bare(5.0f, 0.0f, 12.0f);
    // The bare position (5, 0, 12) plus the offset (1, 2, 0).
    ExpectVector(vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().position, {6, 2, 12}, "main");
    for (const std::size_t slot : {VDef::MODEL_BREAK, VDef::MODEL_FRENZY, VDef::MODEL_FREE_ROTATION, VDef::MODEL_STATIC,
                                   VDef::MODEL_ROGUE_LIKE})
        ExpectVector(vis->GetModel(slot)->GetPendingTransform().position, bare, "slot " + std::to_string(slot));
    // The teleport passes over the additional model, which keeps its place from Init: the entity's
    // (0, 0, 10) plus the offset.
    ExpectVector(vis->GetModel(VDef::MODEL_ADDITIONAL)->GetPendingTransform().position, {1, 2, 10}, "additional");
    // Without a reset nothing moves at once.
    SNetEntityState far = state;
    // This stands for x = 30, far enough from 5 that a jump could not be missed.
    far.position[0] = 3000;
    vis->ApplySnapshot(far, state, false);
    ExpectVector(vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().position, {6, 2, 12}, "no reset");
    // The next Update aims every model at the smoothed position plus the offset again.
    vis->Update(0.1f);
    // The entity never received these states and still stands at (0, 0, 10), so Update brings the
    // models back to that point plus the offset. A snapshot given to the visualization alone has
    // no lasting effect on the position.
    for (const std::size_t slot : {VDef::MODEL_MAIN, VDef::MODEL_BREAK, VDef::MODEL_FRENZY, VDef::MODEL_STATIC})
        ExpectVector(vis->GetModel(slot)->GetPendingTransform().position, {1, 2, 10}, "after update " + std::to_string(slot));
}

TEST_F(Visualization, AttachmentsHangOnTheMainOrTheFrenzyModel)
{
    auto vis = Make(Def(AllModels()));
    Engine::CModelInstance* main = vis->GetModel(VDef::MODEL_MAIN)->GetNode();
    Engine::CModelInstance* frenzy = vis->GetModel(VDef::MODEL_FRENZY)->GetNode();
    // Taken once the visualization has its seven models. Counting instances shows that attached
    // models are really created and destroyed, which the slot pointers alone would not prove.
    const std::size_t baseline = models->GetInstances().size();

    // Out of frenzy both slots go on the main model.
    vis->AttachModel({0, "head", hat, false, false});
    vis->AttachModel({1, "spine", hat, false, false});
    ASSERT_NE(vis->GetAttachedModel(0), nullptr);
    EXPECT_EQ(vis->GetAttachedModel(0)->GetNode()->GetParent(), main);
    EXPECT_EQ(vis->GetAttachedModel(1)->GetNode()->GetParent(), main);
    // Detaching has to clear both ends: the slot of the visualization, and the main model's list
    // of children checked below.
    vis->DetachModel(0);
    vis->DetachModel(1);
    EXPECT_EQ(vis->GetAttachedModel(0), nullptr);
    EXPECT_TRUE(main->GetChildren().empty());

    // In frenzy slot 0 goes on the frenzy model, slot 1 still on the main one.
    vis->ApplySnapshot(State(0, 0x10), State(0), false);
    vis->AttachModel({0, "head", hat, false, false});
    vis->AttachModel({1, "spine", hat, false, false});
    EXPECT_EQ(vis->GetAttachedModel(0)->GetNode()->GetParent(), frenzy);
    EXPECT_EQ(vis->GetAttachedModel(1)->GetNode()->GetParent(), main);
    EXPECT_EQ(models->GetInstances().size(), baseline + 2);

    // Attaching into a held slot replaces its model; one that cannot be made empties it.
    vis->AttachModel({1, "spine", hat, false, false});
    // Still two and not three: the model that was in the slot is destroyed when the new one takes
    // its place.
    EXPECT_EQ(models->GetInstances().size(), baseline + 2);
    // The old model goes even though the new one fails, so a failed attachment leaves the slot
    // empty rather than unchanged.
    vis->AttachModel({1, "spine", 9999, false, false});
    EXPECT_EQ(vis->GetAttachedModel(1), nullptr);
    EXPECT_EQ(models->GetInstances().size(), baseline + 1);

    // Deinit lets every model go.
    vis->Deinit();
    EXPECT_EQ(vis->GetModel(VDef::MODEL_MAIN), nullptr);
    // Before this call there were the seven models and the one attachment still in slot 0. Ending
    // seven below the baseline shows that Deinit removed the attachment as well.
    EXPECT_EQ(models->GetInstances().size(), baseline - VDef::kModelCount);
}

// What the customization and animation clients reach through the
// visualization: a tinted model on a bone, and the models a graph drives.
TEST_F(Visualization, TheCustomizationAndAnimationClientsReachItsModels)
{
    auto vis = Make(Def(AllModels()));
    // The calls go through the interface, as its clients make them. The weapon slot of the
    // interface is the attachment slot 1 of the visualization.
    ICustomizationTarget* target = vis.get();
    const CColor red(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(target->AttachModel(ICustomizationTarget::kSlotWeapon, hat, "spine", &red, false));
    ASSERT_NE(vis->GetAttachedModel(1), nullptr);
    EXPECT_EQ(vis->GetAttachedModel(1)->GetNode()->GetParent(), vis->GetModel(VDef::MODEL_MAIN)->GetNode());
    // This interface reports a model that cannot be made by returning false, where the
    // visualization's own AttachModel is checked through the slot.
    EXPECT_FALSE(target->AttachModel(ICustomizationTarget::kSlotAttachable, 9999, "head", nullptr, false));
    target->DetachModel(ICustomizationTarget::kSlotWeapon);
    EXPECT_EQ(vis->GetAttachedModel(1), nullptr);

    IAnimatedModelSource* source = vis.get();
    // The entity is neither broken nor in frenzy, so the current model is the main one.
    EXPECT_EQ(source->GetAnimatedModel(IAnimatedModelSource::ANIMATED_MODEL_CURRENT), vis->GetModel(VDef::MODEL_MAIN));
    EXPECT_EQ(source->GetAnimatedModel(IAnimatedModelSource::ANIMATED_MODEL_BREAK), vis->GetModel(VDef::MODEL_BREAK));
    EXPECT_EQ(source->GetAnimatedModel(IAnimatedModelSource::ANIMATED_MODEL_TAVORAK),
              vis->GetModel(VDef::MODEL_FRENZY));
    // Without an animation client on the entity nothing is listened to.
    EXPECT_TRUE(vis->PostInit(0));
    EXPECT_FALSE(vis->IsListening());
}

TEST_F(Visualization, ReplacingTheMainModelKeepsItsPlacement)
{
    auto vis = Make(Def("*OFFSET_Y 1 *SCALE_Z 2 " + AllModels()), Entity({2, 0, 10}, 0.0f, 1));
    vis->Update(0.1f);
    // Taken before the replacement, so that the new model can be compared with the orientation the
    // old one had.
    const CQuaternion orientation = vis->GetOrientation();
    vis->ReplaceMainModel(hat);
    Engine::CEngineModelWrapper* main = vis->GetModel(VDef::MODEL_MAIN);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetModelHandle(), hat);
    // The new model is placed at once, without an Update: the entity's (2, 0, 10) plus OFFSET_Y 1.
    // The scale carries SCALE_Z 2 in the same way.
    ExpectVector(main->GetPendingTransform().position, {2, 1, 10}, "position");
    ExpectVector(main->GetPendingTransform().scale, {1, 1, 2}, "scale");
    ExpectRotation(main->GetPendingTransform().rotation, orientation, "rotation");
    // As with attachments, the old model is gone even when the new handle gives none, and the slot
    // stays empty.
    vis->ReplaceMainModel(9999);
    EXPECT_EQ(vis->GetModel(VDef::MODEL_MAIN), nullptr);
    vis->Update(0.1f); // every step skips the absent model
    EXPECT_EQ(vis->GetCurrentModel(), nullptr);
}

TEST_F(Visualization, WithoutAnEntityOrAModelNothingBreaks)
{
    // With no MODEL key the main slot is empty. Oscillation and velocity alignment are switched on
    // because they would otherwise leave the code that asks the entity untouched.
    const VDef* def = Def("*OSCILLATE_Y 1 *ALIGN_TO_VEL 1");
    CComponentVisualization vis(nullptr, def);
    EXPECT_TRUE(vis.Init(0));
    vis.Update(0.1f);
    vis.UpdateVisuals(0.1f, 0.5f);
    vis.Render(false);
    vis.AttachModel({0, "head", hat, true, true});
    // The attached model is made even though there is no main model for it to hang on.
    EXPECT_NE(vis.GetAttachedModel(0), nullptr);
    // This call and the next have no result to check; the test is passed when they return.
    vis.AttachRayToBone(nullptr);
    vis.SetMaterialTexture("Standard_3", 0);
}

TEST_F(Visualization, TheEditorFollowsTheEntityAndSubmitsNothing)
{
    CComponentVisualizationEditorDef def(nullptr);
    ASSERT_TRUE(def.Load(ParseBlock("*MODEL \"Models/Main.mdl\""), "EDITOR"));
    EXPECT_EQ(def.modelName, "Models/Main.mdl");
    // The test holds this handle and gives it back at the end, after the inner scope has destroyed
    // the editor that uses it.
    def.model = models->Acquire(def.modelName.c_str());
    CClientEntity* entity = Entity({1, 0, 10}, 0.5f);
    {
        CComponentVisualizationEditor editor(entity, &def);
        ASSERT_TRUE(editor.Init(0));
        Engine::CEngineModelWrapper* model = editor.GetModel();
        ASSERT_NE(model, nullptr);
        ExpectVector(model->GetPendingTransform().position, {1, 0, 10}, "editor position");
        // The editor's model faces half a turn away from the entity's yaw: 0.5 - kPi.
        ExpectRotation(model->GetPendingTransform().rotation, Euler(0.5f - kPi, 0.0f, 0.0f), "editor rotation");
        SNetEntityState state = State(0);
        // State sets the visible bit, so it has to be cleared for the check of IsVisible.
        state.flags &= ~SNetEntityState::kFlagVisible;
        state.position[0] = 400;
        editor.ApplySnapshot(state, State(0), true);
        EXPECT_FALSE(editor.IsVisible());
        // The whole position is taken from the state: 400 gives x = 4, and the components left at
        // zero replace the entity's z of 10.
        ExpectVector(model->GetPendingTransform().position, {4, 0, 0}, "editor teleport");
        editor.Update(0.1f);
        // The entity itself was never moved, so Update returns the model to the entity's position.
        ExpectVector(model->GetPendingTransform().position, {1, 0, 10}, "editor update");
        model->GetNode()->SetSubmitStamp(0xDEAD);
        editor.Render(false);
        // The mark is still there and the frame stamp keeps its unsubmitted value, so Render did
        // not touch the node.
        EXPECT_EQ(model->GetNode()->GetSubmitStamp(), 0xDEADu);
        EXPECT_EQ(model->GetNode()->GetFrameStamp(), 0xFFFFFFFFu);
    }
    models->Release(def.model);
}

// The look the state gives the models.

TEST_F(Visualization, ABlinkingEntityShowsTwoFramesAndHidesTwo)
{
    auto vis = Make(Def("*MODEL \"Models/Main.mdl\""));
    vis->ApplySnapshot(State(CComponentVisualization::kFlagBlinking), State(0), false);
    // The pattern repeats after four frames; six are run so that the return to visible is covered
    // too.
    const bool expected[] = {true, true, false, false, true, true};
    for (int frame = 0; frame < 6; ++frame) {
        vis->Update(1.0f / 30.0f);
        EXPECT_EQ(vis->IsVisibleThisFrame(), expected[frame]) << "frame " << frame;
        // The main model is the only one this definition can submit here, so an empty set means
        // that the entity was skipped as a whole.
        EXPECT_EQ(Submitted(*vis, false).empty(), !expected[frame]) << "frame " << frame;
    }
    // Six frames have passed, so the next one would be a hidden one if the entity were still
    // blinking. The check after it therefore depends on the cleared bit.
    vis->ApplySnapshot(State(0), State(0), false);
    vis->Update(1.0f / 30.0f);
    EXPECT_TRUE(vis->IsVisibleThisFrame());
}

TEST_F(Visualization, TheShrinkReachesItsFloorHoldsASecondAndEndsWhileTheBitStaysSet)
{
    auto vis = Make(Def("*SCALE_X 2 " + AllModels()));
    const SNetEntityState shrink = State(CComponentVisualization::kFlagShrink);
    vis->ApplySnapshot(shrink, State(0), false);
    const float dt = 0.05f;
    struct SSample {
        int frame; // after this many updates
        float factor;
    };
    // The factor falls by dt on each update: 0.95 after 1, 0.5 after 10, and 0.05 after 19, which
    // is the floor. The hold of one second is 20 updates of 0.05, so the floor is still there
    // after update 40, and update 41 jumps straight back to 1.
    const SSample samples[] = {{1, 0.95f}, {10, 0.5f}, {19, 0.05f}, {30, 0.05f}, {39, 0.05f}, {40, 0.05f},
                               {41, 1.0f}, {80, 1.0f}};
    // Lives outside the loop over the samples, so they are all points of one continuous run.
    int frame = 0;
    for (const SSample& sample : samples) {
        for (; frame < sample.frame; ++frame) {
            // The previous state carries the bit as well, so there is no rising edge and the
            // shrink is not started again.
            vis->ApplySnapshot(shrink, shrink, false);
            vis->Update(dt);
        }
        const CVector3& scale = vis->GetModel(VDef::MODEL_MAIN)->GetPendingTransform().scale;
        // The factor multiplies the definition's scale, so x starts from 2 and y from 1.
        EXPECT_NEAR(scale.x, 2.0f * sample.factor, 1e-3f) << "after " << sample.frame << " frames";
        EXPECT_NEAR(scale.y, sample.factor, 1e-3f) << "after " << sample.frame << " frames";
        // The rogue-like model keeps its size.
        EXPECT_NEAR(vis->GetModel(VDef::MODEL_ROGUE_LIKE)->GetPendingTransform().scale.y, 1.0f, 1e-5f);
    }
    // The bit is still set in the last snapshot; the shrink has ended by its own clock.
    EXPECT_FALSE(vis->IsShrinking());
    // A new rising edge shrinks it again.
    vis->ApplySnapshot(State(0), shrink, false);
    // The snapshot before cleared the bit. The edge is found by comparing the two states passed
    // in, and no Update is needed for the shrink to start.
    vis->ApplySnapshot(shrink, State(0), false);
    EXPECT_TRUE(vis->IsShrinking());
}

TEST_F(Visualization, AnAppearFadesTheModelsInOverOneSecondWithoutAnAppearingTime)
{
    auto vis = Make(Def(AllModels()));
    const SNetEntityState appearing = State(CComponentVisualization::kFlagAppear);
    // The rising edge sets the dissolve to 1, fully dissolved, on all seven models within the
    // snapshot itself, so they can't be seen whole for a frame before the fade.
    vis->ApplySnapshot(appearing, State(0), false);
    for (std::size_t slot = 0; slot < VDef::kModelCount; ++slot)
        EXPECT_FLOAT_EQ(vis->GetModel(slot)->GetPendingDissolve(), 1.0f) << slot;
    EXPECT_FLOAT_EQ(vis->GetDissolveSpeed(), 1.0f);
    // Only the edge counts.
    vis->Update(0.1f);
    // With the bit in both states nothing restarts. The Update before it does not advance the fade
    // either, as the first value below is exactly one step under 1.
    vis->ApplySnapshot(appearing, appearing, false);
    // At a speed of 1 each quarter of a second takes off 0.25. The second 0 shows that the value
    // stops there instead of going negative.
    for (const float expected : {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}) {
        vis->UpdateVisuals(0.25f, 1.0f);
        EXPECT_NEAR(vis->GetMainDissolve(), expected, 1e-5f);
        EXPECT_NEAR(vis->GetModel(VDef::MODEL_MAIN)->GetPendingDissolve(), expected, 1e-5f);
        EXPECT_NEAR(vis->GetModel(VDef::MODEL_ROGUE_LIKE)->GetPendingDissolve(), expected, 1e-5f);
        EXPECT_NEAR(vis->GetAdditionalDissolve(), expected, 1e-5f);
    }
}

TEST_F(Visualization, SilhouetteModes)
{
    const CColor colour(0.2f, 0.4f, 0.6f, 1.0f);
    const struct {
        // Kept as an integer because SetSilhouette is also called with a value outside the
        // enumeration further down.
        std::int32_t mode;
        bool on;
        std::uint8_t stencil;
    } cases[] = {
        {VDef::NORMAL, true, 124},
        {VDef::USABLE, true, 124},
        {VDef::SEE_THROUGH, true, 56},
        {VDef::DISABLE, false, 0},
    };
    for (const auto& c : cases) {
        // A new visualization for each mode, so a silhouette left over from the row before cannot
        // make the next one pass.
        auto vis = Make(Def(AllModels()));
        vis->SetSilhouette(static_cast<VDef::ESilhouetteType>(c.mode), colour, 1.25f);
        EXPECT_EQ(vis->GetSilhouetteMode(), c.mode);
        for (std::size_t slot = 0; slot < VDef::kModelCount; ++slot) {
            const Engine::CModelInstance* node = vis->GetModel(slot)->GetNode();
            // The rogue-like model gets no silhouette in any mode, while the other six follow the
            // mode together.
            const bool expected = c.on && slot != VDef::MODEL_ROGUE_LIKE;
            EXPECT_EQ(node->HasSilhouette(), expected) << c.mode << " slot " << slot;
            if (!expected)
                continue;
            EXPECT_EQ(node->GetSilhouetteStencil(), c.stencil) << c.mode;
            EXPECT_EQ(node->GetSilhouetteDepthCompare(), CComponentVisualization::kSilhouetteDepthCompare);
            EXPECT_FLOAT_EQ(node->GetSilhouetteScale(), 1.25f);
            EXPECT_FLOAT_EQ(node->GetSilhouetteColor().b, 0.6f);
        }
    }
    // A mode beyond the four changes no model but is kept with its colour.
    auto vis = Make(Def(AllModels()));
    vis->SetSilhouette(VDef::NORMAL, colour, 1.0f);
    // Mode 4 and its yellow are stored, but the models keep what NORMAL gave them: scale 1 and not
    // 3, blue 0.6 and not 0. The stored mode can therefore differ from what is on the models.
    vis->SetSilhouette(static_cast<VDef::ESilhouetteType>(4), {1, 1, 0, 1}, 3.0f);
    EXPECT_EQ(vis->GetSilhouetteMode(), 4);
    EXPECT_FLOAT_EQ(vis->GetSilhouetteColour().g, 1.0f);
    const Engine::CModelInstance* main = vis->GetModel(VDef::MODEL_MAIN)->GetNode();
    EXPECT_TRUE(main->HasSilhouette());
    EXPECT_FLOAT_EQ(main->GetSilhouetteScale(), 1.0f);
    EXPECT_FLOAT_EQ(main->GetSilhouetteColor().b, 0.6f);
}

TEST_F(Visualization, AWallSilhouetteIsSetAtInitAndTheUsableOneFollowsItsBit)
{
    auto vis = Make(Def("*WALL_SILOUETTE 1 *SILHOUETTE_TYPE \"USABLE\" *SILHOUETTE_SCALE 1.5 " + AllModels()));
    const Engine::CModelInstance* main = vis->GetModel(VDef::MODEL_MAIN)->GetNode();
    // Set during Init, before the first Update, and without the usable bit.
    EXPECT_TRUE(main->HasSilhouette());
    EXPECT_FLOAT_EQ(main->GetSilhouetteColor().g, 1.0f); // the default wall colour
    vis->Update(0.1f);
    // Update lets the USABLE type decide, so the silhouette that Init gave is taken off again.
    EXPECT_FALSE(main->HasSilhouette()); // the usable bit is clear
    vis->ApplySnapshot(State(CComponentVisualization::kFlagUsableSilhouette), State(0), false);
    vis->Update(0.1f);
    // The snapshot alone is not relied on: the bit is turned into a silhouette by the Update that
    // follows it.
    EXPECT_TRUE(main->HasSilhouette());
    EXPECT_TRUE(vis->GetModel(VDef::MODEL_STATIC)->GetNode()->HasSilhouette());
    EXPECT_FALSE(vis->GetModel(VDef::MODEL_ROGUE_LIKE)->GetNode()->HasSilhouette());
}

TEST_F(Visualization, TheHurtTintAndTheNeutralAddColour)
{
    auto vis = Make(Def("*COLOR_G 0.5 *COLOR_B 0.25 " + AllModels()));
    vis->Update(0.1f);
    const Engine::CEngineModelWrapper* main = vis->GetModel(VDef::MODEL_MAIN);
    // Without any effect the instance colour is the definition's own, and the object colour is the
    // neutral black with alpha 1.
    EXPECT_FLOAT_EQ(main->GetPendingInstanceColor().g, 0.5f);
    EXPECT_FLOAT_EQ(main->GetPendingObjectColor().r, 0.0f);
    EXPECT_FLOAT_EQ(main->GetPendingObjectColor().a, 1.0f);
    vis->ApplySnapshot(State(CComponentVisualization::kFlagHurt), State(0), false);
    vis->Update(0.1f);
    EXPECT_FLOAT_EQ(main->GetPendingInstanceColor().r, 1.0f);
    // The hurt colour replaces the definition's colour instead of being multiplied with it: pure
    // red, with green at 0 and no longer 0.5.
    EXPECT_FLOAT_EQ(main->GetPendingInstanceColor().g, 0.0f);
    EXPECT_FLOAT_EQ(main->GetPendingInstanceColor().b, 0.0f);
    EXPECT_FLOAT_EQ(vis->GetModel(VDef::MODEL_ROGUE_LIKE)->GetPendingInstanceColor().g, 0.0f);
    // A parent id that names nobody gives no tint.
    auto child = Make(Def("*TAKE_RED_COLOR_FROM_PARENT 1 *MODEL \"Models/Main.mdl\""));
    child->Update(0.1f);
    // Green stays at 1, the default colour; a red tint taken from a parent would have brought it
    // down.
    EXPECT_FLOAT_EQ(child->GetModel(VDef::MODEL_MAIN)->GetPendingInstanceColor().g, 1.0f);
}

TEST_F(Visualization, TheHideFadeRunsBothWays)
{
    auto vis = Make(Def("*MODEL \"Models/Main.mdl\""));
    vis->ApplySnapshot(State(0), State(0), false);
    // One and a half seconds in total, yet the fade is 1 afterwards, so it does not grow past its
    // upper end.
    for (int i = 0; i < 3; ++i)
        vis->Update(0.5f);
    EXPECT_FLOAT_EQ(vis->GetHideFade(), 1.0f);
    vis->ApplySnapshot(State(0, CComponentVisualization::kFlag2Hide), State(0), false);
    vis->Update(0.25f);
    // The fade runs at 1 per second, so 0.25 seconds take it from 1 to 0.75.
    EXPECT_FLOAT_EQ(vis->GetHideFade(), 0.75f);
    // Another two seconds, more than the 0.75 that is left, to show that it stops at 0.
    for (int i = 0; i < 4; ++i)
        vis->Update(0.5f);
    EXPECT_FLOAT_EQ(vis->GetHideFade(), 0.0f);
}

TEST_F(Visualization, AnimationEventsShowAttachDissolveAndRevealModels)
{
    auto vis = Make(Def(AllModels()));
    // Builds an event on the graphics channel. snprintf cuts a text that is too long and always
    // ends it with a zero, so params stays a valid string.
    auto event = [](std::int32_t type, const char* text) {
        Anim::SAnimEvent e;
        e.channel = Anim::ANIM_CHANNEL_GRAPHICS;
        e.type = type;
        std::snprintf(e.params, sizeof(e.params), "%s", text);
        return e;
    };
    vis->Update(0.1f);
    EXPECT_FALSE(Submitted(*vis, false).contains(VDef::MODEL_ADDITIONAL));
    vis->OnAnimEvent(event(Anim::ANIM_EVENT_SHOW_ADDITIONAL_MODEL, ""));
    // The event works at once: Render submits the model without another Update.
    EXPECT_TRUE(Submitted(*vis, false).contains(VDef::MODEL_ADDITIONAL));
    // In frenzy without its additional model shown, nothing but the frenzy model.
    vis->OnAnimEvent(event(Anim::ANIM_EVENT_ATTACH_ADDITIONAL_MODEL, "head"));
    // The event's text names the bone. Outside frenzy the parent is the main model.
    EXPECT_EQ(vis->GetModel(VDef::MODEL_ADDITIONAL)->GetNode()->GetParent(), vis->GetModel(VDef::MODEL_MAIN)->GetNode());
    vis->OnAnimEvent(event(Anim::ANIM_EVENT_DETTACH_ADDITIONAL_MODEL, "head"));
    EXPECT_EQ(vis->GetModel(VDef::MODEL_ADDITIONAL)->GetNode()->GetParent(), nullptr);
    vis->OnAnimEvent(event(Anim::ANIM_EVENT_HIDE_ADDITIONAL_MODEL, ""));
    EXPECT_FALSE(Submitted(*vis, false).contains(VDef::MODEL_ADDITIONAL));

    // DISSOLVE_MODEL "ADDITIONAL" takes the additional model away alone.
    vis->OnAnimEvent(event(Anim::ANIM_EVENT_DISSOLVE_MODEL, "ADDITIONAL"));
    // The event starts the dissolve at 0 directly on the node; the amount then grows in
    // UpdateVisuals.
    EXPECT_FLOAT_EQ(vis->GetModel(VDef::MODEL_ADDITIONAL)->GetNode()->GetDissolveAmount(), 0.0f);
    vis->UpdateVisuals(0.5f, 1.0f);
    EXPECT_NEAR(vis->GetAdditionalDissolve(), 0.5f, 1e-5f);
    // The additional model has its own dissolve amount, so the main one is untouched by this
    // event.
    EXPECT_FLOAT_EQ(vis->GetMainDissolve(), 0.0f);
    // Any other text dissolves the main models over a second.
    vis->OnAnimEvent(event(Anim::ANIM_EVENT_DISSOLVE_MODEL, "ALL"));
    vis->UpdateVisuals(0.5f, 1.0f);
    // Half a second at a speed of 1. The static model follows the main amount.
    EXPECT_NEAR(vis->GetMainDissolve(), 0.5f, 1e-5f);
    EXPECT_NEAR(vis->GetModel(VDef::MODEL_STATIC)->GetPendingDissolve(), 0.5f, 1e-5f);
    // APPEAR_MODEL brings them back from fully dissolved.
    vis->OnAnimEvent(event(Anim::ANIM_EVENT_APPEAR_MODEL, ""));
    // The amount jumps from 0.5 to 1 before it falls, so the appearance begins from nothing even
    // when a dissolve was only half done.
    EXPECT_FLOAT_EQ(vis->GetModel(VDef::MODEL_MAIN)->GetNode()->GetDissolveAmount(), 1.0f);
    vis->UpdateVisuals(0.25f, 1.0f);
    EXPECT_NEAR(vis->GetMainDissolve(), 0.75f, 1e-5f);
    vis->OnAnimEvent(event(Anim::ANIM_EVENT_APPEAR_MODEL, "ADDITIONAL"));
    // Set to 1 by the event itself, before any UpdateVisuals, and separately from the main amount.
    EXPECT_FLOAT_EQ(vis->GetAdditionalDissolve(), 1.0f);
    // Other kinds belong to other components.
    vis->OnAnimEvent(event(Anim::ANIM_EVENT_SHOW_ADDITIONAL_MODEL + 1000, "ADDITIONAL"));
}

TEST_F(Visualization, HoveringWhatIsNeitherAnEnemyNorABreakableShowsNothing)
{
    auto vis = Make(Def("*UNDER_CURSOR_SILHOUETTE 1 *MODEL \"Models/Main.mdl\""));
    // The option is on, so the refusal below comes from the kind of entity and not from the
    // definition.
    EXPECT_TRUE(vis->UsesUnderCursorSilhouette());
    // An entity of no archetype is of the big dynamic group.
    EXPECT_FALSE(vis->OnHovered());
    // The refusal also leaves the model untouched: no silhouette is set before OnHovered returns
    // false.
    EXPECT_FALSE(vis->GetModel(VDef::MODEL_MAIN)->GetNode()->HasSilhouette());
}
