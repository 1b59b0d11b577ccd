/*
 * Makes component definitions from short parameter texts through the client factory and checks
 * their type, flags and reference count, then builds definitions directly to check default values
 * and resource handling. A factory result arrives as a raw pointer whose one reference the test
 * gives back with Release. The resource tests set a name field, call AcquireCounted, read the
 * matching handle field and finish with ReleaseCounted, while a fake meta manager counts what is
 * held. A handle of -1 means that nothing is held.
 */
#include "game/components/ClientComponentDefs.h"
#include "game/components/ComponentAudio.h"
#include "game/components/ComponentDefFactory.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ServerMetaManager.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ComponentTest::ParseBlock;

namespace {

// Calls the client factory directly, past the main one, so a null result means the fallback itself
// does not know the key. The caller must Release a non-null result.
IComponentDef* MakeFromText(CArchetypeManager* manager, const std::string& text)
{
    return CreateClientComponentDef(manager, ParseBlock(text), "GLOW");
}

// Gives null for a null definition as well as for one of another class. The result shares the
// reference of its argument and must not be released on its own.
template <typename T> T* As(IComponentDef* def) { return dynamic_cast<T*>(def); }

} // namespace

TEST(ClientComponentDefs, TheFallbackMakesTheNineClientOnlyKinds)
{
    const struct {
        const char* key;
        EComponentType type;
        bool clientPart;
        bool ownerOnly;
    } cases[] = {
        {"VISUALIZATION", COMPONENT_VISUALIZATION, true, false},
        {"VISUALIZATION_EDITOR", COMPONENT_VISUALIZATION_EDITOR, false, false},
        {"FOCUS_POINT", COMPONENT_FOCUS_POINT, true, false},
        {"LIGHT", COMPONENT_LIGHT, true, false},
        {"FX", COMPONENT_FX, true, false},
        {"PLAYER_CIRCLE", COMPONENT_PLAYER_CIRCLE, true, false},
        {"UPDATEMINIMAP", COMPONENT_UPDATEMINIMAP, true, false},
        {"PLAYER_GUI", COMPONENT_PLAYER_GUI, true, true},
        {"AUDIO", COMPONENT_AUDIO, true, false},
    };
    // MakeFromText does not go through this manager's fallback argument; here the manager is only
    // the owner that GetArchetypeManager must hand back.
    CArchetypeManager manager(nullptr, nullptr, nullptr, &CreateClientComponentDef);
    for (const auto& c : cases) {
        // Each kind is made with both texts. For LIGHT the second gives *COMPONENT "LIGHT" *PARAMS
        // { *DISABLE_ON_INIT 1 }, and IsDisabledOnInit must then answer true.
        for (const char* params : {"", "*PARAMS { *DISABLE_ON_INIT 1 }"}) {
            IComponentDef* def = MakeFromText(&manager, std::string("*COMPONENT \"") + c.key + "\" " + params);
            // An ASSERT, because the lines below dereference the pointer.
            ASSERT_NE(def, nullptr) << c.key;
            EXPECT_EQ(def->GetType(), c.type);
            // None of these kinds belongs to a wider family, so the base type equals the type.
            EXPECT_EQ(def->GetBaseType(), c.type);
            EXPECT_EQ(def->HasClientPart(), c.clientPart) << c.key;
            EXPECT_FALSE(def->HasServerPart()) << c.key;
            EXPECT_EQ(def->IsOwnerOnly(), c.ownerOnly) << c.key;
            EXPECT_TRUE(def->IsLoaded());
            // The common keys come from PARAMS.
            EXPECT_EQ(def->IsDisabledOnInit(), params[0] != '\0') << c.key;
            EXPECT_EQ(def->GetArchetypeName(), "GLOW");
            EXPECT_EQ(def->GetArchetypeManager(), &manager);
            EXPECT_EQ(def->Release(), 0) << c.key; // the caller holds the only reference
        }
    }
}

