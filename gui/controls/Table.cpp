/*
 * Lists rows in a scrolling window with a selected row for the pad and optional scroll arrows. The
 * arrows are children, but the rows live in the table's own list, so visibility, enabling,
 * updating, drawing and input are passed on to them here. Three numbers steer it: usedRowCount
 * says how many rows count, firstRow where the window starts, and selectedRow which row the pad
 * acts on. Update stacks the window's rows from the top and keeps the highlight in step with pad
 * use; InterceptInput moves the selection and scrolls when it leaves the window.
 */
#include "gui/controls/Table.h"

#include "core/input/InputManager.h"
#include "gui/ControlFactory.h"
#include "gui/GUIManager.h"

#include <algorithm>
#include <cstdio>

namespace GUI {

namespace {

// Without an input manager the pad counts as not in use.
bool PadInUse()
{
    const CInputManager* input = GetInputManager();
    return input && input->IsUsingGamepad();
}

// An empty string stands in for a missing path, because the result is assigned to a std::string,
// which must not be given null.
const char* PathOf(const DefinitionBlock::CDefNodeRef& block)
{
    const char* path = block.GetBuffer() ? block.GetBuffer()->GetPath() : nullptr;
    return path ? path : "";
}

// The layout's file is named when the block still knows it (partial
// parses keep their text); the table's name always.
void ReportMissingPart(const std::string& layout, const std::string& table, const char* part)
{
    std::fprintf(stderr, "GUI layout%s%s, table \"%s\": block %s gives no control, left out\n",
                 layout.empty() ? "" : " ", layout.c_str(), table.c_str(), part);
}

// The failure is reported here but null is still returned, so callers must leave the part out
// themselves.
CControlDef* ReadPart(CGUIManager* manager, const DefinitionBlock::CDefNodeRef& block, const std::string& layout,
                      const std::string& table, const char* part)
{
    CControlDef* def = ReadControlDefTree(manager, block);
    if (!def)
        ReportMissingPart(layout, table, part);
    return def;
}

void ReleaseDef(CControlDef*& def)
{
    if (def) {
        def->Release();
        def = nullptr;
    }
}

} // namespace

CTableDef::~CTableDef() { ReleaseParts(); }

void CTableDef::ReleaseParts()
{
    ReleaseDef(arrowUp);
    ReleaseDef(arrowDown);
    // Entries are never null, since Read appends only those that were made.
    for (CControlDef* entry : defaultEntries)
        entry->Release();
    defaultEntries.clear();
}

void CTableDef::Clear()
{
    ReleaseParts();
    CControlDef::Clear();
}

void CTableDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    layoutPath = PathOf(block);
    maxVisibleRows = block.GetUInt("MAX_VISIBLE_ROWS", 20);
    scrollable = block.GetBool("SCROLLABLE", false);
    scrollFullPage = block.GetBool("SCROLL_FULL_PAGE", false);
    extraSpace = block.GetFloat("EXTRA_SPACE", 0.0f);
    // An absent arrow block is allowed and passes silently; only a block that is there and gives
    // no control is reported.
    if (const DefinitionBlock::CDefNodeRef up = block.GetChild("ARROW_UP"); !up.IsEmpty())
        arrowUp = ReadPart(GetManager(), up, layoutPath, GetName(), "ARROW_UP");
    if (const DefinitionBlock::CDefNodeRef down = block.GetChild("ARROW_DOWN"); !down.IsEmpty())
        arrowDown = ReadPart(GetManager(), down, layoutPath, GetName(), "ARROW_DOWN");
    const DefinitionBlock::CDefNodeRef entries = block.GetChild("DEFAULT_ENTRIES");
    const std::uint32_t count = entries.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Names the entry by its place in the layout, such as "DEFAULT_ENTRIES 2" for the third
        // one.
        const std::string part = "DEFAULT_ENTRIES " + std::to_string(i);
        if (CControlDef* entry = ReadPart(GetManager(), entries.GetChildAt(i), layoutPath, GetName(), part.c_str()))
            defaultEntries.push_back(entry);
    }
}

CTable::~CTable()
{
    ClearItems();
    // The manager must not keep a pointer to a table that is going away.
    if (listening && manager)
        manager->RemoveEventListener(this);
    ReleaseArrows();
}

void CTable::ReleaseArrows()
{
    if (arrowUp) {
        arrowUp->Release();
        arrowUp = nullptr;
    }
    if (arrowDown) {
        arrowDown->Release();
        arrowDown = nullptr;
    }
}

