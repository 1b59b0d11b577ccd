#include "app/DbgApp.h"

#include "app/Standins.h"
#include "core/Profiler.h"
#include "core/input/InputManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/world/ClientWorld.h"

namespace {
CDbgApp* dbgApp = nullptr;
CDebugOverlay* debugOverlay = nullptr;

std::int32_t AcquireFont(IResourceManager* fonts)
{
    return fonts ? fonts->Acquire(CDbgApp::kFontName) : -1;
}

void ReleaseFont(IResourceManager* fonts, std::int32_t& font)
{
    if (fonts && font != -1)
        fonts->Release(font);
    font = -1;
}
} // namespace

SDebugMenuNode::~SDebugMenuNode()
{
    for (SDebugMenuNode* child : children)
        delete child;
    for (SDebugMenuEntry* entry : entries)
        delete entry;
}

CDbgApp::CDbgApp(IInputReceiver* application, IResourceManager* fonts) : application(application), fonts(fonts)
{
}

CDbgApp::~CDbgApp()
{
    Shutdown();
}

bool CDbgApp::Init()
{
    font = AcquireFont(fonts);
    if (CInputManager* input = GetInputManager()) {
        input->AddReceiver(this);
        receivingInput = true;
    }
    BuildDebugMenu(*this);
    current = root;
    return true;
}

void CDbgApp::Shutdown()
{
    if (receivingInput) {
        if (CInputManager* input = GetInputManager())
            input->RemoveReceiver(this);
        receivingInput = false;
    }
    delete root;
    root = nullptr;
    current = nullptr;
    ReleaseFont(fonts, font);
}

void CDbgApp::BeginCategory(const char* label)
{
    SDebugMenuNode* node = new SDebugMenuNode(label ? label : "", current);
    if (current)
        current->children.push_back(node);
    else if (!root)
        root = node;
    else {
        // A second top-level category: keep the tree single-rooted.
        node->parent = root;
        root->children.push_back(node);
    }
    current = node;
}

void CDbgApp::EndCategory()
{
    if (current)
        current = current->parent;
}

SDebugMenuEntry* CDbgApp::NewEntry(const char* label, std::int32_t kind)
{
    if (!current)
        return nullptr;
    SDebugMenuEntry* entry = new SDebugMenuEntry();
    entry->name = label ? label : "";
    entry->kind = kind;
    current->entries.push_back(entry);
    return entry;
}

void CDbgApp::AddEntry(const char* label, std::function<void(bool)> action, std::function<bool()> stateGetter,
                       std::int32_t kind)
{
    if (SDebugMenuEntry* entry = NewEntry(label, kind)) {
        entry->action = std::move(action);
        entry->stateGetter = std::move(stateGetter);
    }
}

void CDbgApp::AddValueEntry(const char* label, std::int32_t value)
{
    if (SDebugMenuEntry* entry = NewEntry(label, SDebugMenuEntry::kValue))
        entry->valueArgument = value;
}

void CDbgApp::AddLevelEntry(const char* label, std::function<void(int)> setter, std::function<int()> getter)
{
    if (SDebugMenuEntry* entry = NewEntry(label, SDebugMenuEntry::kLevel)) {
        entry->levelSetter = std::move(setter);
        entry->levelGetter = std::move(getter);
    }
}

bool CDbgApp::OnInputEvent(const SInputEvent&)
{
    return false;
}

void BuildDebugMenu(CDbgApp& app)
{
    app.BeginCategory("[ Debug Console ]");
    app.BeginCategory("[ Logic ]");
    app.AddEntry(
        "Draw Dungeon Debug",
        [](bool on) {
            if (CClientWorld* world = GetClientWorldStandin())
                world->SetDrawDungeonDebug(on);
        },
        nullptr, SDebugMenuEntry::kSwitch);
    app.AddEntry(
        "Toggle Draw Room ID",
        [](bool) {
            if (CClientWorld* world = GetClientWorldStandin())
                world->ToggleDrawDungeonRoomIds();
        },
        nullptr, SDebugMenuEntry::kCommand);
    app.EndCategory();
    app.BeginCategory("[ Render ]");
    // The profiler's render passes on the overlay, each waited for and timed.
    app.AddEntry(
        "Show Frame Cost",
        [](bool on) {
            if (CProfiler* profiler = GetProfiler())
                profiler->SetShowRender(on);
        },
        [] { return GetProfiler() && GetProfiler()->IsShowingRender(); }, SDebugMenuEntry::kSwitch);
    app.EndCategory();
    app.EndCategory();
}

bool CreateDebugApp(IInputReceiver* application, IResourceManager* fonts)
{
    DestroyDbgApp();
    dbgApp = new CDbgApp(application, fonts);
    return dbgApp->Init();
}

void DestroyDbgApp()
{
    delete dbgApp;
    dbgApp = nullptr;
}

CDbgApp* GetDbgApp()
{
    return dbgApp;
}

bool CDebugOverlay::Init()
{
    ReleaseFont(fonts, font);
    font = AcquireFont(fonts);
    return true;
}

void CDebugOverlay::Shutdown()
{
    ReleaseFont(fonts, font);
    lines.clear();
}

bool CreateDebugOverlay(IInputReceiver* application, IResourceManager* fonts)
{
    DestroyDebugOverlay();
    debugOverlay = new CDebugOverlay(application, fonts);
    return debugOverlay->Init();
}

void DestroyDebugOverlay()
{
    delete debugOverlay;
    debugOverlay = nullptr;
}

CDebugOverlay* GetDebugOverlay()
{
    return debugOverlay;
}
