// The take-damage definition against the packed content, as a client holds
// it: the real GUI and texture managers behind the meta manager, so the
// health-bar layouts and the status icons must be in the pack, load, and
// hold the parts the client looks up.

#include "game/components/ClientComponentDefs.h"
#include "core/files/FileSystem.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/TextureManager.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicWorld.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"
#include "gui/controls/ProgressBar.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/game/components/DefsTestUtil.h"
#include "tests/support/FakeMetaManager.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The client's two managers for real; the rest only count.
class CClientResources final : public IMetaManager {
public:
    explicit CClientResources(GUI::CGUIManager* gui) : gui(gui) {}
    IResourceManager* GetModelManager() override { return &others.models; }
    IResourceManager* GetDecalManager() override { return &others.decals; }
    IResourceManager* GetAnimGraphManager() override { return &others.animGraphs; }
    IResourceManager* GetParticleSystemManager() override { return &others.particleSystems; }
    IResourceManager* GetRayManager() override { return &others.rays; }
    IResourceManager* GetTextureManager() override { return Engine::GetTextureManager(); }
    IResourceManager* GetGUIManager() override { return gui; }
    IResourceManager* GetSoundBankManager() override { return &others.soundBanks; }
    IResourceManager* GetDebrisManager() override { return &others.debris; }

    GUI::CGUIManager* gui;
    TestSupport::CFakeMetaManager others;
};

// The shipped archetypes; the effect archetypes the definition names must be
// among them. Their own resources are theirs, not this definition's, so an
// acquisition by name only looks them up, and is logged.
class CShippedArchetypes final : public CArchetypeManager {
public:
    using CArchetypeManager::CArchetypeManager;
    bool AcquireArchetypeByName(const std::string& name) override
    {
        acquired.push_back(name);
        return FindArchetype(name) != nullptr;
    }
    void ReleaseArchetypeByName(const std::string& name) override { released.push_back(name); }

    std::vector<std::string> acquired, released;
};

// The layout first, then the dead particles, then the seven icons.
constexpr std::size_t kLayout = 0;
constexpr std::size_t kParticles = 1;
constexpr std::size_t kFirstIcon = 2;

class TakeDamageContentTest : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(gui.Init());
        ASSERT_TRUE(archetypes.LoadArchetypes());
    }
    void TearDown() override
    {
        wrapper.reset();
        archetypes.Clear();
        gui.Shutdown();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }

    // Every icon handle names a real texture of the pack.
    static void ExpectIcons(const CComponentTakeDamageDef& def)
    {
        for (std::size_t i = kFirstIcon; i < CComponentTakeDamageDef::kResourceCount; ++i) {
            const std::int32_t handle = def.GetResourceHandles()[i];
            ASSERT_NE(handle, -1) << i;
            const auto [width, height] = Engine::GetTextureManager()->GetTextureSize(handle);
            EXPECT_GT(width, 0u) << i;
            EXPECT_GT(height, 0u) << i;
        }
    }

    // Builds the definition's layout and checks the parts the client reads.
    void ExpectLayout(const CComponentTakeDamageDef& def, bool withStatus)
    {
        wrapper.reset(gui.LoadGUIResource(def.GetResourceHandles()[kLayout]));
        ASSERT_NE(wrapper, nullptr);
        GUI::CControl* root = wrapper->GetControl();
        ASSERT_NE(root, nullptr);
        EXPECT_NE(dynamic_cast<GUI::CLabel*>(root->FindChild("Name")), nullptr);
        auto* bar = dynamic_cast<GUI::CProgressBar*>(root->FindChild("Health"));
        ASSERT_NE(bar, nullptr);
        for (GUI::CControl* part : {bar->GetBackground(), bar->GetFill()}) {
            const auto* bitmap = dynamic_cast<const GUI::CBitmap*>(part);
            ASSERT_NE(bitmap, nullptr);
            EXPECT_NE(bitmap->GetTexture(), -1);
        }
        // The fill is what shows the health: it must have a width to scale.
        EXPECT_GT(bar->GetFullSize().x, 0.0f);
        bar->SetValue(50.0f);
        EXPECT_FLOAT_EQ(bar->GetFill()->GetTargetState().size.x, bar->GetFullSize().x * 0.5f);
        auto* status = dynamic_cast<GUI::CBitmap*>(root->FindChild("Status"));
        EXPECT_EQ(status != nullptr, withStatus);
        if (status) {
            EXPECT_FALSE(status->GetFlags() & GUI::CONTROL_VISIBLE);
        }
    }

    TestSupport::CHeadlessWindow window;
    GUI::CGUIManager gui;
    CClientResources resources{&gui};
    CPhysicWorld physics{true};
    // The client-only definitions too, as the game's worlds read the archetypes.
    CShippedArchetypes archetypes{&resources, &physics, nullptr, &CreateClientComponentDef};
    std::unique_ptr<GUI::CGUIControlWrapper> wrapper;
};

} // namespace

TEST_F(TakeDamageContentTest, TheShippedPlayersDefinitionAcquiresItsBarIconsAndEffects)
{
    const CArchetype* player = archetypes.FindArchetype("PLAYER");
    ASSERT_NE(player, nullptr);
    auto* def = dynamic_cast<CComponentTakeDamageDef*>(player->GetComponentDef(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(def, nullptr);
    ASSERT_TRUE(def->AcquireCounted());
    EXPECT_FALSE(def->HasBossGui());
    ExpectIcons(*def);
    ExpectLayout(*def, true);
    EXPECT_EQ(archetypes.acquired, (std::vector<std::string>{"BERSERKER_FX", "PLAYER_DEAD_FX"}));
    wrapper.reset();
    def->ReleaseCounted();
    EXPECT_EQ(archetypes.released.size(), 2u);
    for (const std::int32_t handle : def->GetResourceHandles())
        EXPECT_EQ(handle, -1);
}

TEST_F(TakeDamageContentTest, EachLayoutLoadsWithThePartsTheClientReads)
{
    const struct {
        const char* params;
        bool boss;
    } cases[] = {{"*DRAWGUIHEALTH 1", false}, {"*BOSS_GUI 1 *DRAWGUIHEALTH 1 *NAME \"TEXT_BOSS\"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        DefsTest::DefPtr def(CreateComponentDef(
            &archetypes, ComponentTest::ParseBlock(DefsTest::ComponentBlock("TAKE_DAMAGE", c.params)), "VICTIM"));
        ASSERT_NE(def, nullptr);
        ASSERT_TRUE(def->AcquireCounted());
        const auto& takeDamage = dynamic_cast<const CComponentTakeDamageDef&>(*def);
        EXPECT_EQ(takeDamage.HasBossGui(), c.boss);
        // No explosion: no particle system asked for.
        EXPECT_EQ(takeDamage.GetResourceHandles()[kParticles], -1);
        ExpectIcons(takeDamage);
        ExpectLayout(takeDamage, !c.boss);
        wrapper.reset();
        def->ReleaseCounted();
    }
}
