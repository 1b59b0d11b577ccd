#pragma once
// The two windows of a run map's challenge stop: the challenge with its
// picture, its text and up to three options, and the dialog that tells how
// the chosen option turned out. Both are built on first use and then only
// shown and hidden; the client feeds them the server's messages.

#include <cstdint>

class CClientWorld;
class CGameInfo;
namespace Audio {
class CSoundBankInstance;
}
namespace GUI {
class CGUIControlWrapper;
class CGUIManager;
} // namespace GUI

class CChallengeWindow {
public:
    static constexpr const char* kWindowLayout = "GUI/ChallengeWindow.gui";
    static constexpr const char* kResultLayout = "GUI/ChallengeResultDialog.gui";
    static constexpr const char* kSoundBank = "SoundBanks/Menu/Challenges.def";
    static constexpr std::uint32_t kShownOptions = 3;

    CChallengeWindow() = default;
    ~CChallengeWindow();
    CChallengeWindow(const CChallengeWindow&) = delete;
    CChallengeWindow& operator=(const CChallengeWindow&) = delete;

    // Keeps the world (its game info) and acquires the layouts and the
    // bank; missing files are no error, their windows just never show.
    bool Init(CClientWorld* world);
    // Safe to call twice.
    void Release();

    void ShowChallenge(std::uint32_t challengeId, std::uint8_t node);
    void HideChallenge();
    // Nothing for a challenge or an option the game info lacks.
    void ShowResult(std::uint32_t challengeId, std::uint32_t option);
    void HideResult();
    void HideAll();
    void Update(float dt);
    void Render();

    // The GUI manager the layouts come from: the program's unless a test sets one.
    void SetGUIManager(GUI::CGUIManager* manager) { guiOverride = manager; }
    // The challenge table: the world's game info unless a test sets one.
    void SetGameInfo(const CGameInfo* info) { infoOverride = info; }
    GUI::CGUIControlWrapper* GetWindow() const { return window; }
    GUI::CGUIControlWrapper* GetResultDialog() const { return resultDialog; }
    // The last bank entry asked to play (null: none yet).
    const char* GetLastSound() const { return lastSound; }

private:
    GUI::CGUIManager* Gui() const;
    const CGameInfo* Info() const;
    void Play(const char* name);

    std::int32_t windowLayout = -1;
    std::int32_t resultLayout = -1;
    GUI::CGUIControlWrapper* window = nullptr;
    GUI::CGUIControlWrapper* resultDialog = nullptr;
    CClientWorld* world = nullptr;
    std::int32_t soundBank = -1;
    Audio::CSoundBankInstance* bankInstance = nullptr;
    GUI::CGUIManager* guiOverride = nullptr;
    const CGameInfo* infoOverride = nullptr;
    const char* lastSound = nullptr;
};
