/*
 * Runs the shared GUI state: registered wrappers, message boxes, the help tooltip, the drag icon
 * and the root control. Layout files become control trees through InstantiateGUI and BuildTree,
 * and Wrap turns a tree into a registered wrapper. Input goes to the boxes and then to the
 * wrappers, in falling priority, until one consumes it. Boxes are opened and closed through queues
 * that Update empties at its start, so a box can be closed from its own callback. wrapperLock
 * guards the wrapper list and boxLock the box queues.
 */
#include "gui/GUIManager.h"

#include "core/Threads.h"
#include "core/input/InputManager.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/FontManager.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/ControlFactory.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/Label.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace GUI {

namespace {

// Set before Init runs and cleared after the delete, so GetGUIManager works for code called from
// either.
CGUIManager* instance = nullptr;

// Holds a section for a scope; a section not made yet guards nothing.
class CSectionGuard {
public:
    explicit CSectionGuard(CCriticalSection* section) : section(section)
    {
        if (section)
            section->Enter();
    }
    ~CSectionGuard()
    {
        if (section)
            section->Leave();
    }
    CSectionGuard(const CSectionGuard&) = delete;
    CSectionGuard& operator=(const CSectionGuard&) = delete;

private:
    CCriticalSection* section;
};

// Returns a tree the caller holds one reference to. The root is at depth 0, so at most
// kMaxControlTreeDepth levels are built; anything deeper, or a child that can't be created, is
// left out while its parent is kept.
CControl* BuildTree(CGUIManager* manager, CControlDef* def, std::uint32_t depth)
{
    if (!def || depth >= kMaxControlTreeDepth)
        return nullptr;
    CControl* control = CreateControl(manager, def->GetType());
    if (!control)
        return nullptr;
    control->InitFromDef(def);
    // Name order, from the definition's map.
    for (const auto& [childName, childDef] : def->GetChildDefs())
        if (CControl* child = BuildTree(manager, childDef, depth + 1)) {
            control->AddChild(child);
            child->Release();
        }
    return control;
}

Engine::CFontManager* FontManager()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetFontManager() : nullptr;
}

void ReleaseControl(CControl*& control)
{
    if (control) {
        control->Release();
        control = nullptr;
    }
}

CVector2 CursorPosition()
{
    const CInputManager* input = GetInputManager();
    return input ? input->GetCursorPosition() : CVector2();
}

} // namespace

CGUIManager::~CGUIManager() { CGUIManager::Shutdown(); }

// Replaces any existing manager. If Init fails, the new one is destroyed too and GetGUIManager
// gives null.
bool CGUIManager::Create()
{
    Destroy();
    instance = new (std::nothrow) CGUIManager();
    if (!instance)
        return false;
    if (!instance->Init()) {
        Destroy();
        return false;
    }
    return true;
}

void CGUIManager::Destroy()
{
    delete instance;
    instance = nullptr;
}

bool CGUIManager::Init()
{
    Shutdown();
    bool ok = CResourceManager::Init();
    if (ok) {
        wrapperLock = CCriticalSection::Create();
        boxLock = CCriticalSection::Create();
        ok = wrapperLock && boxLock;
    }
    if (ok) {
        Engine::CFontManager* fonts = FontManager();
        defaultFont = fonts ? fonts->Acquire(kDefaultFontPath) : -1;
        if (Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
            rasterizer && rasterizer->GetWidth() > 0 && rasterizer->GetHeight() > 0) {
            screenWidth = rasterizer->GetWidth();
            screenHeight = rasterizer->GetHeight();
        }
        ok = defaultFont != -1;
    }
    if (ok) {
        root = CreateControl(this, CONTROL_TYPE_NULL);
        ok = root != nullptr;
    }
    if (ok) {
        root->SetPivot(CENTER);
        LayOutRoot();
        // The drag icon and the tooltip are optional and checked for null where they are used;
        // without the root, the font or a box layout, Init fails.
        dragIcon = CreateControl(this, CONTROL_TYPE_BITMAP);
        if (dragIcon)
            dragIcon->SetVisible(false);
        for (int i = 0; i < kMsgBoxLayoutCount && ok; ++i) {
            layouts[i] = Acquire(kMsgBoxLayouts[i]);
            ok = layouts[i] != -1;
        }
    }
    if (ok) {
        if (CInputManager* input = GetInputManager())
            input->AddReceiver(this);
        registered = true;
        tooltip = InstantiateGUIFile(kHelpTooltipPath);
        if (tooltip)
            tooltip->SetVisible(false);
    }
    // A failed step leaves nothing loaded behind it.
    if (!ok)
        Shutdown();
    return ok;
}

