/*
 * Builds emitter definitions from short text descriptions and checks the fields, the type or the
 * null that comes out. A description goes through the fixture's Emitters() as the content of an
 * EMITTERS block, and a unique_ptr in the test owns the result. The static casts to a concrete
 * definition rely on the EMITTER_TYPE written in the same description. Later tests leave the text
 * aside, build and edit a definition through the manager and the definition's own methods, and
 * count references on the shared renderers.
 */
#include "engine/particles/EmitterDef.h"
#include "engine/particles/ParticleInstanceFactory.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/particles/ParticleRenderer.h"
#include "engine/particles/ParticleInitializers.h"
#include "engine/particles/ParticleModifiers.h"
#include "engine/resources/MultiMaterial.h"
#include "tests/engine/particles/ParticleTestUtil.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;

namespace {

class EmitterDefs : public ::testing::Test, public ParticleTest::CParticleFixture {};

// The least a particle emitter needs to load is a type and a renderer, so whatever else a test
// reads from this one is a default.
const char* const kBillboard = "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD }";

} // namespace

TEST(ParticleNames, TablesCompareExactlyAndGiveZeroOtherwise)
{
    // The lookup is case-sensitive, and a wrong case, an empty name and a null pointer give the
    // same UNKNOW value.
    EXPECT_EQ(EmitterTypeFromName("GROUP"), EMITTER_TYPE_GROUP);
    EXPECT_EQ(EmitterTypeFromName("group"), EMITTER_TYPE_UNKNOW);
    EXPECT_EQ(EmitterTypeFromName(""), EMITTER_TYPE_UNKNOW);
    EXPECT_EQ(EmitterTypeFromName(nullptr), EMITTER_TYPE_UNKNOW);
    EXPECT_EQ(TimeModeFromName("SPACE"), TIME_MODE_SPACE);
    EXPECT_EQ(RendererTypeFromName("TRAIL"), PARTICLE_RENDERER_TRAIL);
    EXPECT_EQ(SortFromName("AGE"), PARTICLE_SORT_AGE);
    EXPECT_EQ(EmitterStateFromName("ACTIVE"), EMITTER_STATE_ACTIVE);
    EXPECT_EQ(ModifierTypeFromName("SIZE"), MODIFIER_SIZE);
    EXPECT_EQ(InitializerTypeFromName("CONE"), INITIALIZER_CONE);
    EXPECT_EQ(FlipModeFromName("ALTERNATE"), FLIP_MODE_ALTERNATE);
}

TEST_F(EmitterDefs, OneChildIsTheRootAndOtherCountsMakeAGroupOfWhatReads)
{
    // One child block that reads becomes the root itself, with no group around it.
    auto single = Emitters(kBillboard);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetType(), EMITTER_TYPE_PARTICLES);
    EXPECT_TRUE(single->IsLoaded());

    // The number of child blocks decides on a group, not the number that read: two blocks, of
    // which SPARKS fails, give a group of one member.
    auto mixed = Emitters(std::string(kBillboard) + "{ *EMITTER_TYPE SPARKS }");
    auto* group = dynamic_cast<CEmittersGroup*>(mixed.get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->members.size(), 1u);
    EXPECT_EQ(group->GetEmitter(0), group->members[0]);
    EXPECT_EQ(group->GetEmitter(1), nullptr);

    auto empty = Emitters("*RELATIVE_POS_Y 2 *TIME_MODE SPACE");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetType(), EMITTER_TYPE_GROUP);
    EXPECT_EQ(empty->relativePosition.y, 2.0f) << "the group reads the EMITTERS block's own keys";
    EXPECT_EQ(empty->timeMode, TIME_MODE_SPACE);

    // The one child is the root even when it is a GROUP. Its nested PARTICLES block would load as
    // a root, yet it is not taken as a member here.
    auto declared = Emitters("{ *EMITTER_TYPE GROUP { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD } }");
    ASSERT_NE(declared, nullptr);
    EXPECT_TRUE(static_cast<CEmittersGroup*>(declared.get())->members.empty()) << "never members from its own block";

    // With one child there is no group to fall back on, so an unknown type or a missing
    // EMITTER_TYPE gives null instead of an empty group.
    EXPECT_EQ(Emitters("{ *EMITTER_TYPE SPARKS }"), nullptr);
    EXPECT_EQ(Emitters("{ *RENDERER BILLBOARD }"), nullptr);
}

