// The usable family's client side with its world replaced: the compound's
// prompt, progress bar, lock, gathering circle, start sound and dissolving;
// the vendor's shop; the usable light, the usable door's waiting box and
// the god altar's burst.

#include "client/components/ComponentUsableAltarGodClient.h"
#include "client/components/ComponentUsableCompoundClient.h"
#include "client/components/ComponentUsableDoorClient.h"
#include "client/components/ComponentUsableLightClient.h"
#include "client/components/ComponentUsableVendorClient.h"
#include "core/BitStream.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentUsableAltarGod.h"
#include "game/components/interaction/ComponentUsableDoor.h"
#include "game/components/interaction/ComponentUsableLight.h"
#include "game/components/interaction/ComponentUsableVendor.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/physics/PhysicWorld.h"
#include "game/world/SnapshotRecords.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "tests/client/components/ScriptedClientTest.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/RecordingPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using ScriptedClient::kStep;
using ScriptedClient::State;

// Drives client components with scripted flag words, commands and GUI events, and checks what they
// then ask of their surroundings. Each recording subclass overrides the hooks through which its
// component reaches panels, particles, sounds, the network or the models, and keeps the calls in
// public members for the tests to read. A test first sets up what the hooks answer, then applies
// snapshots, then moves time by hand with Update, then looks at the record. Nothing runs between
// those calls, so their order and the number of steps are part of what is checked.
constexpr std::uint32_t kPrompt = 0x80;
constexpr std::uint32_t kShopOpen = 0x400;
constexpr std::uint32_t kTimedUse = 0x800;
constexpr std::uint32_t kLocked = 0x800000;
constexpr std::uint32_t kUnusable = 0x80000000u;
// Belongs to the second flag word, unlike the bits above, and is passed as State(0,
// kPlayersMissing). The same value in the first word is another flag, which the light test sets.
constexpr std::uint32_t kPlayersMissing = 0x100;

// The compound with its layouts, particles, camera and sounds recorded.
class CTestCompound : public CComponentUsableCompoundClient {
public:
    using CComponentUsableCompoundClient::CComponentUsableCompoundClient;
    // Deinit is called here because the overrides below are still in force; a virtual call from
    // the base's destructor would no longer reach them.
    ~CTestCompound() override { Deinit(); }

    std::set<std::string> missing; // layouts and particle systems that do not load
    // Borrowed pointers: LoadPanel hands the panels themselves to the component, so an entry is
    // good only while the component keeps its panel.
    std::map<std::string, CRecordingPanel*> panels;
    std::vector<std::string> particlesMade;
    bool onScreen = true;
    std::string key = "E";
    int players = 1;
    CClientEntity* local = nullptr;
    std::vector<std::string> log;

    // Null for a layout that was not loaded, which lets a test tell a missing panel from a hidden
    // one.
    CRecordingPanel* Panel(const std::string& layout) const
    {
        auto found = panels.find(layout);
        return found != panels.end() ? found->second : nullptr;
    }

protected:
    // A name in `missing` acts as a layout that fails to load. It has to be put there before Init,
    // through the `before` argument of Make.
    std::unique_ptr<IClientPanel> LoadPanel(std::int32_t, const char* layout) override
    {
        if (missing.count(layout))
            return nullptr;
        auto panel = std::make_unique<CRecordingPanel>(layout);
        panels[layout] = panel.get();
        return panel;
    }
    // Only systems that were made are listed. The wrapper is a bare new to which this class keeps
    // no pointer.
    Engine::CEngineParticleWrapper* CreateParticles(std::int32_t, const std::string& name) override
    {
        if (missing.count(name))
            return nullptr;
        particlesMade.push_back(name);
        return new Engine::CEngineParticleWrapper(nullptr);
    }
    // Ten pixels to the unit, depth ignored: the compound at x = 10 comes out at 100, and a point
    // raised by 2 units at y = 20. The point is written even when the answer is off screen.
    bool ProjectToScreen(const CVector3& point, std::int32_t out[2]) const override
    {
        out[0] = static_cast<std::int32_t>(point.x * 10.0f);
        out[1] = static_cast<std::int32_t>(point.y * 10.0f);
        return onScreen;
    }
    std::string InteractKeyName() const override { return key; }
    int PlayerCount() const override { return players; }
    CClientEntity* LocalPlayerEntity() const override { return local; }
    void PlaySound(const std::string& name) override { log.push_back("sound " + name); }
    void HideMinimapMarker() override { log.push_back("minimap hidden"); }
    void HideModels() override { log.push_back("hidden"); }
    void DissolveModels() override { log.push_back("dissolve"); }
};

