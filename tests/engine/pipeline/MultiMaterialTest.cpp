// Multi-materials on the recording device: Apply sends a material's colours
// and parameters and binds the slots the current material type accepts,
// packed from its first stage; Restore gives back what Apply saved. Material
// instances override textures and colours with their own references. An
// index or slot range outside the set binds nothing.

#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/resources/MultiMaterial.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

// Builds a small set of three materials over five texture slots by hand and checks what
// CMultiMaterial and CMultiMaterialInstance do with it, reading the rasterizer's bindings, the
// recorded pixel constants and the textures' reference counts. The calls go in a fixed order:
// BeginMaterial for the type, Apply, Restore, EndMaterial. The set works on the fixture's own
// records and slots arrays, so these have to outlive it; records can be edited in place, but slots
// are refilled only after ReleaseData.
constexpr std::uint32_t kTextureCount = 10;

// The default kind 9 differs from the 7 that MarkBindings writes, so an applied slot can be told
// from a position nobody touched. The speed goes into animation[0] and comes back as p[0] of the
// rasterizer's animation.
STextureSlot Slot(const std::string& name, std::uint32_t key, std::uint32_t animationKind = 9, float speed = 0.0f)
{
    STextureSlot slot;
    std::strncpy(slot.name, name.c_str(), sizeof(slot.name) - 1);
    slot.usage = key;
    slot.animationKind = animationKind;
    slot.animation[0] = speed;
    return slot;
}

// What Apply may touch, to compare before and after.
struct SBindings {
    std::array<std::int32_t, 8> stages;
    std::array<std::uint32_t, 8> animationKinds;
    std::array<float, 8> animationSpeeds;
    std::uint32_t intConstant;
    // Register c(6 + r) starts at index r * 4, so the third component of c8 is at 2 * 4 + 2 = 10.
    std::array<float, 4 * 8> constants; // c6 to c13

    bool operator==(const SBindings& other) const
    {
        return stages == other.stages && animationKinds == other.animationKinds &&
               animationSpeeds == other.animationSpeeds && intConstant == other.intConstant &&
               constants == other.constants;
    }
};

class MultiMaterialTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(64, 32));
        types = rasterizer->GetMaterialTypesManager();
        ASSERT_NE(types, nullptr);
        const std::uint32_t white = 0xFFFFFFFFu;
        for (std::uint32_t i = 0; i < kTextureCount; ++i) {
            const std::string name = "Textures/T" + std::to_string(i) + ".tex";
            // SetMaterials resolves slot names to these textures, so they are created first under
            // the same names. The handle put in handles stands for one reference, which makes 1
            // the count of a texture that no slot uses.
            texture[i] = textures->CreateTextureFromData(name.c_str(), &white, 1, 1, TEXFMT_A8R8G8B8);
            ASSERT_NE(texture[i], -1);
            handles.push_back(texture[i]);
        }
        // Material 0: four slots, the specular one (key 4) not accepted by the
        // mask the tests begin with.
        SMaterialRecord& m0 = records[0];
        std::strcpy(m0.name, "Stone");
        m0.color = 0x80FF4020u;
        m0.secondColor = 0x11223344u;
        for (int i = 0; i < 6; ++i)
            m0.params[i] = static_cast<float>(i + 1);
        m0.textureMask = 1 | 4 | 2 | 32;
        m0.firstTextureSlot = 0;
        m0.textureSlotCount = 4;
        slots[0] = Slot("Textures/T0.tex", 1, 2, 0.5f);
        slots[1] = Slot("Textures/T1.tex", 4);
        slots[2] = Slot("Textures/T2.tex", 2, 3, 0.25f);
        slots[3] = Slot("Textures/T3.tex", 32);
        SMaterialRecord& m1 = records[1];
        std::strcpy(m1.name, "stone");
        m1.textureMask = 1;
        m1.firstTextureSlot = 4;
        m1.textureSlotCount = 1;
        slots[4] = Slot("Textures/T4.tex", 1);
        std::strcpy(records[2].name, "Stone");
        material = std::make_unique<CMultiMaterial>(rasterizer);
        ASSERT_TRUE(material->SetMaterials(records, 3, slots, 5));
    }
    void TearDown() override
    {
        // types is null when SetUp stopped early. A test may end with its material still begun,
        // and that is closed before the set and then the rasterizer go.
        if (types)
            types->EndMaterial();
        material.reset();
        CPipelineFixture::TearDown();
    }
    std::int32_t RefCount(std::int32_t handle) { return textures->GetResource(handle)->GetRefCount(); }
    SBindings Bindings()
    {
        SBindings b{};
        for (std::uint32_t i = 0; i < 8; ++i) {
            b.stages[i] = rasterizer->GetTexture(i);
            b.animationKinds[i] = rasterizer->GetTexCoordAnimation(i).kind;
            b.animationSpeeds[i] = rasterizer->GetTexCoordAnimation(i).p[0];
        }
        b.intConstant = rasterizer->GetVSIntConstant();
        for (std::uint32_t r = 0; r < 8; ++r) {
            const float* c = Recording().GetConstantF(Gfx::EShaderStage::Pixel, 6 + r);
            // A register without a recorded value is stored as -1, so two snapshots still compare
            // equal while it stays unset.
            for (int k = 0; k < 4; ++k)
                b.constants[r * 4 + k] = c ? c[k] : -1.0f;
        }
        return b;
    }
    std::array<float, 4> Constant(std::uint32_t reg)
    {
        const float* c = Recording().GetConstantF(Gfx::EShaderStage::Pixel, reg);
        return c ? std::array<float, 4>{c[0], c[1], c[2], c[3]} : std::array<float, 4>{-1, -1, -1, -1};
    }
    // Marks the animation positions and the integer constant so that Restore can be seen.
    void MarkBindings()
    {
        for (std::uint32_t i = 0; i < 8; ++i) {
            STexCoordAnim mark;
            mark.kind = 7;
            // Each position gets its own number, 10 to 17, so a Restore that mixes up positions
            // fails.
            mark.p[0] = 10.0f + static_cast<float>(i);
            rasterizer->SetTexCoordAnimation(i, mark);
        }
        rasterizer->SetVSIntConstant(5);
    }

    CMaterialTypesManager* types = nullptr;
    std::int32_t texture[kTextureCount] = {};
    SMaterialRecord records[3];
    STextureSlot slots[12];
    std::unique_ptr<CMultiMaterial> material;
};

} // namespace

