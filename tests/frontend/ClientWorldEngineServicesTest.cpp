// The client world's services without the program's managers (a headless
// client, a tool): the world still starts over them and nothing is drawn,
// heard or registered.

#include "frontend/ClientWorldEngineServices.h"

#include "audio/AudioManager.h"
#include "core/TextTable.h"
#include "core/files/FileSystem.h"
#include "core/input/InputManager.h"
#include "engine/device/Rasterizer.h"
#include "gui/GUIManager.h"

#include <gtest/gtest.h>

// Asserts that the global managers are absent, then calls CEngineClientWorldServices directly and
// expects neutral answers: an announcer that takes text, updates and a render call, no environment
// templates and a light factor of 1.
TEST(ClientWorldEngineServices, WithoutTheProgramsManagersTheWorldGetsAnUndrawnAnnouncerAndItsKeys)
{
    // A manager left alive by another test in the same process would send the calls below down
    // another path, so the test stops here instead of going on.
    ASSERT_EQ(Engine::GetRasterizer(), nullptr);
    ASSERT_EQ(GetGUIManager(), nullptr);
    ASSERT_EQ(GetTextTable(), nullptr);
    ASSERT_EQ(GetFileSystem(), nullptr);
    ASSERT_EQ(GetAudioManager(), nullptr);
    ASSERT_EQ(GetInputManager(), nullptr);

    CEngineClientWorldServices services;
    std::unique_ptr<IClientWorldGUI> announcer = services.LoadGUI("GUI/Announcer.gui");
    ASSERT_NE(announcer, nullptr) << "a headless world would not start";
    EXPECT_TRUE(announcer->IsAnnouncer());
    announcer->Announce(u"LIVES", CColor(1.0f, 1.0f, 1.0f, 1.0f));
    announcer->Update(0.1f);
    announcer->Render();

    EXPECT_TRUE(services.HasGUIFile("GUI/EndLevelPopup.gui"));
    EXPECT_FALSE(services.HasGUIFile(nullptr));
    // With no text table the key itself comes back as the text, in UTF-16.
    EXPECT_EQ(services.GetLocalisedText("TEXT_LIVES_LEFT"), u"TEXT_LIVES_LEFT");
    EXPECT_EQ(services.GetEnvironmentTemplateCount(), 0u);
    EXPECT_FLOAT_EQ(services.GetLightFactor(), 1.0f);
    // These calls return nothing to compare; they only have to come back without a crash, with a
    // null listener and a null receiver among them.
    services.SetLightFactor(0.4f);
    services.BlendEnvironmentToTemplate(2, 1.0f);
    services.TriggerLightning();
    services.SetEnvironmentTimeScale(0.4f);
    services.SetListenerPosition(CVector3(1.0f, 2.0f, 3.0f));
    services.AddGUIListener(nullptr);
    services.AddInputReceiver(nullptr);
    EXPECT_EQ(services.GetDebugDraw(), nullptr);
}