// Each compound has id 7 and stands at (10, 0, 4), with the local player set off along x, so
// PlaceLocal(1.9f) puts the player at x = 11.9.
class UsableCompoundClient : public ScriptedClient::CScriptedClientTest<CComponentUsableCompoundDef, CTestCompound> {
protected:
    UsableCompoundClient() : CScriptedClientTest(7, CVector3(10.0f, 0.0f, 4.0f), CVector3(1.0f, 0.0f, 0.0f)) {}
    // Gives each test a working compound with default keys; tests that need other keys call Make
    // again, which replaces it.
    void SetUp() override { Make(""); }
    // params: the compound's keys; before: what the test changes first.
    template <typename F = void (*)(CTestCompound&)>
    bool Make(const std::string& params, F&& before = [](CTestCompound&) {})
    {
        // Returns the result of Init. `before` runs between construction and Init, the one moment
        // to change what Init will meet. The fixture's `previous` is not cleared here, so the next
        // Apply still hands over the state last fed to the component just replaced.
        return MakeComponent(params, "TEST", before);
    }
};

// The percentage is elapsed time over use time: 1.5 s of 3 s gives 50, and 5 s of 3 s is held at
// 100. With a use time of 0 the bar stays hidden although the bit is set.
TEST_F(UsableCompoundClient, TheProgressBarFillsOverTheUseTimeAndAnInstantUseShowsNone)
{
    struct SCase {
        const char* params;
        float after;
        bool shown;
        float percent;
    };
    const SCase cases[] = {
        {"*USE_TIME 0", 1.0f, false, -1.0f},
        {"*USE_TIME 3", 0.0f, true, 0.0f},
        {"*USE_TIME 3", 1.5f, true, 50.0f},
        {"*USE_TIME 3", 3.0f, true, 100.0f},
        {"*USE_TIME 3", 5.0f, true, 100.0f},
    };
    for (const SCase& c : cases) {
        ASSERT_TRUE(Make(c.params)) << c.params;
        // A reset snapshot with the bit clear comes first, so that the next one shows the bit
        // going up.
        Apply(State(0), true);
        Apply(State(kTimedUse));
        Run(c.after);
        // Refreshes the panel without moving time. The row with 0 s needs it, as Run(0) rounds to
        // no steps and would leave the bar as it was before the use.
        component->Update(0.0f);
        CRecordingPanel* bar = component->Panel("GUI/Using.gui");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->visible, c.shown) << c.params << " after " << c.after;
        // One step of a 3 s use is worth about 1.1 percent, so a tolerance of 0.5 still catches a
        // bar that is one step off.
        EXPECT_NEAR(bar->percent, c.percent, 0.5f) << c.params << " after " << c.after;
        if (c.shown) {
            EXPECT_EQ(bar->progressName, "ProgressBar");
            EXPECT_EQ(bar->position.x, 100.0f) << "over the usable";
        }
    }
    // The bit clearing ends the use: the bar goes and the next use starts at 0.
    Apply(State(0));
    component->Update(kStep);
    EXPECT_FALSE(component->Panel("GUI/Using.gui")->visible);
    Apply(State(kTimedUse));
    // No time passes here either, so the exact comparison with 0 holds; a whole step would already
    // show about 1.1 percent.
    component->Update(0.0f);
    EXPECT_EQ(component->Panel("GUI/Using.gui")->percent, 0.0f);
    EXPECT_TRUE(component->Panel("GUI/Using.gui")->percentAtOnce) << "a new bar jumps to its value";
}

TEST_F(UsableCompoundClient, TheStartOfUseSoundPlaysAtMostOnceASecondWhenTheBitFlickers)
{
    ASSERT_TRUE(Make("*USE_TIME 2 *PLAY_SOUND_ON_START_USE \"LeverPull\""));
    Apply(State(0), true);
    int sounds = 0;
    // The bit flips every step for 1.5 s.
    for (int i = 0; i < 45; ++i) {
        // The bit goes up on even steps, 23 times in the 45. Without the pause each of those would
        // sound; with it, only the one at step 0 and the first one after a second do.
        Apply(State(i % 2 == 0 ? kTimedUse : 0));
        component->Update(kStep);
    }
    for (const std::string& line : component->log)
        sounds += line == "sound LeverPull";
    EXPECT_EQ(sounds, 2) << "at 0 s and once the pause of 1 s is over";

    ASSERT_TRUE(Make("*USE_TIME 2"));
    Apply(State(kTimedUse));
    EXPECT_TRUE(component->log.empty()) << "no sound named, none played";
}