std::uint32_t CTable::VisibleRows() const
{
    const auto* tableDef = dynamic_cast<const CTableDef*>(def);
    // A table without a table definition falls back to the same 20 rows that Read uses by default.
    return tableDef ? tableDef->GetMaxVisibleRows() : 20;
}

bool CTable::FullPage() const
{
    const auto* tableDef = dynamic_cast<const CTableDef*>(def);
    return tableDef && tableDef->ScrollsFullPage();
}

float CTable::ExtraSpace() const
{
    const auto* tableDef = dynamic_cast<const CTableDef*>(def);
    return tableDef ? tableDef->GetExtraSpace() : 0.0f;
}

// The index after the last row in the window. With 12 used rows, firstRow 10 and 5 visible rows
// the sum is 15, and the result is 12. The sum is made in 64 bits so that a huge MAX_VISIBLE_ROWS
// cannot wrap it to a small number.
std::uint32_t CTable::GetWindowEnd() const
{
    const std::uint64_t end = static_cast<std::uint64_t>(firstRow) + VisibleRows();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(usedRowCount, end));
}

void CTable::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    // The base let go of the children, the arrows among them.
    ReleaseArrows();
    ClearItems();
    const auto* tableDef = dynamic_cast<const CTableDef*>(definition);
    if (tableDef && manager) {
        const std::string& layout = tableDef->GetLayoutPath();
        const auto makeArrow = [&](CControlDef* arrowDef, const char* part) -> CControl* {
            if (!arrowDef)
                return nullptr;
            CControl* arrow = manager->CreateControlTree(arrowDef);
            if (!arrow) {
                ReportMissingPart(layout, GetName(), part);
                return nullptr;
            }
            // The arrows of a table that does not scroll are built all the same, but disabled.
            arrow->SetEnabled(tableDef->IsScrollable());
            if (!AddChild(arrow)) {
                // The child list did not take the arrow, so the creation's reference is given back
                // and the table goes without it.
                arrow->Release();
                return nullptr;
            }
            // The table's own hold, beside the child's.
            return arrow;
        };
        arrowUp = makeArrow(tableDef->GetArrowUp(), "ARROW_UP");
        arrowDown = makeArrow(tableDef->GetArrowDown(), "ARROW_DOWN");
        const std::vector<CControlDef*>& entries = tableDef->GetDefaultEntries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            CControl* row = manager->CreateControlTree(entries[i]);
            if (!row) {
                ReportMissingPart(layout, GetName(), ("DEFAULT_ENTRIES " + std::to_string(i)).c_str());
                continue;
            }
            AddItem(row);
            // AddItem took the table's own reference, so the creation's is no longer needed.
            row->Release();
        }
    }
    if (!listening && manager) {
        manager->AddEventListener(this);
        listening = true;
    }
}

void CTable::SetVisible(bool visible)
{
    // Read before the base changes it, so that only a real change from hidden to visible resets
    // the scroll position and selection.
    const bool wasVisible = IsVisible();
    CControl::SetVisible(visible);
    const bool shown = !wasVisible && IsVisible();
    if (shown) {
        firstRow = 0;
        selectedRow = 0;
    }
    // Covers rows outside the window too, so they have the right state once they are scrolled in.
    for (CControl* row : rows)
        if (!row->IgnoresParentVisibility())
            row->SetVisible(visible);
    // The selection has just gone back to row 0, so the other rows must lose a highlight left from
    // before the table was hidden.
    if (shown && PadInUse())
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i == selectedRow)
                rows[i]->OnHoverBegin(true);
            else
                rows[i]->OnHoverEnd(true);
        }
}

void CTable::SetEnabled(bool enabled)
{
    // The base does not know the rows, so they are told separately, including those outside the
    // window.
    CControl::SetEnabled(enabled);
    for (CControl* row : rows)
        row->SetEnabled(enabled);
}

void CTable::ResetInputState()
{
    CControl::ResetInputState();
    for (CControl* row : rows)
        row->ResetInputState();
}

