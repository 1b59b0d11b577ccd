/*
 * Runs a key-driven debug menu and owns the single instances of the menu and of a separate debug
 * overlay. The menu is a tree of categories and entries, and one pointer, current, serves two
 * phases: while the tree is built it marks the open category, and afterwards the page on show. Key
 * events move the selection or activate a line, and rendering draws the page after asking the
 * entries' getters for fresh values. A page numbers its subcategories first and its entries after
 * them, and input and drawing both rely on that.
 */
#include "app/DbgApp.h"

#include "app/DebugMenu.h"
#include "core/DbgDraw.h"
#include "core/input/InputManager.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "engine/resources/ResourceManager.h"

#include <algorithm>

namespace {
CDbgApp* dbgApp = nullptr;
CDebugOverlay* debugOverlay = nullptr;

std::int32_t AcquireFont(IResourceManager* fonts)
{
    return fonts ? fonts->Acquire(CDbgApp::kFontName) : -1;
}

// Setting the handle to -1 marks it as released, so a second call does nothing.
void ReleaseFont(IResourceManager* fonts, std::int32_t& font)
{
    if (fonts && font != -1)
        fonts->Release(font);
    font = -1;
}
} // namespace

// A node owns its children and entries, so deleting the root frees the whole tree. The parent
// pointer is not owned.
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
        // Remembered in receivingInput, so that Shutdown removes only a receiver that was really
        // added.
        input->AddReceiver(this);
        receivingInput = true;
    }
    BuildDebugMenu(*this);
    // Building leaves current wherever the last EndCategory put it, often at null; the menu has to
    // start on the root page.
    current = root;
    return true;
}

// Input is cut off before the tree is deleted, so no key event can meet freed nodes. Each member
// is reset as it is released, so the destructor can call this again after an explicit call.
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
    open = 0;
    selection = 0;
    ReleaseFont(fonts, font);
}

// Opens a category below the current one, and EndCategory must close it. The first becomes the
// root. After "A" is begun and ended, beginning "B" puts it under "A", and ending "B" then leaves
// "A" open, not null.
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

// Entries go into the open category. With none open the result is null, and the Add methods drop
// the entry silently.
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

// Returns false in every case, even for keys the menu has used. The toggle key is tested first
// because it must also work while the menu is closed.
bool CDbgApp::OnInputEvent(const SInputEvent& event)
{
    if (event.kind != EV_KEY_PRESSED)
        return false;
    if (event.data0 == kToggleKey) {
        SetOpen(!open);
        return false;
    }
    const std::int32_t count = static_cast<std::int32_t>(GetLineCount());
    // An empty page stops here too, as the steps below divide by the line count.
    if (!open || count == 0)
        return false;
    switch (event.data0) {
    case 0x26: // Up
        selection = (selection + count - 1) % count;
        break;
    case 0x28: // Down
        selection = (selection + 1) % count;
        break;
    case 0x27: // Right
        Activate(true);
        break;
    case 0x25: // Left
        Activate(false);
        break;
    default: break;
    }
    return false;
}

// Closing keeps the page and the selection, so the menu reopens where it was left.
void CDbgApp::SetOpen(bool on)
{
    open = on ? 1 : 0;
    if (!current)
        current = root;
    const std::int32_t count = static_cast<std::int32_t>(GetLineCount());
    if (selection >= count)
        selection = 0;
}

std::size_t CDbgApp::GetLineCount() const
{
    return current ? current->children.size() + current->entries.size() : 0;
}

// Copies the live values into the entries of the shown page only. An entry without a getter keeps
// the value it stored last.
void CDbgApp::Refresh()
{
    if (!current)
        return;
    for (SDebugMenuEntry* entry : current->entries) {
        if (entry->kind == SDebugMenuEntry::kSwitch && entry->stateGetter)
            entry->state = entry->stateGetter() ? 1 : 0;
        else if (entry->kind == SDebugMenuEntry::kLevel && entry->levelGetter)
            entry->value = entry->levelGetter();
    }
}

// Goes up one page and selects the category just left, so Right would enter it again. On the root
// page nothing happens.
void CDbgApp::Leave()
{
    if (!current || !current->parent)
        return;
    SDebugMenuNode* parent = current->parent;
    const auto at = std::find(parent->children.begin(), parent->children.end(), current);
    selection = static_cast<std::int32_t>(at - parent->children.begin());
    current = parent;
}