// The two conditions are independent: a lone player at 1 unit gets the text but no particles, and
// two players at 8 units get particles but no text. Distances of 1.9 and 2.1 close in on the limit
// of 2 from both sides.
TEST_F(UsableCompoundClient, LockParticlesNeedTwoPlayersAndTheLockedTextTwoUnits)
{
    struct SCase {
        int players;
        float distance;
        bool emitting;
        bool textIn;
    };
    const SCase cases[] = {
        {1, 1.0f, false, true},
        {2, 1.9f, true, true},
        {4, 2.1f, true, false},
        {2, 8.0f, true, false},
    };
    for (const SCase& c : cases) {
        ASSERT_TRUE(Make(""));
        // Set after Init and still expected to count, so the component must ask for the number of
        // players later than at its making.
        component->players = c.players;
        PlaceLocal(c.distance);
        // The prompt bit is set along with the lock, so the hidden prompt below is due to the lock
        // and not to a missing offer.
        Apply(State(kLocked | kPrompt), true);
        component->Update(kStep);
        EXPECT_EQ(component->IsLockEmitting(), c.emitting) << c.players << " players";
        CRecordingPanel* text = component->Panel("GUI/UsableLocked.gui");
        EXPECT_EQ(text->FadedIn(), c.textIn) << c.distance;
        EXPECT_EQ(text->fadeTime, 0.5f);
        EXPECT_FALSE(component->Panel("GUI/Usable.gui")->visible) << "a locked usable offers no prompt";
        // Unlocked: the mark goes idle and the text fades out.
        Apply(State(kPrompt));
        // Same component and same panel as before; only the lock bit has gone, so the changes
        // below come from that bit alone.
        component->Update(kStep);
        EXPECT_FALSE(component->IsLockEmitting());
        EXPECT_FALSE(text->FadedIn());
    }
    ASSERT_TRUE(Make("*LOCK_PARTICLES \"\""));
    EXPECT_EQ(component->GetLockParticles(), nullptr) << "no lock mark named, none made";
}

// Two separate distances are at work: the circle is scaled by *PLAYER_RADIUS, here 6, while the
// text goes by a fixed 4 units, tried at 3.9 and 4.1.
TEST_F(UsableCompoundClient, AUsableForEveryPlayerFadesItsCircleInAndTellsNearPlayers)
{
    ASSERT_TRUE(Make("*REQUIRE_ALL_PLAYERS 1 *PLAYER_RADIUS 6"));
    CRecordingPanel* players = component->Panel("GUI/NoEnemyFree.gui");
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(players->labels[""], "TEXT_NO_ENOUGH_PLAYERS_GENERIC");
    EXPECT_TRUE(players->localised[""]);
    EXPECT_EQ(players->fadeTime, 0.0f) << "faded out at once";
    Engine::CEngineParticleWrapper* circle = component->GetRadiusParticles();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetPendingTransform().scale.x, 6.0f);
    // The compound stands at y = 0, so the circle lies a quarter of a unit above it.
    EXPECT_NEAR(circle->GetPendingTransform().position.y, 0.25f, 1e-6f);
    EXPECT_EQ(circle->GetPendingInstanceColor().a, 0.0f);

    PlaceLocal(3.9f);
    Apply(State(0, kPlayersMissing), true);
    // Nine steps bring the alpha to 0.6, which is 2 a second; six more complete the half second
    // and reach 1.
    Run(0.3f);
    EXPECT_NEAR(component->GetRadiusAlpha(), 0.6f, 1e-4f);
    Run(0.2f);
    EXPECT_NEAR(component->GetRadiusAlpha(), 1.0f, 1e-4f);
    EXPECT_NEAR(circle->GetPendingInstanceColor().a, 1.0f, 1e-4f);
    EXPECT_TRUE(players->FadedIn());
    PlaceLocal(4.1f);
    component->Update(kStep);
    EXPECT_FALSE(players->FadedIn()) << "beyond 4 units";
    Apply(State(0));
    // Fades out at the same speed, so fifteen steps take it from 1 back to 0.
    Run(0.5f);
    EXPECT_NEAR(component->GetRadiusAlpha(), 0.0f, 1e-5f);
}

// Init must fail for a missing locked text, and for the circle or its text when all players are
// required. The last row drops that key, and the same missing text no longer matters. The prompt,
// the progress bar and the lock particles can be missing without failing Init.
TEST_F(UsableCompoundClient, AMissingLayoutOrParticleSystemFailsOnlyWhereItMust)
{
    struct SCase {
        const char* params;
        const char* missing;
        bool ok;
    };
    const SCase cases[] = {
        {"", "GUI/UsableLocked.gui", false},
        {"", "GUI/Usable.gui", true},
        {"", "GUI/Using.gui", true},
        {"", "ParticleSystems/UsableLock.ps", true},
        {"*REQUIRE_ALL_PLAYERS 1", "GUI/NoEnemyFree.gui", false},
        {"*REQUIRE_ALL_PLAYERS 1", "ParticleSystems/DoorRadius.ps", false},
        {"", "GUI/NoEnemyFree.gui", true},
    };
    for (const SCase& c : cases) {
        // The name goes into `missing` before Init runs; added afterwards it would be too late to
        // make a load fail.
        const std::string missing = c.missing;
        EXPECT_EQ(Make(c.params, [&](CTestCompound& made) { made.missing.insert(missing); }), c.ok) << c.missing;
    }
    // A usable without its prompt still works: nothing shows and nothing breaks.
    ASSERT_TRUE(Make("", [](CTestCompound& made) { made.missing.insert("GUI/Usable.gui"); }));
    Apply(State(kPrompt), true);
    component->Update(kStep);
    // IsPromptHidden has to answer without a panel behind it, since the prompt's layout was
    // refused.
    EXPECT_TRUE(component->IsPromptHidden());
}