TEST_F(EmitterDefs, ParticleEmittersNeedARendererNamedExactly)
{
    // A null renderer means a description without the RENDERER key. NULL and UNKNOW are written
    // out as names and are refused like a wrong spelling.
    struct SCase {
        const char* renderer;
        bool loads;
    } cases[] = {{"BILLBOARD", true}, {"TRAIL", true}, {"billboard", false}, {"NULL", false}, {"UNKNOW", false}, {nullptr, false}};
    for (const SCase& c : cases) {
        std::string block = "{ *EMITTER_TYPE PARTICLES ";
        if (c.renderer)
            block += std::string("*RENDERER ") + c.renderer;
        auto emitter = Emitters(block + " }");
        EXPECT_EQ(emitter != nullptr, c.loads) << (c.renderer ? c.renderer : "none");
        if (emitter) {
            const auto* particles = static_cast<const CParticleEmitter*>(emitter.get());
            ASSERT_NE(particles->renderer, nullptr);
            EXPECT_EQ(particles->renderer->GetType(), RendererTypeFromName(c.renderer));
        }
    }
}

TEST_F(EmitterDefs, KeysTakeTheirValuesOrDefaults)
{
    // Type and renderer are the only keys given, so the values below are what a description gets
    // for keys it leaves out. Changing a default changes descriptions that rely on it.
    auto plain = Emitters(kBillboard);
    const auto* p = static_cast<const CParticleEmitter*>(plain.get());
    EXPECT_EQ(p->maxParticles, 100u);
    EXPECT_FLOAT_EQ(p->emitRate, 0.25f);
    EXPECT_EQ(p->life, -1.0f);
    EXPECT_EQ(p->delay, 0.0f);
    EXPECT_TRUE(p->waitParticles);
    EXPECT_FALSE(p->attachedParticles);
    EXPECT_EQ(p->sort, PARTICLE_SORT_NONE);
    EXPECT_EQ(p->cellSize[0], 1.0f);
    EXPECT_EQ(p->rows, 1u);
    const SMaterialRecord& record = p->renderParams.record;
    EXPECT_EQ(record.materialType, 2u);
    EXPECT_EQ(record.sourceBlend, 4u);
    EXPECT_EQ(record.destBlend, 5u);
    EXPECT_EQ(record.flags, 0x60u) << "blending on, nothing else";
    EXPECT_EQ(record.textureSlotCount, 0u);
    ASSERT_NE(p->GetMaterial(), nullptr);
    // Compared by address: the material set must refer to the record inside the definition, not to
    // a copy that could drift from it.
    EXPECT_EQ(p->GetMaterial()->GetMaterial(0), &record) << "the set points at the definition's record";

    // The values checked here differ from the defaults checked above, so a key that is not read
    // shows up. The literals join into one string, which is why the pieces end with a space.
    auto keyed = Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER TRAIL *MAX_PARTICLES 7 *EMIT_RATE -0.5 *LIFE 3 *DELAY 1.5 "
                          "*WAIT_PARTICLES 0 *ATTACHED_PARTICLES 1 *PARENT_VELOCITY_SCALE 0.5 *EMIT_MODE SPACE "
                          "*TIME_MODE SPACE *RELATIVE_POS_X 1 *CAM_RELATIVE_POS_Z -2 *SORT DEPTH *SUBLAYER_ID -3 "
                          "*SOFT_PARTICLES 1 *NO_Z_TEST 1 *SRC_BLEND ONE *DST_BLEND ZERO *TEXTURE \"Textures/Spark.tga\" "
                          "*MAPPING_INFO { *COLUMNS 4 *ROWS 2 *OFFSET_X 0.5 } }");
    ASSERT_NE(keyed, nullptr);
    const auto* k = static_cast<const CParticleEmitter*>(keyed.get());
    EXPECT_EQ(k->maxParticles, 7u);
    EXPECT_EQ(k->emitRate, -0.5f);
    EXPECT_EQ(k->delay, 1.5f);
    EXPECT_FALSE(k->waitParticles);
    EXPECT_TRUE(k->attachedParticles);
    EXPECT_EQ(k->emitMode, TIME_MODE_SPACE);
    EXPECT_EQ(k->timeMode, TIME_MODE_SPACE);
    EXPECT_EQ(k->relativePosition.x, 1.0f);
    EXPECT_EQ(k->cameraRelativePosition.z, -2.0f);
    EXPECT_EQ(k->sort, PARTICLE_SORT_DEPTH);
    EXPECT_EQ(k->GetSublayer(), -3);
    // The cell size is one cell's share of the grid: 1 / 4 columns = 0.25 wide and 1 / 2 rows =
    // 0.5 high.
    EXPECT_EQ(k->cellSize[0], 0.25f);
    EXPECT_EQ(k->cellSize[1], 0.5f);
    EXPECT_EQ(k->columns, 4u);
    EXPECT_EQ(k->gridOffset[0], 0.5f);
    EXPECT_EQ(k->renderParams.record.flags, 0x480u) << "soft and no depth test; ONE, ZERO leaves blending off";
    EXPECT_EQ(k->renderParams.record.textureMask, 1u);
    EXPECT_EQ(k->renderParams.record.textureSlotCount, 1u);
    EXPECT_STREQ(k->renderParams.slot.name, "Textures/Spark.tga");
    EXPECT_EQ(k->renderParams.slot.usage, 1u);
    EXPECT_EQ(k->GetMaterial()->GetTextureSlotCount(), 1u);

    // Unlisted names are not errors.
    auto odd = Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *SORT RANDOM *TIME_MODE LATER *SRC_BLEND one }");
    // An unlisted name is not the same as a missing key: SRC_BLEND one, in lower case, gives 0,
    // while the plain emitter without the key has 4.
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(static_cast<const CParticleEmitter*>(odd.get())->sort, PARTICLE_SORT_NONE);
    EXPECT_EQ(odd->timeMode, TIME_MODE_TIME);
    EXPECT_EQ(static_cast<const CParticleEmitter*>(odd.get())->renderParams.record.sourceBlend, 0u);
}

