/*
 * Shows a window onto a list of entries through a fixed set of child controls and moves a
 * selection through it with the pad. The definition reads values and part definitions, from which
 * the control builds its entries and children. Moving the selection changes just two numbers, the
 * first entry in the window and the cursor within it; their sum is the selected entry. Update
 * copies the window's entries into the labels and places the marker, and Render shows or hides the
 * previous and next parts to match the selection.
 */
#include "gui/controls/ListView.h"

#include "core/input/InputManager.h"
#include "gui/ControlFactory.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/Label.h"

namespace GUI {

namespace {

// Nulls the caller's pointer too, so a second release does nothing.
void ReleaseDef(CControlDef*& def)
{
    if (def) {
        def->Release();
        def = nullptr;
    }
}

void ReleaseControl(CControl*& control)
{
    if (control) {
        control->Release();
        control = nullptr;
    }
}

// Null for a null control or one of another type; Update passes over those.
CLabel* AsLabel(CControl* control)
{
    return control && control->GetControlType() == CONTROL_TYPE_LABEL ? dynamic_cast<CLabel*>(control) : nullptr;
}

} // namespace

// "a|b|c" gives key "a" and data "b", and the rest is dropped. Without any '|' the whole value is
// the key and data stays empty.
SListViewValueDef SplitListViewValue(const std::string& value)
{
    SListViewValueDef split;
    const std::size_t first = value.find('|');
    split.key = value.substr(0, first);
    if (first != std::string::npos) {
        const std::size_t second = value.find('|', first + 1);
        split.data = value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
    return split;
}

CListViewDef::~CListViewDef() { ReleaseParts(); }

// Read appends to values and visibleControls, so they are emptied here; a read after Clear would
// otherwise add to the old ones.
void CListViewDef::ReleaseParts()
{
    ReleaseDef(toPrev);
    ReleaseDef(toNext);
    ReleaseDef(selected);
    for (CControlDef* control : visibleControls)
        control->Release();
    visibleControls.clear();
    values.clear();
}

void CListViewDef::Clear()
{
    ReleaseParts();
    CControlDef::Clear();
}

void CListViewDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    toPrev = ReadControlDefTree(GetManager(), block.GetChild("TO_PREV"));
    toNext = ReadControlDefTree(GetManager(), block.GetChild("TO_NEXT"));
    selected = ReadControlDefTree(GetManager(), block.GetChild("SELECTED"));
    selectedOffset = CVector2(block.GetFloat("SELECTED_OFFSET_X", 0.0f), block.GetFloat("SELECTED_OFFSET_Y", 0.0f));
    const DefinitionBlock::CDefNodeRef valueBlocks = block.GetChild("VALUES");
    // A block without VALUE still makes an entry, with the key UNNAMED and no data.
    for (std::uint32_t i = 0; i < valueBlocks.GetChildCount(); ++i)
        values.push_back(SplitListViewValue(valueBlocks.GetChildAt(i).GetString("VALUE", "UNNAMED")));
    const DefinitionBlock::CDefNodeRef controlBlocks = block.GetChild("VISIBLE_CONTROLS");
    // Null results are left out, so ReleaseParts can call through the stored pointers without a
    // test.
    for (std::uint32_t i = 0; i < controlBlocks.GetChildCount(); ++i)
        if (CControlDef* control = ReadControlDefTree(GetManager(), controlBlocks.GetChildAt(i)))
            visibleControls.push_back(control);
}

CListView::~CListView() { ReleaseParts(); }

// Gives back the references the list view holds itself; the entries stay.
void CListView::ReleaseParts()
{
    for (CControl* control : visibleControls)
        control->Release();
    visibleControls.clear();
    ReleaseControl(toPrev);
    ReleaseControl(toNext);
    ReleaseControl(marker);
}

void CListView::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    ReleaseParts();
    const auto* listDef = dynamic_cast<const CListViewDef*>(definition);
    // Without a manager no part can be built, and the definition's values are not added either.
    if (!listDef || !manager)
        return;
    // Each part is a child and also held by the list view.
    const auto makePart = [this](CControlDef* partDef) -> CControl* {
        CControl* part = partDef ? manager->CreateControlTree(partDef) : nullptr;
        if (part)
            AddChild(part);
        return part;
    };
    toPrev = makePart(listDef->GetToPrev());
    toNext = makePart(listDef->GetToNext());
    marker = makePart(listDef->GetSelected());
    selectedOffset = listDef->GetSelectedOffset();
    for (const SListViewValueDef& value : listDef->GetValues())
        AddEntry(value.key, value.data, false);
    for (CControlDef* controlDef : listDef->GetVisibleControls())
        if (CControl* control = makePart(controlDef))
            visibleControls.push_back(control);
    // The alpha must be read before it is set to 0, since Update restores it from markerAlpha.
    if (marker) {
        markerAlpha = marker->GetAlpha();
        // Hidden until the first update places it.
        marker->SetAlphaImmediate(0.0f);
    }
}