TEST(ClientComponentDefs, TheFallbackMakesNothingElse)
{
    CArchetypeManager manager(nullptr, nullptr, nullptr, &CreateClientComponentDef);
    // The texts cover a missing COMPONENT key, the NULL kind, kinds the fallback leaves alone, and
    // near misses of LIGHT. The match is on the whole key and its case: "light", "LIGHTS" and
    // "USABLE_LIGHT" all give null.
    for (const char* text : {"*PARAMS { *RADIUS 3 }", "*COMPONENT \"NULL\"", "*COMPONENT \"QUESTGIVER\"",
                             "*COMPONENT \"PHYSIC\"", "*COMPONENT \"BRAIN_COMPOUND\"", "*COMPONENT \"light\"",
                             "*COMPONENT \"LIGHTS\"", "*COMPONENT \"USABLE_LIGHT\" *PARAMS { }"}) {
        EXPECT_EQ(MakeFromText(&manager, text), nullptr) << text;
    }
    // Through the archetype manager: the main factory's gap goes to the fallback.
    IComponentDef* viaManager = CreateComponentDef(&manager, ParseBlock("*COMPONENT \"FOCUS_POINT\""), "GLOW");
    ASSERT_NE(viaManager, nullptr);
    EXPECT_EQ(viaManager->GetType(), COMPONENT_FOCUS_POINT);
    viaManager->Release();
    // Neither factory makes this kind, so the null of the fallback comes back through the main
    // factory too.
    EXPECT_EQ(CreateComponentDef(&manager, ParseBlock("*COMPONENT \"QUESTGIVER\""), "GLOW"), nullptr);
}

TEST(ClientComponentDefs, UnloadedKeysKeepTheConstructorValues)
{
    // LIGHT goes through the factory with no PARAMS block; the definitions further down come
    // straight from their constructors. All have a null manager, so setting defaults needs none.
    IComponentDef* made = MakeFromText(nullptr, "*COMPONENT \"LIGHT\"");
    auto* light = As<CComponentLightDef>(made);
    ASSERT_NE(light, nullptr);
    // The angle is held in radians: 90 * pi / 180 is about 1.5708.
    EXPECT_FLOAT_EQ(light->fieldOfView, 3.14159265f / 2.0f); // FOV 90 when absent
    EXPECT_FLOAT_EQ(light->radius, 1.0f);
    EXPECT_FLOAT_EQ(light->multiplier, 1.0f);
    EXPECT_FALSE(light->shadows);
    EXPECT_TRUE(light->shadowsOnDynamic);
    EXPECT_TRUE(light->shadowsOnStatic);
    EXPECT_EQ(light->minLightQuality, 2);
    EXPECT_EQ(light->texture, -1);
    EXPECT_FLOAT_EQ(light->colour.a, 1.0f);
    // Released through the pointer the factory returned; `light` points at the same object and is
    // dead after this.
    made->Release();

    // Lives on the stack and is never given to Release, which is for definitions the factory made.
    CComponentFocusPointDef focus(nullptr);
    EXPECT_FLOAT_EQ(focus.radius, 20.0f);

    CComponentVisualizationDef visualization(nullptr);
    for (const std::int32_t model : visualization.models)
        EXPECT_EQ(model, -1);
    EXPECT_EQ(visualization.silhouetteType, CComponentVisualizationDef::DISABLE);
    EXPECT_FLOAT_EQ(visualization.highlightColour.r, 0.5f);
    EXPECT_FLOAT_EQ(visualization.highlightColour.b, 1.0f);
    EXPECT_FLOAT_EQ(visualization.wallSilhouetteColour.g, 1.0f);
    EXPECT_FLOAT_EQ(visualization.wallSilhouetteColour.r, 0.0f);
    EXPECT_FLOAT_EQ(visualization.oscillateYOffset, 1.0f);
    EXPECT_FLOAT_EQ(visualization.blinkTime, 2.0f);
    EXPECT_FLOAT_EQ(visualization.blinkAddColour.g, 0.5f);

    CComponentFXDef fx(nullptr);
    EXPECT_FLOAT_EQ(fx.debrisMinForce, 10.0f);
    EXPECT_FLOAT_EQ(fx.debrisMaxForce, 20.0f);
    EXPECT_TRUE(fx.attach);
    EXPECT_TRUE(fx.decalRandomRotation);
    EXPECT_FLOAT_EQ(fx.decalFadeTime, 1.0f);
    EXPECT_EQ(fx.debris, -1);

    CComponentUpdateMinimapDef minimap(nullptr);
    EXPECT_TRUE(minimap.drawByDefault);
    EXPECT_FLOAT_EQ(minimap.scale, 1.0f);

    CComponentPlayerGUIDef playerGUI(nullptr);
    for (const std::int32_t resource : playerGUI.resources)
        EXPECT_EQ(resource, -1);
}

