#pragma once
// The debug application: a tree of debug-menu categories and entries that
// switch developer features of the other services, built once at start-up.
// It holds the debug font for a display of the menu.

#include "core/input/InputEvent.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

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

    // The debug application takes no input events.
    bool OnInputEvent(const SInputEvent& event) override;

    SDebugMenuNode* GetRoot() const { return root; }
    SDebugMenuNode* GetCurrent() const { return current; }
    std::int32_t GetFont() const { return font; }
    IInputReceiver* GetApplication() const { return application; }

private:
    // A new entry in the current category, null when there is none.
    SDebugMenuEntry* NewEntry(const char* label, std::int32_t kind);

    SDebugMenuNode* root = nullptr;
    SDebugMenuNode* current = nullptr;
    std::int32_t selection = 0; // reserved for menu navigation
    std::uint8_t open = 0;
    IInputReceiver* application;
    IResourceManager* fonts;
    std::int32_t font = -1;
    bool receivingInput = false;
};

// Fills the menu tree; its entries arrive with the services they control.
void BuildDebugMenu(CDbgApp& app);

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