TEST_F(MultiMaterialTest, ApplySendsTheMaterialAndBindsAcceptedSlotsPackedRestoreUndoesIt)
{
    MarkBindings();
    // The forward type: values from c6, textures from stage 3.
    types->BeginMaterial(MATERIAL_TYPE_FORWARD, 0, 1 | 2 | 32, 1, 0, 3, false);
    // Taken after BeginMaterial, so that what the type itself sets counts as before.
    const SBindings before = Bindings();
    // The colours and first parameters take c6 to c8, so the register reported as free is 9.
    EXPECT_EQ(material->Apply(nullptr, 0), 9);
    EXPECT_EQ(material->GetCurrentIndex(), 0);
    EXPECT_EQ(Constant(6), (std::array<float, 4>{1.0f, 0x40 / 255.0f, 0x20 / 255.0f, 0x80 / 255.0f}));
    // The params are 1 to 6 in order, which shows the packing: c7 holds params 0, 1, 4 and 2, the
    // last component of c8 holds param 3 and the first of c12 param 5. The top byte of the second
    // colour isn't sent.
    EXPECT_EQ(Constant(7), (std::array<float, 4>{1.0f, 2.0f, 5.0f, 3.0f}));
    EXPECT_EQ(Constant(8), (std::array<float, 4>{0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f, 4.0f}));
    EXPECT_EQ(Constant(12), (std::array<float, 4>{6.0f, 0.0f, 0.0f, 0.0f})) << "the key-32 slot's own constant";
    EXPECT_EQ(rasterizer->GetVSIntConstant(), 3u) << "slots counted: the record's mask within the type's";
    // The specular slot is skipped and the stages stay packed.
    EXPECT_EQ(rasterizer->GetTexture(3), texture[0]);
    EXPECT_EQ(rasterizer->GetTexture(4), texture[2]);
    EXPECT_EQ(rasterizer->GetTexture(5), texture[3]);
    EXPECT_EQ(rasterizer->GetTexture(6), before.stages[6]);
    // Animation positions count from 0 while the textures begin at stage 3: slot 2 is bound at
    // stage 4 and animates position 1.
    EXPECT_EQ(rasterizer->GetTexCoordAnimation(0).kind, 2u);
    EXPECT_EQ(rasterizer->GetTexCoordAnimation(0).p[0], 0.5f);
    EXPECT_EQ(rasterizer->GetTexCoordAnimation(1).kind, 3u);
    EXPECT_EQ(rasterizer->GetTexCoordAnimation(2).kind, 9u);
    EXPECT_EQ(rasterizer->GetTexCoordAnimation(3).kind, 7u) << "positions past the accepted slots untouched";

    // Restore is held to the animations and the integer constant; the texture stages and float
    // constants aren't compared afterwards.
    material->Restore();
    EXPECT_EQ(material->GetCurrentIndex(), -1);
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rasterizer->GetTexCoordAnimation(i).kind, 7u) << i;
        EXPECT_EQ(rasterizer->GetTexCoordAnimation(i).p[0], 10.0f + static_cast<float>(i)) << i;
    }
    EXPECT_EQ(rasterizer->GetVSIntConstant(), 5u);
}