void CTable::Update(float dt)
{
    if (IsEnabled()) {
        const bool pad = PadInUse();
        // Checked on every enabled update, so the highlight comes back after the pad is taken up
        // again or the rows are replaced.
        if (pad && selectedRow < usedRowCount && !rows[selectedRow]->IsSelected())
            rows[selectedRow]->OnHoverBegin(true);
        // True only on the update where pad use ends. The highlight goes from the whole list,
        // since the selected row may be outside the window.
        if (pad != padLastUpdate && !pad)
            for (CControl* row : rows)
                row->OnHoverEnd(true);
        // Offset of the next row from the table's top: rows 30 high with an extra space of 4 land
        // at 0, 34 and 68.
        float y = 0.0f;
        const float extra = ExtraSpace();
        // By index against the live bounds: a row's update may change the list.
        for (std::uint32_t i = firstRow; i < GetWindowEnd(); ++i) {
            CControl* row = rows[i];
            row->SetPositionImmediate(CVector2(0.0f, y));
            // The position must be set first, as the transform is worked out from it, and the
            // row's own update then sees both up to date.
            row->ComputeAbsoluteTransform(this);
            // Rows never blend their colour.
            row->SetColorImmediate(row->GetColor());
            row->UpdateAbsoluteColor(this);
            row->Update(dt);
            y += extra + row->GetSize().y;
        }
        // Left alone while the table is disabled, so an end of pad use in that time is noticed on
        // the first enabled update.
        padLastUpdate = pad;
    }
    CControl::Update(dt);
}

void CTable::Interpolate(float dt, float alpha)
{
    CControl::Interpolate(dt, alpha);
    if (!IsEnabled())
        return;
    // Only the window's rows are placed in Update and drawn, so only they are blended.
    for (std::uint32_t i = firstRow; i < GetWindowEnd(); ++i)
        rows[i]->Interpolate(dt, alpha);
}

void CTable::SnapInterpolation()
{
    CControl::SnapInterpolation();
    // Goes through the whole list, so a row scrolled in later does not start from an old state.
    for (CControl* row : rows)
        row->SnapInterpolation();
}

// Brings a row's transform and colour up to date when its flags say they are not valid. Render and
// input can reach a row that scrolled into the window after the last Update, before that row was
// placed again.
void CTable::KeepPlaced(CControl* row)
{
    if (!(row->GetFlags() & CONTROL_TRANSFORM_VALID))
        row->ComputeAbsoluteTransform(this);
    if (!(row->GetFlags() & CONTROL_COLOR_VALID))
        row->UpdateAbsoluteColor(this);
}

void CTable::Render()
{
    CControl::Render();
    if (!IsDrawn())
        return;
    for (std::uint32_t i = firstRow; i < GetWindowEnd(); ++i) {
        // Must come before Render, which relies on the row's absolute transform and colour.
        KeepPlaced(rows[i]);
        rows[i]->Render();
    }
}

void CTable::MoveSelection(std::uint32_t from, std::uint32_t to)
{
    if (from == to)
        return;
    // Both ends are checked against the used rows, because the selection may point past them, as
    // it does at 0 in an empty table.
    if (from < usedRowCount)
        rows[from]->OnHoverEnd(true);
    if (to < usedRowCount)
        rows[to]->OnHoverBegin(true);
}

bool CTable::InterceptInput(const SInputEvent& event, bool handled)
{
    if (!IsEnabled() || !IsVisible() || handled)
        return false;
    bool taken = false;
    if (AcceptsPad(event)) {
        const std::uint32_t old = selectedRow;
        switch (event.kind) {
        case EV_GAMEPAD_BUTTON_PRESSED:
            // Only a button row reacts to the A button here; with another kind of row the event
            // goes on to the rows' own input below.
            if (event.data0 == BUTTON_A && selectedRow < usedRowCount &&
                rows[selectedRow]->GetControlType() == CONTROL_TYPE_BUTTON) {
                // The press comes before the activation, the order a button sees in a full click.
                rows[selectedRow]->OnPress();
                rows[selectedRow]->OnActivate(event.data1);
                taken = true;
            }
            break;
        case EV_GAMEPAD_GUI_UP:
            if (selectedRow > 0) {
                --selectedRow;
                // Entered only when the selection left the window at the top. With full pages of
                // 5, going up from row 5 moves firstRow from 5 to 0 and selects row 4, the last of
                // that page.
                if (selectedRow < firstRow)
                    ScrollUp(false);
            }
            // Taken even at the first row, so the event does not leak to the rows; down does the
            // same at the last one.
            taken = true;
            break;
        case EV_GAMEPAD_GUI_DOWN:
            if (static_cast<std::uint64_t>(selectedRow) + 1 < usedRowCount) {
                ++selectedRow;
                // One past the window's end: with firstRow 0 and 5 visible rows, stepping from row
                // 4 to 5 scrolls to firstRow 1, or to 5 with full pages.
                if (static_cast<std::uint64_t>(selectedRow) == static_cast<std::uint64_t>(firstRow) + VisibleRows())
                    ScrollDown(false);
            }
            taken = true;
            break;
        default:
            break;
        }
        MoveSelection(old, selectedRow);
    }
    if (taken)
        return true;
    const std::uint32_t end = GetWindowEnd();
    // The window's end stands for no row having taken the event.
    std::uint32_t taker = end;
    for (std::uint32_t i = firstRow; i < end; ++i) {
        KeepPlaced(rows[i]);
        // Passing false is right because a handled event has already returned at the top.
        if (rows[i]->DispatchInput(event, false)) {
            taker = i;
            break;
        }
    }
    // Rows after the taker did not see the event, so their input state is cleared. The end is
    // worked out again because the taker's reaction may have shortened the list.
    for (std::uint32_t i = taker + 1; i < std::min(end, GetWindowEnd()); ++i)
        rows[i]->ResetInputState();
    return taker != end;
}