// The definitions reach resources only through their own archetype manager's
// meta manager: the server thread loads them too, where a main-thread
// manager must never be touched.
TEST(ClientComponentDefs, ResourcesComeFromTheArchetypeManagersMetaManager)
{
    // Declared ahead of the archetype manager and the definitions, so it is destroyed last and
    // stays valid for as long as they point at it.
    TestSupport::CFakeMetaManager meta;
    // A name in `missing` cannot be acquired; the light below relies on this to fail.
    meta.textures.missing.insert("Textures/Gone.tex");
    CArchetypeManager manager(&meta, nullptr, nullptr, &CreateClientComponentDef);

    CComponentFXDef fx(&manager);
    // The names are set by hand in place of loading a text. AcquireCounted turns each name into a
    // handle.
    fx.particleSystemName = "Particles/Spark.ps";
    fx.decalName = "Decals/Scorch.dec";
    fx.debrisName = "Debris/Crate.deb";
    ASSERT_TRUE(fx.AcquireCounted());
    EXPECT_NE(fx.particleSystem, -1);
    EXPECT_NE(fx.decal, -1);
    EXPECT_NE(fx.debris, -1);
    EXPECT_EQ(fx.rayEffect, -1); // no name, nothing held
    EXPECT_EQ(meta.particleSystems.Count("Particles/Spark.ps"), 1);
    fx.ReleaseCounted();
    EXPECT_EQ(meta.particleSystems.Count("Particles/Spark.ps"), 0);
    EXPECT_EQ(meta.decals.Count("Decals/Scorch.dec"), 0);
    // The handle goes back to -1, so a released definition does not keep a stale one.
    EXPECT_EQ(fx.particleSystem, -1);

    CComponentAudioDef audio(&manager);
    audio.soundBankName = "Sounds/Crate.bank";
    ASSERT_TRUE(audio.AcquireCounted());
    EXPECT_EQ(meta.soundBanks.Count("Sounds/Crate.bank"), 1);
    audio.ReleaseCounted();
    EXPECT_EQ(audio.soundBank, -1);

    CComponentLightDef light(&manager);
    light.textureName = "Textures/Gone.tex";
    // One named resource that cannot be had fails the whole call.
    EXPECT_FALSE(light.AcquireCounted());
    EXPECT_EQ(light.texture, -1);
    // ReleaseCounted must also cope with a failed acquire that left the handle at -1.
    light.ReleaseCounted();

    CComponentVisualizationDef visualization(&manager);
    // Only slots 0 and 6 get a name. Handles keep the index of their name, so slot 1 stays at -1
    // and the second model is found at 6, not moved up.
    visualization.modelNames[0] = "Models/Crate.mdl";
    visualization.modelNames[6] = "Models/CrateRogue.mdl";
    ASSERT_TRUE(visualization.AcquireCounted());
    EXPECT_NE(visualization.models[0], -1);
    EXPECT_EQ(visualization.models[1], -1);
    EXPECT_NE(visualization.models[6], -1);
    EXPECT_EQ(meta.models.Count("Models/CrateRogue.mdl"), 1);
    visualization.ReleaseCounted();
    EXPECT_EQ(meta.models.Count("Models/Crate.mdl"), 0);
}

TEST(ClientComponentDefs, WithoutAMetaManagerANamedResourceFailsAndNothingIsReached)
{
    CArchetypeManager withoutMeta(nullptr, nullptr, nullptr, &CreateClientComponentDef);
    // The cast gives both list entries one type; a bare nullptr beside a manager pointer would
    // leave the loop's list type undeducible. The two cases are no archetype manager, and one
    // without a meta manager.
    for (CArchetypeManager* manager : {static_cast<CArchetypeManager*>(nullptr), &withoutMeta}) {
        CComponentPlayerCircleDef circle(manager);
        // The same object is acquired twice, first without a name and then with one, so only the
        // name can turn success into failure.
        EXPECT_TRUE(circle.AcquireCounted()); // nothing named
        circle.ReleaseCounted();
        circle.decalName = "Decals/Ring.dec";
        EXPECT_FALSE(circle.AcquireCounted());
        EXPECT_EQ(circle.decal, -1);
        circle.ReleaseCounted();
    }
    // The server's meta manager answers with managers that hold nothing.
    CServerMetaManager serverMeta;
    ASSERT_TRUE(serverMeta.Init());
    CArchetypeManager server(&serverMeta, nullptr, nullptr, &CreateClientComponentDef);
    CComponentUpdateMinimapDef minimap(&server);
    minimap.textureName = "Textures/Minimap/Crate.tex";
    // A named texture succeeds here, unlike in the loop above: a meta manager that holds nothing
    // is no failure, but having none is.
    EXPECT_TRUE(minimap.AcquireCounted());
    minimap.ReleaseCounted();
    EXPECT_EQ(minimap.texture, -1);
}
