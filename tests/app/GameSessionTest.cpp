#include "app/GameSession.h"

#include "app/MainApp.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A start that fails at its first step leaves the process as it was and
// every later step safe to call.
TEST(GameSession, FailedStartStopsCleanlyAndRunsNoFrames)
{
    Platform::SetMessageBoxHeadless(true);
    std::error_code error;
    const std::filesystem::path before = std::filesystem::current_path(error);
    const char* argv[] = {"fjt", "+data_root", "/nonexistent/fjt-data-root"};
    CGameSession session;
    EXPECT_FALSE(session.Start(3, argv));
    ASSERT_NE(session.GetFailedStep(), nullptr);
    EXPECT_EQ(std::string(session.GetFailedStep()), "entering the data folder");
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(std::filesystem::current_path(error), before);
    EXPECT_FALSE(session.PumpMessages());
    EXPECT_EQ(session.RunFrame(1.0f / 60.0f), CMainApp::kStop);
    session.Stop();
    session.Stop();
    EXPECT_FALSE(session.IsRunning());
}

} // namespace