TEST_F(UsableCompoundClient, ThePromptNamesTheBoundKeyAndFollowsARebindingAtOnce)
{
    ASSERT_TRUE(Make("*USABLE_GUI_OFFSET 2"));
    CRecordingPanel* prompt = component->Panel("GUI/Usable.gui");
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(prompt->visible) << "hidden until offered";
    Apply(State(kPrompt), true);
    component->Update(kStep);
    EXPECT_TRUE(prompt->visible);
    EXPECT_EQ(prompt->labels["Text"], "E");
    EXPECT_FALSE(prompt->localised["Text"]) << "a key's name, not a text key";
    EXPECT_EQ(prompt->position.y, 20.0f) << "raised by the offset";
    EXPECT_TRUE(prompt->placedAtOnce) << "jumps into place when it appears";
    // No snapshot follows the change, so the new name can reach the label only if Update asks for
    // the key again.
    component->key = "Mouse 4";
    component->Update(kStep);
    EXPECT_EQ(prompt->labels["Text"], "Mouse 4");
    EXPECT_FALSE(prompt->placedAtOnce) << "then slides";

    // Being off screen counts as disappearing although the prompt is still offered, so the next
    // appearance is placed at once and does not slide in from the old spot.
    component->onScreen = false;
    component->Update(kStep);
    EXPECT_FALSE(prompt->visible);
    component->onScreen = true;
    component->Update(kStep);
    EXPECT_TRUE(prompt->placedAtOnce) << "back from off screen it jumps again";
    Apply(State(0));
    component->Update(kStep);
    EXPECT_TRUE(component->IsPromptHidden());
    // The first Render call of the test, so the count of 0 speaks for this call alone.
    component->Render(false);
    EXPECT_EQ(prompt->renders, 0) << "not offered, not drawn";
}

// What matters is whether the client saw the change. A bit that goes up after a first clear
// snapshot dissolves the models; a bit already set in the first, reset snapshot hides them with no
// dissolving.
TEST_F(UsableCompoundClient, DissolvesWhenUsedUpInViewAndHidesWhenFirstSeenUsedUp)
{
    ASSERT_TRUE(Make("*DISSOLVE_AFTER_USE 1 *DISABLE_MINIMAP 1"));
    Apply(State(0), true);
    component->Update(kStep);
    EXPECT_TRUE(component->log.empty());
    Apply(State(kUnusable));
    component->Update(kStep);
    // The second update has the bit still set, and would add another dissolve to the log if the
    // component did not remember having done it.
    component->Update(kStep);
    EXPECT_EQ(component->log, (std::vector<std::string>{"minimap hidden", "dissolve"})) << "once";

    ASSERT_TRUE(Make("*DISSOLVE_AFTER_USE 1"));
    Apply(State(kUnusable), true);
    component->Update(kStep);
    EXPECT_EQ(component->log, (std::vector<std::string>{"hidden"}));

    ASSERT_TRUE(Make(""));
    Apply(State(0), true);
    Apply(State(kUnusable));
    component->Update(kStep);
    EXPECT_TRUE(component->log.empty()) << "without the keys a used-up usable stays as it is";
}

// Calls PlayUseSound directly, with no snapshot, so this checks the choice by name and not what
// sets the sound off.
TEST_F(UsableCompoundClient, TheUseSoundPlaysOnlyWhenNamed)
{
    ASSERT_TRUE(Make("*PLAY_SOUND_ON_USE \"Chime\""));
    component->PlayUseSound();
    EXPECT_EQ(component->log, (std::vector<std::string>{"sound Chime"}));
    ASSERT_TRUE(Make(""));
    component->PlayUseSound();
    EXPECT_TRUE(component->log.empty());
}

// The least a control needs to be created: it gives a type and otherwise leaves everything to
// CControl, which is enough for names, logic parameters, positions and parentage.
class CPlainControl final : public GUI::CControl {
public:
    using GUI::CControl::CControl;
    GUI::EGUIControlType GetControlType() const override { return GUI::CONTROL_TYPE_NULL; }
};

// The vendor with its layout's controls real and everything else recorded.
class CTestVendor : public CComponentUsableVendorClient {
public:
    using CComponentUsableVendorClient::CComponentUsableVendorClient;
    ~CTestVendor() override { Deinit(); }