// Each step checks what it releases, so this also works after a partial Init or a second time.
// Boxes go first, while the locks, controls and layouts still exist; CResourceManager comes last
// because the layout handles are released through it.
void CGUIManager::Shutdown()
{
    for (CMsgBox* box : finishedOwnBoxes)
        CloseMsgBox(box);
    for (CMsgBox* box : ownBoxes)
        CloseMsgBox(box);
    finishedOwnBoxes.clear();
    ownBoxes.clear();
    ProcessBoxQueues();
    // The manager owns its boxes: those never closed go with it.
    for (CMsgBox* box : openBoxes)
        delete box;
    openBoxes.clear();
    listeners.clear();
    wrappers.clear();
    if (registered) {
        if (CInputManager* input = GetInputManager())
            input->RemoveReceiver(this);
        registered = false;
    }
    tooltipOwner = nullptr;
    ReleaseControl(root);
    ReleaseControl(tooltip);
    ReleaseControl(dragIcon);
    if (defaultFont != -1) {
        if (Engine::CFontManager* fonts = FontManager())
            fonts->Release(defaultFont);
        defaultFont = -1;
    }
    for (std::int32_t& layout : layouts)
        if (layout != -1) {
            Release(layout);
            layout = -1;
        }
    CCriticalSection::Destroy(boxLock);
    boxLock = nullptr;
    CCriticalSection::Destroy(wrapperLock);
    wrapperLock = nullptr;
    CResourceManager::Shutdown();
}

CGUIDef* CGUIManager::CreateResource(int param) { return new (std::nothrow) CGUIDef(param, this); }

CControl* CGUIManager::CreateControlTree(CControlDef* definition) { return BuildTree(this, definition, 0); }

CControl* CGUIManager::InstantiateGUI(std::int32_t handle)
{
    if (handle == -1)
        return nullptr;
    CGUIDef* layout = GetResource(handle);
    if (!layout || !layout->IsReady())
        return nullptr;
    CControl* control = CreateControlTree(layout->GetRootDef());
    if (control)
        control->SetGUIResource(handle);
    return control;
}

CControl* CGUIManager::InstantiateGUIFile(const char* path)
{
    const std::int32_t handle = Acquire(path);
    if (handle == -1)
        return nullptr;
    CControl* control = InstantiateGUI(handle);
    Release(handle);
    return control;
}

// Takes over the caller's reference to the tree. The wrapper's constructor adds its own, so the
// release leaves the wrapper as holder; if the wrapper could not be allocated, the same release
// lets the tree go.
CGUIControlWrapper* CGUIManager::Wrap(CControl* tree)
{
    if (!tree)
        return nullptr;
    auto* wrapper = new (std::nothrow) CGUIControlWrapper(tree, nullptr);
    // The wrapper's reference is the tree's only one.
    tree->Release();
    if (wrapper)
        AddWrapper(wrapper);
    return wrapper;
}

CGUIControlWrapper* CGUIManager::LoadGUI(const char* path) { return Wrap(InstantiateGUIFile(path)); }

CGUIControlWrapper* CGUIManager::LoadGUIResource(std::int32_t handle) { return Wrap(InstantiateGUI(handle)); }

CGUIControlWrapper* CGUIManager::CreateWrappedControl(std::int32_t type) { return Wrap(CreateControl(this, type)); }

CGUIControlWrapper* CGUIManager::CreateFromDef(CControlDef* definition) { return Wrap(CreateControlTree(definition)); }

void CGUIManager::AddWrapper(CGUIControlWrapper* wrapper)
{
    CSectionGuard guard(wrapperLock);
    wrappers.push_back(wrapper);
    wrappersSorted = false;
}