TEST_F(EmitterDefs, AGridWithoutCellsHasOneCellInThatDirection)
{
    // A count of 0 is taken as 1, so the cell size stays finite. The second row gives a width of 1
    // / 2 = 0.5 and, with SCALE_Y 3 over one row, a height of 3 / 1 = 3.
    struct SCase {
        const char* mapping;
        std::uint32_t rows, columns;
        float cellWidth, cellHeight;
    } cases[] = {{"*COLUMNS 0", 1, 1, 1.0f, 1.0f},
                 {"*ROWS 0 *COLUMNS 2 *SCALE_Y 3", 1, 2, 0.5f, 3.0f}};
    for (const SCase& c : cases) {
        auto emitter = Emitters(std::string("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *MAPPING_INFO { ") + c.mapping + " } }");
        ASSERT_NE(emitter, nullptr);
        const auto* p = static_cast<const CParticleEmitter*>(emitter.get());
        EXPECT_EQ(p->rows, c.rows) << c.mapping;
        EXPECT_EQ(p->columns, c.columns) << c.mapping;
        EXPECT_EQ(p->cellSize[0], c.cellWidth) << c.mapping;
        EXPECT_EQ(p->cellSize[1], c.cellHeight) << c.mapping;
    }
}

TEST_F(EmitterDefs, ABadInitializerOrModifierDiscardsTheWholeEmitter)
{
    // Two lists that read. The trailing space lets further keys be appended directly.
    const std::string lists = "*INITIALIZERS { { *NAME RANDOM } { *NAME FACING } } "
                              "*MODIFIERS { { *NAME UPDATE_POS *PARAMS { *FRICTION 2 } } { *NAME FADE_OFF } } ";
    auto good = Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD " + lists + "}");
    ASSERT_NE(good, nullptr);
    const auto* p = static_cast<const CParticleEmitter*>(good.get());
    // ASSERT on the counts, since the lines below index into both lists.
    ASSERT_EQ(p->initializers.size(), 2u);
    ASSERT_EQ(p->modifiers.size(), 2u);
    EXPECT_NE(dynamic_cast<CFacingInitializer*>(p->initializers[1]), nullptr) << "file order";
    EXPECT_EQ(static_cast<CUpdatePosModifier*>(p->modifiers[0])->friction, 2.0f);

    // FADE does not read, as the next case shows, but here it stands in a second MODIFIERS block,
    // which has no effect.
    EXPECT_NE(Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD " + lists +
                       "*MODIFIERS { { *NAME FADE_OFF } { *NAME FADE } } }"),
              nullptr)
        << "the first MODIFIERS block counts";
    // The same block as the only MODIFIERS one: neither the FADE_OFF before the bad entry nor the
    // good initializer saves the emitter.
    EXPECT_EQ(Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *INITIALIZERS { { *NAME RANDOM } } "
                       "*MODIFIERS { { *NAME FADE_OFF } { *NAME FADE } } }"),
              nullptr);
    // An entry without a NAME is a bad one too.
    EXPECT_EQ(Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *INITIALIZERS { { *PARAMS { } } } }"), nullptr);

    // In a group, the failing emitter is left out and the rest stay.
    auto group = Emitters(std::string(kBillboard) +
                          "{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *MODIFIERS { { *NAME FADE } } }");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(static_cast<CEmittersGroup*>(group.get())->members.size(), 1u);
}