    bool layoutMissing = false;
    std::map<std::uint16_t, std::string> pickups; // the archetypes the client knows
    std::vector<std::string> items;
    std::int32_t playerGold = 0;
    // Gold and alpha start at -1, which sets a shop not yet shown apart from one shown with 0.
    std::int32_t shownGold = -1;
    float shownAlpha = -1.0f;
    std::vector<std::string> sent;
    std::vector<std::string> console;
    GUI::CControl* button = nullptr; // inside this vendor's layout
    GUI::CControl* close = nullptr;

protected:
    // Builds a root with two named children. Each Release gives up the creator's own reference and
    // so must follow the AddChild or the wrapper that takes the object over; earlier it would give
    // up the only one. `button` and `close` are then borrowed and last as long as the layout.
    GUI::CGUIControlWrapper* LoadVendorGUI() override
    {
        if (layoutMissing)
            return nullptr;
        auto* root = new CPlainControl(nullptr);
        button = new CPlainControl(nullptr);
        button->SetName("ItemButton");
        close = new CPlainControl(nullptr);
        close->SetName("CLOSE");
        root->AddChild(button);
        root->AddChild(close);
        button->Release();
        close->Release();
        auto* wrapper = new GUI::CGUIControlWrapper(root, nullptr);
        root->Release();
        return wrapper;
    }
    // Reports success without subscribing to anything; GUI events reach a vendor only when a test
    // calls Activate.
    bool Listen(bool) override { return true; }
    // False stands for an archetype the client does not know, and leaves `texture` untouched.
    bool ItemTexture(std::uint16_t archetype, std::string& texture) const override
    {
        auto found = pickups.find(archetype);
        if (found == pickups.end())
            return false;
        texture = found->second;
        return true;
    }
    bool AddShopItem(std::uint16_t archetype, const std::string& texture, std::uint16_t price) override
    {
        items.push_back(std::to_string(archetype) + " " + texture + " " + std::to_string(price));
        return true;
    }
    void ShowShop(std::int32_t gold, float alpha, float) override
    {
        shownGold = gold;
        shownAlpha = alpha;
    }
    std::int32_t LocalPlayerGold() const override { return playerGold; }
    // Writes the command id and then each payload byte in decimal, so byte order shows: id 0x0129
    // sent low byte first reads "41 1". With size 0 the payload is not touched and the line is the
    // id alone.
    void SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size) override
    {
        std::string line = std::to_string(commandId);
        for (std::uint32_t i = 0; i < size; ++i)
            line += " " + std::to_string(static_cast<const std::uint8_t*>(payload)[i]);
        sent.push_back(line);
    }
    void ConsoleLine(const char* line) override { console.emplace_back(line); }
};