// False if the wrapper isn't registered, for instance after AddChild moved it into another
// wrapper.
bool CGUIManager::RemoveWrapper(CGUIControlWrapper* wrapper)
{
    CSectionGuard guard(wrapperLock);
    const auto found = std::find(wrappers.begin(), wrappers.end(), wrapper);
    if (found == wrappers.end())
        return false;
    wrappers.erase(found);
    wrappersSorted = false;
    return true;
}

// With controlCounter at 7 this gives DEFAULT_CONTROL_7 and leaves 8 for the next call.
std::string CGUIManager::GenerateDefaultName()
{
    std::snprintf(nameBuffer, sizeof(nameBuffer), "DEFAULT_CONTROL_%u", controlCounter++);
    return std::string(nameBuffer);
}

void CGUIManager::ProcessFinishedOwnBoxes()
{
    for (CMsgBox* box : finishedOwnBoxes)
        CloseMsgBox(box);
    finishedOwnBoxes.clear();
}

// The deletes run with boxLock held, and CloseMsgBox enters it again if a deletion queues a close,
// so the section must allow re-entry by its own thread.
void CGUIManager::ProcessBoxQueues()
{
    ProcessFinishedOwnBoxes();
    if (!boxLock)
        return;
    CSectionGuard guard(boxLock);
    // Opens come before closes: a box queued for both since the last call is then found in
    // openBoxes and erased before its delete, leaving no dangling pointer.
    if (!boxesToOpen.empty()) {
        openBoxes.insert(openBoxes.end(), boxesToOpen.begin(), boxesToOpen.end());
        boxesToOpen.clear();
        boxesSorted = false;
    }
    if (!boxesToClose.empty()) {
        // A box's deletion may queue more closes: take the queue first.
        std::vector<CMsgBox*> closing;
        closing.swap(boxesToClose);
        for (CMsgBox* box : closing) {
            const auto found = std::find(openBoxes.begin(), openBoxes.end(), box);
            if (found != openBoxes.end())
                openBoxes.erase(found);
            delete box;
        }
        boxesSorted = false;
    }
}

// Highest priority first. The sort is stable, so wrappers of equal priority stay in the order they
// were registered.
void CGUIManager::SortWrappers()
{
    if (wrappersSorted)
        return;
    CSectionGuard guard(wrapperLock);
    std::stable_sort(wrappers.begin(), wrappers.end(), [](CGUIControlWrapper* a, CGUIControlWrapper* b) {
        return a->GetControl()->GetPriority() > b->GetControl()->GetPriority();
    });
    wrappersSorted = true;
}

void CGUIManager::SortBoxes()
{
    if (boxesSorted)
        return;
    std::stable_sort(openBoxes.begin(), openBoxes.end(),
                     [](CMsgBox* a, CMsgBox* b) { return a->GetPriority() > b->GetPriority(); });
    boxesSorted = true;
}

void CGUIManager::Update(float dt)
{
    // Runs before anything walks openBoxes this frame, so boxes queued earlier take part and
    // closed ones are gone.
    ProcessBoxQueues();

    // Sends a cursor move every frame, whether or not the mouse moved, so controls that move or
    // appear under a still cursor get an event too.
    SInputEvent move;
    move.Set(EV_CURSOR_MOVE, 0, activePadSeen);
    HandleInput(move);

    SortWrappers();
    const CInputManager* input = GetInputManager();
    const std::int32_t activePad = input ? input->GetActivePad() : 0;
    // When another pad becomes active, input state left from the old one is dropped. The move
    // above still carried the old pad's number.
    if (activePad != activePadSeen) {
        CSectionGuard guard(wrapperLock);
        if (root)
            root->ResetInputState();
        for (CGUIControlWrapper* wrapper : wrappers)
            wrapper->GetControl()->ResetInputState();
        activePadSeen = activePad;
    }

    SortBoxes();
    for (CMsgBox* box : openBoxes)
        box->Update(dt);

    {
        CSectionGuard guard(wrapperLock);
        cursorOverGUI = std::any_of(wrappers.begin(), wrappers.end(),
                                    [](CGUIControlWrapper* wrapper) { return wrapper->GetControl()->IsUnderCursor(); });
    }

    if (tooltip) {
        tooltip->Update(dt);
        // A hidden tooltip is updated but not moved; ShowHelpTooltip places it when it appears.
        if (tooltip->IsVisible())
            tooltip->SetPositionImmediate(CursorPosition() + CVector2(0.0f, -30.0f));
    }
    if (dragIcon)
        dragIcon->Update(dt);
}