TEST_F(EmitterDefs, EmittersOfEmittersNeedTheirArchetypeAndOnDeathEmittersMustRead)
{
    // The archetype's EMITTERS block follows the rule of a root block: it has one child, so the
    // archetype is the PARTICLES emitter itself and not a group around it.
    auto carriers = Emitters("{ *EMITTER_TYPE EMITTERS *MAX_PARTICLES 3 *EMITTER_ARQUETYPE { *EMITTERS { " +
                             std::string(kBillboard) + " } } *ON_DEATH_EMITTER { *EMITTERS { } } }");
    ASSERT_NE(carriers, nullptr);
    const auto* e = static_cast<const CEmittersEmitter*>(carriers.get());
    ASSERT_NE(e->archetype, nullptr);
    EXPECT_EQ(e->archetype->GetType(), EMITTER_TYPE_PARTICLES);
    ASSERT_NE(e->onDeathEmitter, nullptr);
    EXPECT_EQ(e->onDeathEmitter->GetType(), EMITTER_TYPE_GROUP) << "an empty EMITTERS block is an empty group";

    // Three ways to end up without an archetype: the key is missing, it holds no EMITTERS block,
    // or its single emitter fails for want of a renderer.
    EXPECT_EQ(Emitters("{ *EMITTER_TYPE EMITTERS }"), nullptr);
    EXPECT_EQ(Emitters("{ *EMITTER_TYPE EMITTERS *EMITTER_ARQUETYPE { } }"), nullptr);
    EXPECT_EQ(Emitters("{ *EMITTER_TYPE EMITTERS *EMITTER_ARQUETYPE { *EMITTERS { { *EMITTER_TYPE PARTICLES } } } }"), nullptr);
    // ON_DEATH_EMITTER may be left out, but when it is given and does not read, the emitter that
    // carries it is discarded as well.
    EXPECT_EQ(Emitters(std::string("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD ") +
                       "*ON_DEATH_EMITTER { *EMITTERS { { *EMITTER_TYPE NOTHING } } } }"),
              nullptr);
}