TEST_F(MultiMaterialTest, FindAndGetMaterialsAndSlots)
{
    EXPECT_EQ(material->FindMaterial("Stone"), 0) << "the first of equal names";
    EXPECT_EQ(material->FindMaterial("stone"), 1) << "case-sensitive";
    EXPECT_EQ(material->FindMaterial("STONE"), -1);
    EXPECT_EQ(material->FindMaterial(""), -1);
    EXPECT_EQ(material->GetMaterial(nullptr, 1), &records[1]);
    EXPECT_EQ(material->GetTextureSlot(2)->texture, texture[2]);
    EXPECT_EQ(material->GetTextureSlot(5), nullptr);
    EXPECT_EQ(RefCount(texture[0]), 2) << "the set holds one reference per slot";
    material->ReleaseData();
    EXPECT_EQ(RefCount(texture[0]), 1);
    EXPECT_EQ(material->GetMaterial(nullptr, 0), nullptr);
}

// Bad indices and slot ranges (records handed over by code skip the loader's
// checks) bind nothing: the element draws with its material type alone.
TEST_F(MultiMaterialTest, IndicesAndSlotRangesOutsideTheSetBindNothing)
{
    // A range is valid when firstSlot + slotCount stays within the 5 slots. 3 + 3 and 5 + 1 both
    // give 6, and 0xFFFFFFFF + 2 wraps to 1 in 32 bits, which a plain sum would accept. 0x80000000
    // turns negative if it is ever read as signed.
    const struct {
        const char* what;
        std::uint32_t index;
        std::uint32_t firstSlot;
        std::uint32_t slotCount;
    } cases[] = {
        {"index past the materials", 3, 0, 1},
        {"index far out", 1000000, 0, 1},
        {"index -1", 0xFFFFFFFFu, 0, 1},
        {"range past the slots", 1, 3, 3},
        {"first slot at the end", 1, 5, 1},
        {"range that wraps in 32 bits", 1, 0xFFFFFFFFu, 2},
        {"huge count", 1, 0, 0x80000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The set sees this at once, since it reads the fixture's records. In the first three
        // cases the range itself is valid and only the index is wrong.
        records[1].firstTextureSlot = c.firstSlot;
        records[1].textureSlotCount = c.slotCount;
        MarkBindings();
        types->BeginMaterial(MATERIAL_TYPE_FORWARD, 0, 1 | 2 | 32, 1, 0, 3, false);
        const SBindings before = Bindings();
        EXPECT_EQ(material->Apply(nullptr, c.index), 9) << "the free register as for any material";
        EXPECT_TRUE(Bindings() == before);
        material->Restore();
        EXPECT_TRUE(Bindings() == before);
        types->EndMaterial();
        // A record with a bad slot range is still handed out; only an index of 3 or more gives
        // null. AddMaterial below refuses both.
        EXPECT_EQ(material->GetMaterial(nullptr, c.index) == nullptr, c.index >= 3);
        CMultiMaterialInstance instance(rasterizer);
        EXPECT_FALSE(instance.AddMaterial(material.get(), c.index));
        EXPECT_EQ(instance.GetEntryCount(), 0u);
    }
}

// Eight saved animation records: a material binds at most eight slots.
TEST_F(MultiMaterialTest, AtMostEightSlotsAreBound)
{
    material->ReleaseData(); // the slots are the set's until then
    for (std::uint32_t i = 0; i < kTextureCount; ++i)
        slots[i] = Slot("Textures/T" + std::to_string(i) + ".tex", 1, 1, static_cast<float>(i));
    records[0].firstTextureSlot = 0;
    records[0].textureSlotCount = kTextureCount;
    records[0].textureMask = 1;
    ASSERT_TRUE(material->SetMaterials(records, 3, slots, kTextureCount));
    MarkBindings();
    // The vertex-colour type: textures from stage 0.
    types->BeginMaterial(MATERIAL_TYPE_VCOLOR, 0, 1, 1, 0, 3, false);
    // All ten slots have the accepted key 1, so only the limit of eight keeps T8 and T9 out.
    material->Apply(nullptr, 0);
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rasterizer->GetTexture(i), texture[i]) << i;
        EXPECT_EQ(rasterizer->GetTexCoordAnimation(i).p[0], static_cast<float>(i)) << i;
    }
    // The constant counts mask bits, not bound slots: the mask is 1, so it reads 1 although eight
    // textures are bound.
    EXPECT_EQ(rasterizer->GetVSIntConstant(), 1u);
    material->Restore();
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(rasterizer->GetTexCoordAnimation(i).p[0], 10.0f + static_cast<float>(i)) << i;
    EXPECT_EQ(rasterizer->GetVSIntConstant(), 5u);
}