// Packs each offer into four bytes, id then price, low byte first. An offer of 300 for 7 becomes
// 44, 1, 7, 0, and three offers make 12 bytes.
std::vector<std::uint8_t> Offers(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> entries)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& [id, price] : entries) {
        bytes.push_back(static_cast<std::uint8_t>(id & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(id >> 8));
        bytes.push_back(static_cast<std::uint8_t>(price & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(price >> 8));
    }
    return bytes;
}

class UsableVendorClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both vendors know the same three archetypes, so when one of them stays empty it is not
        // for want of a texture.
        for (CTestVendor* vendor : {&first, &second}) {
            vendor->pickups = {{40, "Textures/Items/Potion.tex"}, {41, "Textures/Items/Staff.tex"},
                               {300, "Textures/Items/Ring.tex"}};
            ASSERT_TRUE(vendor->Init(0));
        }
    }
    // Hands over a clear previous state each time, whatever was applied before; a test that closes
    // the shop therefore passes clear flags on both sides.
    static void Apply(CTestVendor& vendor, std::uint32_t word0, bool reset = false)
    {
        vendor.ApplySnapshot(State(word0), State(0), reset);
    }
    // Every entity of the client is offered the same command.
    void Command(std::int32_t id, const std::vector<std::uint8_t>& bytes)
    {
        for (CTestVendor* vendor : {&first, &second}) {
            // Each vendor gets its own reader; with a shared one the second vendor would start
            // where the first stopped reading.
            CBitReader reader(bytes.data(), bytes.size());
            vendor->ProcessOnlineCommand(id, reader);
        }
    }
    static void Activate(CTestVendor& listener, GUI::CControl* sender, std::int32_t type = GUI::GUI_EVENT_ACTIVATE)
    {
        listener.OnGUIEvent(GUI::SGUIEvent(sender, type, 0));
    }

    CClientEntity entityA{nullptr, 20, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    CClientEntity entityB{nullptr, 21, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    CComponentUsableVendorDef def{nullptr};
    // Declared after the entities and the definition they point to, so the vendors are destroyed
    // first and their Deinit still finds both alive.
    CTestVendor first{&entityA, &def};
    CTestVendor second{&entityB, &def};
};

// Archetype 999 is not among the known pickups and is left out, yet the shop still counts as
// filled with two items. The second command offers a known archetype, so it is the filled state
// that turns it away.
TEST_F(UsableVendorClient, OnlyTheOpenShopFillsOnceSkippingArchetypesTheClientLacks)
{
    Apply(first, kShopOpen, true);
    Apply(second, 0, true);
    Command(CComponentUsableVendorClient::kOffersCommand, Offers({{40, 5}, {999, 10}, {41, 15}}));
    EXPECT_EQ(first.items,
              (std::vector<std::string>{"40 Textures/Items/Potion.tex 5", "41 Textures/Items/Staff.tex 15"}));
    EXPECT_TRUE(first.AreItemsFilled());
    EXPECT_TRUE(second.items.empty()) << "the other vendor's shop keeps its own items";
    // A second command adds nothing.
    Command(CComponentUsableVendorClient::kOffersCommand, Offers({{300, 1}, {300, 1}, {300, 1}}));
    EXPECT_EQ(first.items.size(), 2u);
}

// Commands and snapshots may arrive in either order, so a closed vendor holds offers for a while.
// Both vendors hold these: the second opens at once and fills inside ApplySnapshot, with no Update
// needed, while the first waits 45 steps, or 1.5 s, and finds them expired.
TEST_F(UsableVendorClient, OffersThatComeBeforeTheOpeningSnapshotFillTheShopThatOpens)
{
    Apply(first, 0, true);
    Apply(second, 0, true);
    Command(CComponentUsableVendorClient::kOffersCommand, Offers({{40, 5}, {41, 6}, {300, 7}}));
    EXPECT_TRUE(first.items.empty());
    Apply(second, kShopOpen);
    EXPECT_EQ(second.items.size(), 3u);
    // The first vendor never opened for them: once it does, much later, they are gone.
    for (int i = 0; i < 45; ++i)
        first.Update(kStep);
    Apply(first, kShopOpen);
    EXPECT_TRUE(first.items.empty());
    EXPECT_FALSE(first.AreItemsFilled()) << "its own offers still fill it";
    Command(CComponentUsableVendorClient::kOffersCommand, Offers({{300, 9}, {40, 9}, {41, 9}}));
    EXPECT_EQ(first.items.size(), 3u);
}

TEST_F(UsableVendorClient, AShortOrForeignCommandChangesNothing)
{
    Apply(first, kShopOpen, true);
    std::vector<std::uint8_t> shortOffers = Offers({{40, 5}, {41, 6}, {300, 7}});
    // Three offers take 12 bytes. With one byte cut off even the two whole offers are not used: a
    // payload is taken entirely or not at all.
    shortOffers.resize(11);
    Command(CComponentUsableVendorClient::kOffersCommand, shortOffers);
    Command(CComponentUsableVendorClient::kOffersCommand, {});
    // Well-formed offers under another command id, so only the id can be the reason for ignoring
    // them.
    Command(11, Offers({{40, 5}, {41, 6}, {300, 7}}));
    EXPECT_TRUE(first.items.empty());
    EXPECT_FALSE(first.AreItemsFilled());
}

TEST_F(UsableVendorClient, BuyingNeedsTheGoldAndOnlyThisVendorsControlsCount)
{
    // The first parameter carries the archetype, 0x0129 or 297, and the second the price of 15.
    // The cases put the limit exactly there: 15 gold buys, 14 gives a console line and sends
    // nothing.
    first.button->SetLogicParam1(0x0129);
    first.button->SetLogicParam2(15);
    struct SCase {
        std::int32_t gold;
        std::vector<std::string> sent;
        std::vector<std::string> console;
    };
    const SCase cases[] = {
        {15, {"11 41 1"}, {}},
        {99, {"11 41 1"}, {}},
        {14, {}, {"No tienes oro suficiente"}},
        {0, {}, {"No tienes oro suficiente"}},
    };
    for (const SCase& c : cases) {
        first.sent.clear();
        first.console.clear();
        first.playerGold = c.gold;
        first.Update(kStep);
        Activate(first, first.button);
        EXPECT_EQ(first.sent, c.sent) << c.gold;
        EXPECT_EQ(first.console, c.console) << c.gold;
    }
    first.sent.clear();
    Activate(first, first.close);
    // A hover on the same control must add nothing, so the two events together leave a single
    // close command, which has no payload.
    Activate(first, first.close, GUI::GUI_EVENT_BUTTON_HOVER);
    EXPECT_EQ(first.sent, (std::vector<std::string>{"12"}));
    // The other vendor hears the same events and ignores them.
    second.playerGold = 99;
    // This vendor has plenty of gold, so its silence comes from the controls belonging to the
    // other layout and not from a refused purchase.
    second.Update(kStep);
    Activate(second, first.button);
    Activate(second, first.close);
    EXPECT_TRUE(second.sent.empty());
    EXPECT_TRUE(second.console.empty());
}

TEST_F(UsableVendorClient, AnEntryStaysWhereTheShopPutItWhateverTheFrameBlends)
{
    Apply(first, kShopOpen, true);
    // The shop places an entry by its target, as it adds one.
    const CVector2 placed(30.0f, 100.0f);
    first.button->SetPosition(placed);
    // A slow frame's factor passes 1: the client's steps lag its frame.
    for (const float blend : {0.0f, 0.5f, 1.0f, 7.0f}) {
        first.Update(kStep);
        first.UpdateVisuals(kStep, blend);
        const CVector2 at = first.button->GetAbsolutePosition();
        EXPECT_NEAR(at.x, placed.x, 1e-3f) << "blend " << blend;
        EXPECT_NEAR(at.y, placed.y, 1e-3f) << "blend " << blend;
    }
}

TEST_F(UsableVendorClient, TheWindowFadesInOverASecondAndOutInHalfAndShowsTheGold)
{
    first.playerGold = 37;
    Apply(first, kShopOpen, true);
    for (int i = 0; i < 15; ++i)
        first.Update(kStep);
    EXPECT_NEAR(first.shownAlpha, 0.5f, 1e-4f);
    EXPECT_EQ(first.shownGold, 37);
    Apply(first, 0);
    for (int i = 0; i < 8; ++i)
        first.Update(kStep);
    EXPECT_EQ(first.shownAlpha, 0.0f);

    CTestVendor missing{&entityA, &def};
    // Has to be set before Init, which is where the layout is loaded.
    missing.layoutMissing = true;
    EXPECT_FALSE(missing.Init(0)) << "a vendor without its window is not made";
}

class CTestLight : public CComponentUsableLightClient {
public:
    using CComponentUsableLightClient::CComponentUsableLightClient;
    bool hasLight = true;
    std::vector<float> set;

protected:
    // The light's own multiplier is 2, so the values set should be twice the level: 1 at half
    // level and 2 at full.
    bool LightMultiplier(float& multiplier) const override
    {
        multiplier = 2.0f;
        return hasLight;
    }
    // Without a light nothing is recorded, which lets a test see that no value got through.
    bool SetLightMultiplier(float multiplier) override
    {
        if (!hasLight)
            return false;
        set.push_back(multiplier);
        return true;
    }
};

// Rising takes 1 a second and falling a quarter a second, so half a level needs 60 steps to go
// dark. After 59 about 0.008 is left, which is why the last step is checked by itself.
TEST(UsableLightClient, RisesInASecondAndFromHalfwayGoesDarkInTwo)
{
    CClientEntity entity{nullptr, 5, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    CComponentUsableLightClientDef def{nullptr};
    CTestLight light{&entity, &def};
    ASSERT_TRUE(light.Init(0));
    EXPECT_EQ(light.set, (std::vector<float>{0.0f})) << "dark from the start";
    EXPECT_EQ(light.GetBaseType(), COMPONENT_USABLE);
    light.ApplySnapshot(State(0x100), State(0), false);
    for (int i = 0; i < 15; ++i)
        light.Update(kStep);
    EXPECT_NEAR(light.GetLevel(), 0.5f, 1e-4f);
    EXPECT_NEAR(light.set.back(), 1.0f, 1e-4f);
    light.ApplySnapshot(State(0), State(0x100), false);
    for (int i = 0; i < 59; ++i)
        light.Update(kStep);
    EXPECT_GT(light.GetLevel(), 0.0f) << "not dark before 2 s";
    light.Update(kStep);
    EXPECT_NEAR(light.GetLevel(), 0.0f, 1e-4f);
    light.ApplySnapshot(State(0x100), State(0), false);
    // Twice the steps a full rise needs; the level must stop at exactly 1 rather than go on to 2.
    for (int i = 0; i < 60; ++i)
        light.Update(kStep);
    EXPECT_EQ(light.GetLevel(), 1.0f) << "full after a second and no further";
    EXPECT_NEAR(light.set.back(), 2.0f, 1e-4f);

    CTestLight bare{&entity, &def};
    bare.hasLight = false;
    // Init has to succeed without a light, since the level is still followed.
    ASSERT_TRUE(bare.Init(0));
    bare.ApplySnapshot(State(0x100), State(0), false);
    for (int i = 0; i < 15; ++i)
        bare.Update(kStep);
    EXPECT_NEAR(bare.GetLevel(), 0.5f, 1e-4f) << "tracks its level without a light";
    EXPECT_TRUE(bare.set.empty());
}

class CTestUsableDoor : public CComponentUsableDoorClient {
public:
    using CComponentUsableDoorClient::CComponentUsableDoorClient;
    ~CTestUsableDoor() override { Deinit(); }
    bool boxFails = false;
    std::vector<std::string> log;

protected:
    // Logs the attempt even when it fails, so the log tells a box that was refused from one that
    // was not asked for.
    bool OpenBox() override
    {
        log.push_back("open");
        return !boxFails;
    }
    void ShowBox() override { log.push_back("show"); }
    void HideBox() override { log.push_back("hide"); }
    void CloseBox() override { log.push_back("close"); }
};

// Sends the id low byte first. A size of 1 passes on half an id, as a cut-off payload would; size
// must not exceed the two bytes of the array.
void SendId(IClientComponent& component, std::int32_t command, std::uint16_t id, std::size_t size = 2)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
    CBitReader reader(bytes, size);
    component.ProcessOnlineCommand(command, reader);
}

TEST(UsableDoorClient, EachDoorShowsAndHidesOnlyTheBoxOfCommandsNamingIt)
{
    CClientEntity entityA{nullptr, 30, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    // An id above 255 needs both payload bytes to match: 0x1F1 travels as 0xF1 and 0x01, so a
    // reader that took only one byte would miss this door.
    CClientEntity entityB{nullptr, 0x1F1, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    CComponentUsableDoorDef def{nullptr};
    CTestUsableDoor a{&entityA, &def};
    CTestUsableDoor b{&entityB, &def};
    ASSERT_TRUE(a.Init(0));
    ASSERT_TRUE(b.Init(0));
    // Init has already asked for the box, so the logs are emptied to leave only what the commands
    // cause.
    a.log.clear();
    b.log.clear();
    for (IClientComponent* door : {static_cast<IClientComponent*>(&a), static_cast<IClientComponent*>(&b)})
        SendId(*door, 21, 0x1F1);
    EXPECT_TRUE(a.log.empty());
    EXPECT_EQ(b.log, (std::vector<std::string>{"show"}));
    EXPECT_TRUE(b.IsBoxShown());
    SendId(a, 23, 0x1F1);
    SendId(b, 23, 0x1F1, 1);
    EXPECT_TRUE(b.IsBoxShown()) << "a short payload changes nothing";
    // Both commands reach a door whose box is shown, yet the log gains one hide and not two.
    SendId(b, 23, 0x1F1);
    SendId(b, 22, 0x1F1);
    EXPECT_EQ(b.log, (std::vector<std::string>{"show", "hide"}));
    EXPECT_TRUE(a.log.empty());
    // The destructor calls Deinit again later, so it has to stand a second call.
    b.Deinit();
    EXPECT_EQ(b.log.back(), "close") << "handed back to the GUI manager";

    // A box that cannot be opened makes Init fail and leaves the door uninitialised; its
    // destructor still runs Deinit, so that must also cope with a door that was never set up.
    CTestUsableDoor failing{&entityA, &def};
    failing.boxFails = true;
    EXPECT_FALSE(failing.Init(0));
    EXPECT_FALSE(failing.IsInitialised());
}

class CTestAltar : public CComponentUsableAltarGodClient {
public:
    using CComponentUsableAltarGodClient::CComponentUsableAltarGodClient;
    std::map<std::string, CVector3> bones;
    std::vector<std::string> spawned;

protected:
    // Only bones put into the map are found; for others the position is left as it was.
    bool FindBone(const std::string& bone, CVector3& position) const override
    {
        auto found = bones.find(bone);
        if (found == bones.end())
            return false;
        position = found->second;
        return true;
    }
    // Keeps the handle and the whole part of the height, enough to tell which entry burst and
    // where: handle 1 at y = 3 reads "1 at 3".
    void SpawnParticles(std::int32_t handle, const CVector3& position) override
    {
        spawned.push_back(std::to_string(handle) + " at " + std::to_string(static_cast<int>(position.y)));
    }
};

// Four entries, one burst. The first has both a bone and a handle; the second names a bone the
// altar lacks, and the fourth shares the first one's bone but is given no handle.
TEST(UsableAltarGodClient, BurstsOnceAtTheBonesItHasWhenFirstUsed)
{
    CComponentUsableAltarGodDef def{nullptr};
    ASSERT_TRUE(def.Load(ComponentTest::ParseBlock("*PARTICLES { { *BONE \"crown\" *PARTICLE \"A.ps\" } "
                                                   "{ *BONE \"missing\" *PARTICLE \"B.ps\" } "
                                                   "{ *BONE \"\" *PARTICLE \"C.ps\" } "
                                                   "{ *BONE \"crown\" *PARTICLE \"D.ps\" } }"),
                         "ALTAR"));
    ASSERT_EQ(def.GetParticles().size(), 4u);
    // As acquired, except the last, whose system did not load.
    auto& entries = const_cast<std::vector<SAltarParticle>&>(def.GetParticles());
    for (std::size_t i = 0; i < 3; ++i)
        entries[i].handle = static_cast<std::int32_t>(i + 1);
    CClientEntity entity{nullptr, 9, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    CTestAltar altar{&entity, &def};
    altar.bones["crown"] = CVector3(0.0f, 3.0f, 0.0f);
    ASSERT_TRUE(altar.Init(0));
    altar.ApplySnapshot(State(0), State(0), true);
    EXPECT_FALSE(altar.HaveEffectsPlayed());
    // The burst must come from within ApplySnapshot, as the test never calls Update.
    altar.ApplySnapshot(State(0x200), State(0), false);
    EXPECT_EQ(altar.spawned, (std::vector<std::string>{"1 at 3"}));
    EXPECT_TRUE(altar.HaveEffectsPlayed());
    altar.ApplySnapshot(State(0x200), State(0x200), false);
    EXPECT_EQ(altar.spawned.size(), 1u) << "at most once";
}

} // namespace