TEST_F(EmitterDefs, DefaultsAndEditingBuildALoadedDefinition)
{
    std::unique_ptr<CBaseEmitter> group(manager.NewEmitterDef(&system, EMITTER_TYPE_GROUP));
    ASSERT_NE(group, nullptr);
    // A type or name without a kind of definition gives null rather than a default kind.
    EXPECT_EQ(manager.NewEmitterDef(&system, 4), nullptr);
    EXPECT_EQ(manager.NewEmitterDefByName(&system, "UNKNOW"), nullptr);
    ASSERT_TRUE(group->InitDefaults());
    // AddEmitter takes no type: the new member is a PARTICLES emitter, already loaded, with the
    // billboard renderer and the same 100 particles as a bare description.
    ASSERT_TRUE(group->AddEmitter());
    EXPECT_FALSE(group->RemoveEmitter(1));
    CBaseEmitter* member = group->GetEmitter(0);
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(member->IsLoaded());
    auto* particles = static_cast<CParticleEmitter*>(member);
    EXPECT_EQ(particles->renderer->GetType(), PARTICLE_RENDERER_BILLBOARD);
    EXPECT_EQ(particles->maxParticles, 100u);
    EXPECT_EQ(particles->delay, 0.0f);
    ASSERT_NE(particles->GetMaterial(), nullptr);
    EXPECT_EQ(particles->renderParams.record.textureSlotCount, 0u);

    EXPECT_TRUE(member->AddModifier("COLOR_RAMP"));
    EXPECT_FALSE(member->AddModifier("COLOUR_RAMP"));
    EXPECT_TRUE(member->AddInitializer("CUBE"));
    // The key is addressed by the modifier's index and the 0.5 it was added with, not by an index
    // of its own.
    member->AddModifierKey(0, 0.5f);
    member->SetModifierKeyValue(0, 0.5f, "G", 0.0f);
    // The size is given as a full edge and stored as half of it, so 4 is read back as 2 below.
    member->SetInitializerValue(0, "CUBE_SIZE_X", 4.0f);
    member->SetInitializerValue(5, "CUBE_SIZE_X", 4.0f); // out of range: ignored
    EXPECT_EQ(static_cast<CColorRampModifier*>(particles->modifiers[0])->ramp.keys[0].color.g, 0.0f);
    EXPECT_EQ(static_cast<CCubeInitializer*>(particles->initializers[0])->halfSize.x, 2.0f);
    // The refused COLOUR_RAMP added nothing, so there is one modifier: index 1 is out of range and
    // 0 is not.
    EXPECT_FALSE(member->RemoveModifier(1));
    EXPECT_TRUE(member->RemoveModifier(0));
    // The arguments go by position: 5 is the particle cap, 3.0f the delay and the last of the six
    // integers the camera-relative z, so the checks below catch a shifted argument.
    member->SetParams(5, 1.0f, 2.0f, 3.0f, 0.5f, 1, 2, 3, 4, 5, 6, "SPACE", "SPACE", false, true);
    EXPECT_EQ(particles->maxParticles, 5u);
    EXPECT_EQ(particles->delay, 3.0f);
    EXPECT_EQ(particles->emitMode, TIME_MODE_SPACE);
    EXPECT_EQ(particles->cameraRelativePosition.z, 6.0f);
    EXPECT_TRUE(member->SetRenderer("TRAIL"));
    EXPECT_FALSE(member->SetRenderer("NULL"));
    // Removed last, because member and particles point at this emitter.
    EXPECT_TRUE(group->RemoveEmitter(0));
}

TEST_F(EmitterDefs, TheManagerHandsOutItsTwoRenderersCounted)
{
    // Both getters add a reference that the caller must release. Asking by name and by type gives
    // the same shared object, so the count is 1 + 1 + 1 = 3 before the releases.
    IParticleRenderer* billboard = manager.GetRendererByName("BILLBOARD");
    ASSERT_NE(billboard, nullptr);
    IParticleRenderer* again = manager.GetRenderer(PARTICLE_RENDERER_BILLBOARD);
    EXPECT_EQ(billboard, again);
    EXPECT_EQ(billboard->GetRefCount(), 3) << "the manager's and two callers'";
    again->Release();
    billboard->Release();
    // NULL is a type constant with no renderer behind it, so it gives null just as the unlisted 7
    // does.
    EXPECT_EQ(manager.GetRenderer(PARTICLE_RENDERER_NULL), nullptr);
    EXPECT_EQ(manager.GetRenderer(7), nullptr);
}