void CTable::OnGUIEvent(const SGUIEvent& event)
{
    // Filters out activations from elsewhere in the GUI; among the table's direct children only
    // the two arrows scroll.
    if (event.GetType() != GUI_EVENT_ACTIVATE || !event.GetSender() || event.GetSender()->GetParent() != this)
        return;
    if (event.GetSender() == arrowUp)
        ScrollUp(true);
    else if (event.GetSender() == arrowDown)
        ScrollDown(true);
}

// Takes the table's own reference and leaves the caller's alone. Rows are not added as children,
// and each addition sets the used count back to the full list, undoing an earlier SetUsedRowCount.
void CTable::AddItem(CControl* row)
{
    if (!row)
        return;
    row->AddRef();
    rows.push_back(row);
    usedRowCount = static_cast<std::uint32_t>(rows.size());
}

void CTable::ClearItems()
{
    // The list is emptied before the first Release, so code run by a row's destruction does not
    // find half-released rows in it.
    std::vector<CControl*> held;
    held.swap(rows);
    for (CControl* row : held)
        row->Release();
    usedRowCount = 0;
    firstRow = 0;
    selectedRow = 0;
}

// Limits the table to its first n rows while keeping the others for reuse. With 10 rows and row 7
// selected, n = 4 moves the selection to 3; n = 0 moves it to 0. A larger n is cut to the number
// of rows.
void CTable::SetUsedRowCount(std::uint32_t n)
{
    usedRowCount = std::min(n, GetRowCount());
    if (selectedRow >= usedRowCount)
        selectedRow = usedRowCount == 0 ? 0 : usedRowCount - 1;
}

// The arrows pass true, so the selection jumps to the window's new first row; pad navigation
// passes false because it has already moved the selection.
void CTable::ScrollUp(bool selectFirst)
{
    const std::uint32_t step = FullPage() ? VisibleRows() : 1;
    // Taking the smaller number keeps the unsigned index from wrapping: a full page of 5 from row
    // 3 lands on row 0.
    firstRow -= std::min(firstRow, step);
    if (selectFirst) {
        const std::uint32_t old = selectedRow;
        selectedRow = firstRow;
        MoveSelection(old, selectedRow);
    }
}

void CTable::ScrollDown(bool selectFirst)
{
    const std::uint64_t page = VisibleRows();
    if (FullPage()) {
        // With 12 rows and pages of 5 the window starts at 0, 5 and 10; from 10 the sum is 15, so
        // it stays and the last page shows two rows.
        if (firstRow + page < usedRowCount)
            firstRow += static_cast<std::uint32_t>(page);
    } else if (usedRowCount > page) {
        // Single steps stop when the last row reaches the window's bottom: 12 rows with 5 visible
        // never go past firstRow 7. The branch is entered only with more rows than the window
        // holds, so the subtraction cannot wrap.
        firstRow = static_cast<std::uint32_t>(std::min<std::uint64_t>(firstRow + 1ull, usedRowCount - page));
    }
    if (selectFirst) {
        const std::uint32_t old = selectedRow;
        selectedRow = firstRow;
        MoveSelection(old, selectedRow);
    }
}

} // namespace GUI
