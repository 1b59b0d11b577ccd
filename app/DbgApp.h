#pragma once
// The debug application: a tree of debug-menu categories and entries that
// switch developer features of the other services, built once at start-up,
// and a small display of it. F10 opens and closes the display; Up and Down
// choose a line; Right enters a category, runs a command, flips a switch or
// raises a level; Left lowers a level or leaves the category. No default
// binding uses these keys, and every receiver still sees them.

#include "core/input/InputEvent.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class IDbgDraw;
class IResourceManager;

struct SDebugMenuEntry {
    enum EKind : std::int32_t { kCommand = 0, kSwitch = 1, kValue = 4, kLevel = 5 };

    std::string name;
    std::int32_t kind = kCommand;
    std::uint8_t state = 0;
    std::int32_t value = 0;
    std::function<void(bool)> action;
    std::int32_t valueArgument = 0;
    std::function<void(int)> levelSetter;
    std::function<bool()> stateGetter;
    std::function<int()> levelGetter;
};

struct SDebugMenuNode {
    SDebugMenuNode(std::string name, SDebugMenuNode* parent) : name(std::move(name)), parent(parent) {}
    ~SDebugMenuNode();
    SDebugMenuNode(const SDebugMenuNode&) = delete;
    SDebugMenuNode& operator=(const SDebugMenuNode&) = delete;

    std::string name;
    std::vector<SDebugMenuEntry*> entries;  // owned, in the order added
    std::vector<SDebugMenuNode*> children;  // owned, in the order added
    SDebugMenuNode* parent;
};

class CDbgApp : public IInputReceiver {
public:
    static constexpr const char* kFontName = "Fonts/Arial16.fnt";

    // application: the application object as an input receiver; fonts: the
    // font manager (null leaves the font at -1).
    CDbgApp(IInputReceiver* application, IResourceManager* fonts);
    ~CDbgApp() override;
    CDbgApp(const CDbgApp&) = delete;
    CDbgApp& operator=(const CDbgApp&) = delete;

    bool Init();
    void Shutdown();

    void BeginCategory(const char* label);
    void EndCategory();
    void AddEntry(const char* label, std::function<void(bool)> action, std::function<bool()> stateGetter,
                  std::int32_t kind);
    void AddValueEntry(const char* label, std::int32_t value);
    void AddLevelEntry(const char* label, std::function<void(int)> setter, std::function<int()> getter);

    // Drives the display; consumes no event.
    bool OnInputEvent(const SInputEvent& event) override;

    // The display. A category's lines are its sub-categories, then its
    // entries, both in the order added.
    static constexpr std::int32_t kToggleKey = 0x79; // F10
    static constexpr std::int32_t kMaxLevel = 3;     // every level of the menu is a quality 0 to 3
    bool IsOpen() const { return open != 0; }
    void SetOpen(bool on);
    std::int32_t GetSelection() const { return selection; }
    std::size_t GetLineCount() const;
    // Every switch's and level's getter of the shown category read into its entries.
    void Refresh();
    // The open display, refreshed first; nothing while it is closed.
    void Render(IDbgDraw& draw);

    SDebugMenuNode* GetRoot() const { return root; }
    SDebugMenuNode* GetCurrent() const { return current; }
    std::int32_t GetFont() const { return font; }
    IInputReceiver* GetApplication() const { return application; }

private:
    // A new entry in the current category, null when there is none.
    SDebugMenuEntry* NewEntry(const char* label, std::int32_t kind);
    // Right on the chosen line (raise true) or Left (raise false).
    void Activate(bool raise);
    void Leave();

    SDebugMenuNode* root = nullptr;
    SDebugMenuNode* current = nullptr;
    std::int32_t selection = 0; // the chosen line of the shown category (current)
    std::uint8_t open = 0;
    IInputReceiver* application;
    IResourceManager* fonts;
    std::int32_t font = -1;
    bool receivingInput = false;
};

bool CreateDebugApp(IInputReceiver* application, IResourceManager* fonts);
void DestroyDbgApp();
CDbgApp* GetDbgApp();

// Keeps the debug font loaded and a queue of debug text lines.
class CDebugOverlay {
public:
    CDebugOverlay(IInputReceiver* application, IResourceManager* fonts) : application(application), fonts(fonts) {}
    ~CDebugOverlay() { Shutdown(); }
    CDebugOverlay(const CDebugOverlay&) = delete;
    CDebugOverlay& operator=(const CDebugOverlay&) = delete;

    bool Init();
    void Shutdown();
    std::int32_t GetFont() const { return font; }
    std::deque<std::string>& GetLines() { return lines; }

private:
    std::deque<std::string> lines;
    std::int32_t font = -1;
    IInputReceiver* application;
    IResourceManager* fonts;
};

bool CreateDebugOverlay(IInputReceiver* application, IResourceManager* fonts);
void DestroyDebugOverlay();
CDebugOverlay* GetDebugOverlay();
