/*
 * Turns the process arguments into one game run and its exit code. RunGame first settles how
 * failures are shown, installs the signal and crash handlers and loads the script if one is named.
 * Only then does it start a session, drive it by the script or by its own loop, and stop it. The
 * argument helpers read the raw argv, skip null entries and keep no state; FindDataRoot is called
 * from the session's start instead of from here.
 */
#include "app/EntryPoint.h"

#include "app/GameSession.h"
#include "app/MainApp.h"
#include "app/ScriptedInput.h"
#include "app/CoreServices.h"
#include "core/files/FileSystem.h"
#include "core/math/Timer.h"
#include "platform/CrashHandler.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Window.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Either folder is enough. The overloads with an error code don't throw on a failed lookup, so a
// missing or unreadable path simply counts as no data folder.
bool HasDataFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    return std::filesystem::is_directory(folder / "DataCommon", error) ||
           std::filesystem::is_directory(folder / "DataPC", error);
}

void ReportFailedStart(const char* step)
{
    std::string text = "The game could not start: ";
    // A problem recorded by the core services wins over the step's name. Without one, the step
    // "opening the window" reads "The game could not start: opening the window failed."
    const char* problem = GetCoreServicesProblem();
    if (problem && *problem) {
        text += problem;
    } else {
        text += step ? step : "an unknown step";
        text += " failed.";
    }
    Platform::ShowMessageBox("Full Juvo Tavorak", text.c_str());
}

} // namespace

std::string FindDataRoot(int argc, const char* const* argv, const std::string& executableFolder)
{
    // The bound leaves room for a value, so "+data_root" as the last argument is ignored. The
    // first usable pair wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] && argv[i + 1] && std::string(argv[i]) == "+data_root") {
            // The data folder itself (".../DataCommon/") stands for the root that holds it.
            std::filesystem::path given = std::filesystem::path(argv[i + 1]).lexically_normal();
            // A trailing slash leaves the last path component empty: "/game/DataCommon/" has no
            // filename until parent_path turns it into "/game/DataCommon".
            if (!given.has_filename())
                given = given.parent_path();
            const std::string name = given.filename().string() + "/";
            // HasDataFolder comes first, so a root that holds the data is kept even if its own
            // name is that of a data folder. Otherwise "/game/DataCommon" gives "/game", and a
            // bare "DataCommon", whose parent is empty, gives ".".
            if (!HasDataFolder(given) &&
                (name == kDataCommonFolder || name == kDataPlatformFolder || name == kDataLinuxFolder))
                return given.parent_path().empty() ? std::string(".") : given.parent_path().string();
            // The value goes back exactly as typed, not in its normalised form.
            return argv[i + 1];
        }
    }
    std::filesystem::path folder = std::filesystem::path(executableFolder.empty() ? "." : executableFolder);
    folder = folder.lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path(); // "bin/" names the folder "bin"
    if (HasDataFolder(folder))
        return folder.string();
    // For "/build/bin" this tries "/build". A folder of one relative part, such as ".", has an
    // empty parent, which is not tried.
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty() && HasDataFolder(parent))
        return parent.string();
    return folder.string();
}

bool IsUnattendedRun(int argc, const char* const* argv, bool hasTerminal)
{
    bool frameCount = false;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        const std::string argument = argv[i];
        if (argument == "+no_message_box")
            return true;
        // Only noted here, not returned, because a later "+no_message_box" decides the answer
        // whatever the terminal state is.
        frameCount = frameCount || argument == "+max_frames";
    }
    return frameCount && !hasTerminal;
}

std::string FindScriptArgument(int argc, const char* const* argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] && argv[i + 1] && std::string(argv[i]) == "+script")
            return argv[i + 1];
    return std::string();
}

int RunGame(int argc, const char* const* argv)
{
    // Nobody is there to press OK: failures go to stderr only.
    const bool hasTerminal = isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO);
    if (IsUnattendedRun(argc, argv, hasTerminal))
        Platform::SetMessageBoxHeadless(true);
    CTimer timer;
    timer.Reset();
    // SIGINT and SIGTERM close the window; the loop then ends and shuts down.
    Platform::InstallTerminationHandler();
    // Prepared now: the crash handler must not allocate or look anything up.
    Platform::InstallCrashHandler(Platform::GetUserDataFolder(), kDataVersion);

    // A scripted run reads its script before anything starts.
    CInputScript script;
    const std::string scriptPath = FindScriptArgument(argc, argv);
    if (!scriptPath.empty()) {
        std::string error;
        // No session exists yet, so a script that can't be loaded ends the run with nothing to
        // take down.
        if (!script.Load(scriptPath, error)) {
            std::fprintf(stderr, "+script %s: %s\n", scriptPath.c_str(), error.c_str());
            return 1;
        }
    }
    CGameSession session;
    const bool ok = session.Start(argc, argv);
    int scriptStatus = 0;
    if (ok && !scriptPath.empty()) {
        scriptStatus = RunScriptedGame(session, script, session.GetMaxFrames());
    } else if (ok) {
        const std::uint32_t maxFrames = session.GetMaxFrames();
        std::uint32_t frames = 0;
        int status = CMainApp::kKeepRunning;
        while (status == CMainApp::kKeepRunning) {
            // The result is tested only after the frame, so the frame in which the window closes
            // is still run to its end. With a limit of 3 the loop stops after the third RunFrame;
            // a limit of 0 never touches the counter.
            const bool keep = session.PumpMessages();
            status = session.RunFrame(timer.GetDeltaSeconds(true));
            if (!keep || (maxFrames != 0 && ++frames >= maxFrames))
                status = CMainApp::kStop;
        }
    } else {
        ReportFailedStart(session.GetFailedStep());
    }
    session.Stop();
    // The script's status counts only if the start succeeded; it stays 0 for a run without a
    // script.
    return ok ? scriptStatus : 1;
}