void CListView::Update(float dt)
{
    for (std::size_t i = 0; i < visibleControls.size(); ++i) {
        CLabel* label = AsLabel(visibleControls[i]);
        if (!label)
            continue;
        // i also counts controls that are not labels, so the others keep their place in the
        // window. The sum is taken in 64 bits so that it cannot overflow.
        const std::uint64_t index = static_cast<std::uint64_t>(firstEntry) + i;
        if (index < entries.size()) {
            const SListViewEntry& entry = entries[index];
            if (entry.wide)
                label->SetTextW(entry.text);
            else
                label->SetText(entry.key, false);
            // While no highlighted entry has been added, the labels keep their own colour. After
            // that each filled label is set to red or black, as a label that showed a highlighted
            // entry would otherwise stay red when the window scrolls.
            if (anyHighlighted)
                label->SetColorAndRefresh(entry.highlighted ? CColor(1.0f, 0.0f, 0.0f, 1.0f)
                                                            : CColor(0.0f, 0.0f, 0.0f, 1.0f));
        } else {
            // Labels past the last entry are blanked, or they would go on showing an earlier text.
            label->SetText("", false);
        }
    }
    // The test guards the index below; with no visible controls the marker stays hidden.
    if (marker && cursor < visibleControls.size()) {
        marker->SetAlpha(markerAlpha);
        marker->SetPosition(visibleControls[cursor]->GetPosition() + selectedOffset);
    }
    CControl::Update(dt);
}

void CListView::Render()
{
    // With 5 entries, firstEntry 2 and cursor 2, the selection is entry 4, the last one, so toNext
    // is hidden and toPrev is shown.
    const std::uint64_t selected = static_cast<std::uint64_t>(firstEntry) + cursor;
    if (toPrev)
        toPrev->SetVisible(selected != 0);
    if (toNext)
        toNext->SetVisible(entries.size() != selected + 1);
    CControl::Render();
}

// An event already handled elsewhere skips the list's own reactions but still reaches the base
// class. One that AcceptsPad refuses stops here.
bool CListView::HandleInput(const SInputEvent& event, bool handled)
{
    if (!AcceptsPad(event))
        return false;
    if (!handled) {
        const std::uint64_t count = entries.size();
        const CInputManager* input = GetInputManager();
        const std::int32_t accept = input ? input->GetAcceptButton() : BUTTON_A;
        switch (event.kind) {
        case EV_GAMEPAD_BUTTON_PRESSED:
            // The event passes on data1 but not the entry; a receiver can get that from
            // GetSelectedKey or GetSelectedText.
            if (event.data0 == accept && manager)
                manager->SendGUIEvent(SGUIEvent(this, GUI_EVENT_LIST_ACCEPT, event.data1));
            break;
        case EV_GAMEPAD_GUI_UP:
            // The cursor climbs to the top label first; only then does the window scroll back.
            if (cursor > 0)
                --cursor;
            else if (firstEntry > 0)
                --firstEntry;
            break;
        case EV_GAMEPAD_GUI_DOWN:
            // With 5 entries and 3 labels the cursor goes from 0 to 2, then firstEntry from 0 to
            // 2, and the next press does nothing. With 2 entries the cursor stops at 1, before the
            // empty label. This test also fails for an empty list, so count - 1 below cannot wrap
            // around.
            if (static_cast<std::uint64_t>(cursor) + 1 < count) {
                if (cursor + 1 < visibleControls.size())
                    ++cursor;
                else if (static_cast<std::uint64_t>(firstEntry) + cursor < count - 1)
                    ++firstEntry;
            }
            break;
        default:
            break;
        }
    }
    return CControl::HandleInput(event, handled);
}

// Entries go to the end and neither cursor nor firstEntry changes, so the selection stays where it
// was.
void CListView::AddEntry(const std::string& key, const std::string& data, bool highlighted)
{
    SListViewEntry entry;
    entry.key = key;
    entry.data = data;
    entry.highlighted = highlighted;
    entries.push_back(std::move(entry));
    anyHighlighted = anyHighlighted || highlighted;
}

// The string goes into text and key stays empty, so GetSelectedKey gives an empty string for such
// an entry.
void CListView::AddEntryW(const std::u16string& text, const std::string& data, bool highlighted)
{
    SListViewEntry entry;
    entry.text = text;
    entry.data = data;
    entry.highlighted = highlighted;
    entry.wide = true;
    entries.push_back(std::move(entry));
    anyHighlighted = anyHighlighted || highlighted;
}

// The pointer leads into entries, so adding an entry can invalidate it; use it at once and do not
// keep it.
const SListViewEntry* CListView::Selected() const
{
    const std::uint64_t index = static_cast<std::uint64_t>(firstEntry) + cursor;
    return index < entries.size() ? &entries[index] : nullptr;
}

// Also empty for an entry made by AddEntry, which holds its string in key.
std::u16string CListView::GetSelectedText() const
{
    const SListViewEntry* entry = Selected();
    return entry ? entry->text : std::u16string();
}

std::string CListView::GetSelectedKey() const
{
    const SListViewEntry* entry = Selected();
    return entry ? entry->key : std::string();
}

} // namespace GUI