void CDbgApp::Activate(bool raise)
{
    if (!current || selection < 0)
        return;
    const std::size_t line = static_cast<std::size_t>(selection);
    if (line < current->children.size()) {
        if (raise) {
            current = current->children[line];
            selection = 0;
        } else {
            Leave();
        }
        return;
    }
    if (line - current->children.size() >= current->entries.size())
        return;
    SDebugMenuEntry& entry = *current->entries[line - current->children.size()];
    // Refreshed first, so that a step starts from the live value: if other code has moved a level
    // from 2 to 5, Right asks for 6 and not 3.
    Refresh();
    if (entry.kind == SDebugMenuEntry::kLevel) {
        // On a level entry Left lowers the value instead of leaving the page. At either end the
        // wanted value equals the present one and the setter is not called.
        const std::int32_t wanted = std::clamp(entry.value + (raise ? 1 : -1), 0, kMaxLevel);
        if (wanted != entry.value && entry.levelSetter)
            entry.levelSetter(wanted);
        // Read back through the getter, since the setter may not have taken the wanted level.
        entry.value = entry.levelGetter ? entry.levelGetter() : wanted;
        return;
    }
    if (!raise) {
        Leave();
        return;
    }
    if (entry.kind == SDebugMenuEntry::kCommand) {
        if (entry.action)
            entry.action(true);
    } else if (entry.kind == SDebugMenuEntry::kSwitch) {
        const bool on = entry.state == 0;
        if (entry.action)
            entry.action(on);
        // This stored state counts for switches without a getter; where there is one, the refresh
        // replaces it with what the action really achieved.
        entry.state = on ? 1 : 0;
        Refresh();
    }
}

void CDbgApp::Render(IDbgDraw& draw)
{
    if (!open || !current)
        return;
    Refresh();
    constexpr float kWidth = 420.0f;
    constexpr float kLineHeight = 18.0f;
    constexpr float kTop = 40.0f;
    // Keeps the panel at the right edge: a width of 1280 gives 1280 - 420 - 40 = 820. On a narrow
    // screen it stops at 20 and may run off the right side.
    const float left = std::max(20.0f, static_cast<float>(draw.GetWidth()) - kWidth - 40.0f);
    const std::size_t count = GetLineCount();
    // One line more than the count, for the title: 5 lines end at 40 + 18 * 6 + 8 = 156.
    draw.DrawRect2D(CVector2(left - 10.0f, kTop - 8.0f),
                    CVector2(left + kWidth, kTop + kLineHeight * static_cast<float>(count + 1) + 8.0f),
                    CColor(0.0f, 0.0f, 0.0f, 0.7f));
    const CColor title(0.6f, 0.8f, 1.0f, 1.0f);
    const CColor plain(1.0f, 1.0f, 1.0f, 1.0f);
    const CColor chosen(1.0f, 0.85f, 0.2f, 1.0f);
    // Labels are passed as arguments and not as the format, so a percent sign in a name is printed
    // as it is.
    draw.DrawText(CVector2(left, kTop), 1.0f, title, 1, "%s", current->name.c_str());
    for (std::size_t line = 0; line < count; ++line) {
        const CVector2 at(left + 12.0f, kTop + kLineHeight * static_cast<float>(line + 1));
        const bool selected = static_cast<std::int32_t>(line) == selection;
        const CColor& colour = selected ? chosen : plain;
        const char* mark = selected ? ">" : " ";
        if (line < current->children.size()) {
            draw.DrawText(at, 1.0f, selected ? chosen : title, 1, "%s %s", mark, current->children[line]->name.c_str());
            continue;
        }
        const SDebugMenuEntry& entry = *current->entries[line - current->children.size()];
        const char* name = entry.name.c_str();
        switch (entry.kind) {
        case SDebugMenuEntry::kSwitch:
            draw.DrawText(at, 1.0f, colour, 1, "%s %s: %s", mark, name, entry.state ? "ON" : "OFF");
            break;
        case SDebugMenuEntry::kLevel:
            draw.DrawText(at, 1.0f, colour, 1, "%s %s: %d", mark, name, entry.value);
            break;
        case SDebugMenuEntry::kValue:
            draw.DrawText(at, 1.0f, colour, 1, "%s %s: %d", mark, name, entry.valueArgument);
            break;
        default:
            draw.DrawText(at, 1.0f, colour, 1, "%s %s", mark, name);
            break;
        }
    }
}

// An earlier menu is destroyed first, so at most one is registered for input. The pointer is set
// before Init, so GetDbgApp already answers while the menu is being built.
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
    // Lets go of a font from an earlier Init, so that repeated calls hold only one.
    ReleaseFont(fonts, font);
    font = AcquireFont(fonts);
    return true;
}

void CDebugOverlay::Shutdown()
{
    ReleaseFont(fonts, font);
    lines.clear();
}

// Replaces an earlier overlay in the same way as CreateDebugApp does the menu; pointers from
// GetDebugOverlay end with the old one.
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