void CGUIManager::Render()
{
    // openBoxes runs from highest priority to lowest, so drawing it backwards puts the highest on
    // top: with priorities 5 and 2, box 2 is drawn first and box 5 over it, while HandleInput asks
    // box 5 first. The drag icon and then the tooltip go over the boxes.
    SortBoxes();
    for (auto box = openBoxes.rbegin(); box != openBoxes.rend(); ++box)
        (*box)->Render();
    if (dragIcon)
        dragIcon->Render();
    if (tooltip)
        tooltip->Render();
}

void CGUIManager::SnapInterpolation()
{
    CSectionGuard guard(wrapperLock);
    if (root)
        root->SnapInterpolation();
    for (CGUIControlWrapper* wrapper : wrappers)
        wrapper->SnapInterpolation();
}

// Once a box or wrapper consumes the event, those after it are not just skipped but reset, so
// input state from earlier events doesn't linger in controls that missed this one.
bool CGUIManager::HandleInput(const SInputEvent& event)
{
    bool consumed = false;
    SortBoxes();
    for (CMsgBox* box : openBoxes) {
        if (consumed)
            box->ResetInputState();
        else
            consumed = box->HandleInput(event, false);
    }
    // Results given during the loop may have put boxes in finishedOwnBoxes; their close is queued
    // now that the loop is over.
    ProcessFinishedOwnBoxes();
    SortWrappers();
    CSectionGuard guard(wrapperLock);
    for (CGUIControlWrapper* wrapper : wrappers) {
        if (consumed)
            wrapper->ResetInputState();
        else
            consumed = wrapper->HandleInputEvent(event, false);
    }
    return consumed;
}

bool CGUIManager::SetResolution(std::uint32_t width, std::uint32_t height)
{
    if (width == screenWidth && height == screenHeight)
        return true;
    screenWidth = width;
    screenHeight = height;
    LayOutRoot();
    for (CMsgBox* box : openBoxes)
        box->OnResolutionChanged();
    CSectionGuard guard(wrapperLock);
    for (CGUIControlWrapper* wrapper : wrappers)
        wrapper->GetControl()->OnResolutionChanged();
    return true;
}

void CGUIManager::LayOutRoot()
{
    if (!root)
        return;
    const float width = static_cast<float>(screenWidth);
    const float height = static_cast<float>(screenHeight);
    // The root's pivot is CENTER, so placing it at half the size makes it cover the screen: at
    // 1920x1080 it sits at (960, 540) with size (1920, 1080).
    root->SetPositionImmediate(CVector2(width * 0.5f, height * 0.5f));
    root->SetSizeImmediate(CVector2(width, height));
    root->SetScaleImmediate(CVector2(1.0f, 1.0f));
}

