/*
 * Runs a carousel that shows one child item at a time. InitFromDef builds the arrows and items and
 * registers the slider both for GUI events and for input. An arrow's activation does not step
 * directly: OnGUIEvent posts a logic event to the input manager, OnInputEvent changes the index
 * when that event arrives, and the next Update shows the new item. Items and arrows are held by
 * reference beside the child list, and both registrations are removed before those references go.
 */
#include "gui/controls/Slider.h"

#include "core/input/InputManager.h"
#include "gui/GUIManager.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/ControlParts.h"

namespace GUI {

namespace {

// Only on a change: showing plays the control's appearance sound, and the
// slider settles its items every update.
void SetShown(CControl* control, bool visible)
{
    if (control && ((control->GetFlags() & CONTROL_VISIBLE) != 0) != visible)
        control->SetVisible(visible);
}

} // namespace

CSliderDef::~CSliderDef() { ReleaseParts(); }

void CSliderDef::ReleaseParts()
{
    ReleasePart(arrowPrev);
    ReleasePart(arrowNext);
    // No null check is needed, since Read appends only definitions that were made.
    for (CControlDef* item : content)
        item->Release();
    content.clear();
}

void CSliderDef::Clear()
{
    CControlDef::Clear();
    ReleaseParts();
}

void CSliderDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    ReleaseParts();
    arrowPrev = ReadPartDef(GetManager(), block, "ARROW_PREV");
    arrowNext = ReadPartDef(GetManager(), block, "ARROW_NEXT");
    const DefinitionBlock::CDefNodeRef contentBlock = block.GetChild("CONTENT");
    const std::uint32_t count = contentBlock.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i)
        if (CControlDef* item = ReadControlDefTree(GetManager(), contentBlock.GetChildAt(i)))
            content.push_back(item);
}

CSliderBase::~CSliderBase()
{
    // Comes first so that neither manager still points at the slider while its parts go away.
    Unregister();
    ReleaseParts();
}

void CSliderBase::Unregister()
{
    // The two registrations have separate flags because one can exist without the other, as when
    // there was no input manager at InitFromDef.
    if (receiving) {
        if (CInputManager* input = GetInputManager())
            input->RemoveReceiver(this);
        receiving = false;
    }
    if (listening) {
        if (GetManager())
            GetManager()->RemoveEventListener(this);
        listening = false;
    }
}

void CSliderBase::ReleaseParts()
{
    ReleasePart(arrowPrev);
    ReleasePart(arrowNext);
    for (CControl* item : items)
        item->Release();
    items.clear();
    // The index belongs to the dropped items, so a rebuilt slider starts at its first one.
    currentItem = 0;
}

bool CSliderBase::AddItem(CControl* item)
{
    // A refused item returns before the AddRef, so the caller's reference is the only one to
    // settle.
    if (!item || !AddChild(item))
        return false;
    item->SetVisible(false);
    // The slider's own reference, given back in ReleaseParts.
    item->AddRef();
    items.push_back(item);
    return true;
}

void CSliderBase::InitFromDef(CControlDef* definition)
{
    ReleaseParts();
    CControl::InitFromDef(definition);
    auto* sliderDef = dynamic_cast<CSliderDef*>(definition);
    CGUIManager* gui = GetManager();
    if (!sliderDef || !gui)
        return;
    arrowPrev = BuildPart(*this, sliderDef->GetArrowPrevDef());
    arrowNext = BuildPart(*this, sliderDef->GetArrowNextDef());
    for (CControlDef* itemDef : sliderDef->GetContentDefs())
        if (CControl* item = gui->CreateControlTree(itemDef)) {
            AddItem(item);
            // Gives up the creation's reference: an accepted item lives on through the slider's
            // holds, and a refused one is let go here.
            item->Release();
        }
    // If there is no input manager yet the flag stays false, and a later InitFromDef tries again.
    if (!receiving)
        if (CInputManager* input = GetInputManager()) {
            input->AddReceiver(this);
            receiving = true;
        }
    if (!listening) {
        gui->AddEventListener(this);
        listening = true;
    }
}

void CSlider::ShowCurrent()
{
    if (items.empty()) {
        SetShown(arrowPrev, false);
        SetShown(arrowNext, false);
        return;
    }
    const std::uint32_t count = GetItemCount();
    for (std::uint32_t i = 0; i < count; ++i)
        SetShown(items[i], i == currentItem);
    SetShown(arrowPrev, currentItem != 0);
    // The early return for an empty list keeps count - 1 from wrapping to the largest unsigned
    // value.
    SetShown(arrowNext, currentItem < count - 1);
}

void CSlider::Reset()
{
    currentItem = 0;
    if (items.empty()) {
        ShowCurrent();
        return;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        SetShown(items[i], i == 0);
    SetShown(arrowPrev, false);
    SetShown(arrowNext, true);
}

void CSlider::Update(float dt)
{
    CControl::Update(dt);
    // Steps change only the index, so this call is what brings the new item on screen and settles
    // the arrows.
    ShowCurrent();
}

void CSlider::OnGUIEvent(const SGUIEvent& event)
{
    CControl* sender = event.GetSender();
    // A child must also carry the slider action, so a button with another action inside the
    // carousel does not turn it.
    if (event.GetType() != GUI_EVENT_ACTIVATE || !sender || sender->GetParent() != this ||
        sender->GetLogicButton() != GUI_ACTION_SLIDER)
        return;
    CInputManager* input = GetInputManager();
    if (!input)
        return;
    SInputEvent posted;
    posted.Set(EV_LOGIC_EVENT, kSliderLogicCode, 0);
    // The logic data tells previous from next when OnInputEvent reads it back.
    posted.payload[0] = sender->GetLogicData();
    posted.payload[1] = static_cast<std::int32_t>(sender->GetLogicParam1());
    input->PostEvent(posted);
}

bool CSlider::OnInputEvent(const SInputEvent& event)
{
    if (event.kind != EV_LOGIC_EVENT || event.data0 != kSliderLogicCode)
        return false;
    const std::uint32_t count = GetItemCount();
    // With three items 0 goes to 2 and 2 to 1; an index past the end goes to the last item.
    if (event.payload[0] == BUTTON_ACTION_SLIDER_PREV) {
        // An empty slider has no item to step to; it still takes the event.
        if (count != 0)
            currentItem = currentItem == 0 || currentItem >= count ? count - 1 : currentItem - 1;
        return true;
    }
    // With three items 1 goes to 2 and 2 back to 0.
    if (event.payload[0] == BUTTON_ACTION_SLIDER_NEXT) {
        if (count != 0)
            currentItem = currentItem + 1 >= count ? 0 : currentItem + 1;
        return true;
    }
    return false;
}

} // namespace GUI