TEST_F(MultiMaterialTest, InstancesOverrideTexturesAndColoursWithTheirOwnReferences)
{
    auto* instance = new CMultiMaterialInstance(rasterizer);
    EXPECT_FALSE(instance->SetTexture(0, 1, texture[9])) << "no entry yet";
    EXPECT_FALSE(instance->SetColor(0, CColor(0, 1, 0, 1)));
    ASSERT_TRUE(instance->AddMaterial(material.get(), 0));
    EXPECT_TRUE(instance->AddMaterial(material.get(), 0)) << "an entry that exists";
    EXPECT_EQ(instance->GetEntry(0)->slots.size(), 4u);
    // Three holders: the fixture, the set and the entry. The second AddMaterial must not add a
    // fourth.
    EXPECT_EQ(RefCount(texture[0]), 3) << "the entry holds its own reference";

    EXPECT_FALSE(instance->SetTexture(0, 16, texture[9])) << "a key the material has no slot of";
    EXPECT_EQ(instance->GetEntry(0)->slots[0].texture, texture[0]);
    EXPECT_TRUE(instance->SetTexture(0, 1, texture[9]));
    // The override moves the entry's reference: T0 goes from 3 to 2 and T9 from 1 to 2.
    EXPECT_EQ(RefCount(texture[0]), 2);
    EXPECT_EQ(RefCount(texture[9]), 2);
    EXPECT_TRUE(instance->SetColor(0, CColor(0, 1, 0, 1)));
    EXPECT_TRUE(instance->SetParamColor(0, CColor(1, 0, 0, 0)));
    EXPECT_EQ(instance->GetOverride(0)->color, 0xFF00FF00u);
    EXPECT_EQ(records[0].color, 0x80FF4020u) << "the shared record is untouched";

    types->BeginMaterial(MATERIAL_TYPE_FORWARD, 0, 1 | 2 | 32, 1, 0, 3, false);
    material->Apply(instance, 0);
    EXPECT_EQ(rasterizer->GetTexture(3), texture[9]);
    EXPECT_EQ(Constant(6), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
    material->Restore();
    // Without an override for the index, the shared record and slots.
    material->Apply(instance, 1);
    // Index 1 has no entry in the instance, so slot 4 of the set is used, and being the first
    // accepted slot it lands on stage 3.
    EXPECT_EQ(rasterizer->GetTexture(3), texture[4]);
    material->Restore();
    types->EndMaterial();
    rasterizer->UnbindAll(); // the stages hold references of their own

    EXPECT_TRUE(instance->ResetTexture(material.get(), 0, 1));
    EXPECT_EQ(instance->GetEntry(0)->slots[0].texture, texture[0]);
    EXPECT_EQ(RefCount(texture[9]), 1);
    EXPECT_TRUE(instance->ResetColor(material.get(), 0));
    EXPECT_TRUE(instance->ResetParamColor(material.get(), 0));
    EXPECT_EQ(instance->GetOverride(0)->color, records[0].color);
    EXPECT_EQ(instance->GetOverride(0)->secondColor, records[0].secondColor);
    EXPECT_FALSE(instance->ResetColor(material.get(), 2)) << "no entry";

    ASSERT_TRUE(instance->AddMaterial(material.get(), 1));
    instance->RemoveMaterial(1);
    EXPECT_EQ(instance->FindOverride(1), nullptr);
    // The entry for material 1 held a third reference to T4; the fixture's and the set's remain.
    EXPECT_EQ(RefCount(texture[4]), 2);
    instance->Release();
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(RefCount(texture[i]), 2) << "the entries' references went with the instance";
}