void CGUIManager::AddEventListener(IGUIEventListener* listener)
{
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void CGUIManager::RemoveEventListener(IGUIEventListener* listener)
{
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

void CGUIManager::SendGUIEvent(const SGUIEvent& event)
{
    // By index, the count read again after every call: listeners may register
    // or leave from inside OnGUIEvent.
    for (std::size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->OnGUIEvent(event);
}

void CGUIManager::QueueMsgBoxOpen(CMsgBox* box)
{
    if (!box)
        return;
    CSectionGuard guard(boxLock);
    boxesToOpen.push_back(box);
}

CMsgBox* CGUIManager::OpenMsgBox(std::int32_t layout, IMsgBoxOpener* opener, const std::string& text, bool localise,
                                  std::uint32_t flags, std::int32_t priority, float time)
{
    auto* box = new (std::nothrow) CMsgBox(this, opener, priority);
    if (!box)
        return nullptr;
    if (!box->Init(GetMsgBoxLayout(layout), text, localise, flags, time)) {
        delete box;
        return nullptr;
    }
    QueueMsgBoxOpen(box);
    return box;
}

CMsgBox* CGUIManager::OpenDefaultMsgBox(IMsgBoxOpener* opener, const std::string& text, bool localise,
                                         std::uint32_t flags, std::int32_t priority, float time)
{
    return OpenMsgBox(0, opener, text, localise, flags, priority, time);
}

bool CGUIManager::ShowMsgBox(const std::string& text, bool localise, std::uint32_t flags, std::int32_t priority,
                             float time)
{
    // Passing this as the opener brings the result to OnMsgBoxResult. The caller gets no pointer
    // to the box, so the manager has to close it itself.
    CMsgBox* box = OpenDefaultMsgBox(this, text, localise, flags, priority, time);
    if (!box)
        return false;
    box->Show();
    CSectionGuard guard(boxLock);
    ownBoxes.push_back(box);
    return true;
}

// Only queues the box; ProcessBoxQueues deletes it later. A box queued twice would be deleted
// twice.
void CGUIManager::CloseMsgBox(CMsgBox* box)
{
    if (!box)
        return;
    CSectionGuard guard(boxLock);
    // Its opener and its owner may both close it, or one twice in a frame.
    if (std::find(boxesToClose.begin(), boxesToClose.end(), box) != boxesToClose.end())
        return;
    boxesToClose.push_back(box);
}

// Ignores boxes that ShowMsgBox didn't open. Its own are only moved to finishedOwnBoxes;
// HandleInput or the next ProcessBoxQueues queues their close, so a box is not deleted while it is
// still reporting its result.
void CGUIManager::OnMsgBoxResult(CMsgBox* box, std::int32_t)
{
    CSectionGuard guard(boxLock);
    const auto found = std::find(ownBoxes.begin(), ownBoxes.end(), box);
    if (found == ownBoxes.end())
        return;
    ownBoxes.erase(found);
    finishedOwnBoxes.push_back(box);
}

void CGUIManager::ShowHelpTooltip(const std::string& textKey, CControl* owner)
{
    if (!tooltip)
        return;
    tooltipOwner = owner;
    CControl* text = tooltip->FindChild("TooltipText");
    CVector2 backSize;
    // The text is set before its size is read, and the back is made larger than it: a text of 100
    // by 16 gives a back of 120 by 24.
    if (text) {
        if (text->GetControlType() == CONTROL_TYPE_LABEL)
            static_cast<CLabel*>(text)->SetText(textKey, true);
        backSize = text->GetSize() + CVector2(20.0f, 8.0f);
    }
    if (CControl* back = tooltip->FindChild("TooltipBack"))
        back->SetSizeImmediate(backSize);
    tooltip->SetVisible(true);
    tooltip->SetPositionImmediate(CursorPosition() + CVector2(0.0f, -30.0f));
}

// If the cursor goes from control A to B and B's show arrives before A's hide, the owner is
// already B, so A's request leaves B's text up.
void CGUIManager::HideHelpTooltip(CControl* control)
{
    if (tooltip && control && control == tooltipOwner)
        tooltip->SetVisible(false);
}

// With a start control, only its tree is searched. Otherwise the wrappers are asked in priority
// order, with the same best and bestDistance passed along, so each can compare with what was found
// before.
void CGUIManager::FindDropTarget(CControl* dragged, CControl* start, float value, CControl** best,
                                 float* bestDistance)
{
    SortWrappers();
    CSectionGuard guard(wrapperLock);
    if (start) {
        start->FindDropTarget(dragged, value, best, bestDistance);
        return;
    }
    for (CGUIControlWrapper* wrapper : wrappers)
        wrapper->GetControl()->FindDropTarget(dragged, value, best, bestDistance);
}

// Pads are numbered 0 to 3; any other number is ignored.
void CGUIManager::SetPadFlag(std::int32_t pad, std::int32_t value)
{
    if (pad >= 0 && pad < 4)
        padFlags[pad] = value;
}

} // namespace GUI

bool CreateGUIManager() { return GUI::CGUIManager::Create(); }

void DestroyGUIManager() { GUI::CGUIManager::Destroy(); }

// Null before CreateGUIManager has run, after it failed and after DestroyGUIManager.
GUI::CGUIManager* GetGUIManager() { return GUI::instance; }
