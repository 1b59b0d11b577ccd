/*
 * Builds a grid of cells from a definition and shows the highest-ranked rows of text in it.
 * CExtendedTableDef reads the title and, per column, a header and a data template; InitFromDef
 * builds them as children, the header once and the data kDataCells times, and Layout shares out
 * the width. AddRow stores texts with parsed sort keys and clears cellsValid; the next Render
 * sorts the rows and copies the leading ones into the cells. Rows beyond the data cells are kept
 * but not shown.
 */
#include "gui/controls/ExtendedTable.h"

#include "gui/ControlFactory.h"
#include "gui/GUIManager.h"
#include "gui/controls/Label.h"

#include <algorithm>
#include <limits>

namespace GUI {

namespace {

void ReleaseDef(CControlDef*& def)
{
    if (def) {
        def->Release();
        def = nullptr;
    }
}

// The block's definition tree; without the block an empty one of the null kind.
CControlDef* ReadPartOrEmpty(CGUIManager* manager, const DefinitionBlock::CDefNodeRef& block)
{
    if (CControlDef* def = ReadControlDefTree(manager, block))
        return def;
    return CreateControlDef(manager, CONTROL_TYPE_NULL);
}

CLabel* LabelChild(const CControl* control, const char* childName)
{
    CControl* child = control ? control->FindChild(childName) : nullptr;
    return child && child->GetControlType() == CONTROL_TYPE_LABEL ? dynamic_cast<CLabel*>(child) : nullptr;
}

void SizeBackground(const CControl* control, const CVector2& extent)
{
    if (CControl* background = control->FindChild("BACKGROUND"))
        background->SetSize(extent);
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

} // namespace

// Larger key0 and key1 come first, but smaller key2; full ties go to the row with the higher
// sequence. Of two rows with keys 10, 2, 5 and 10, 2, 3 the one ending in 3 therefore leads. The
// sequence separates rows with equal keys, so their order does not depend on std::sort, which is
// not stable.
bool ExtendedTableRowComesBefore(const SExtendedTableRow& a, const SExtendedTableRow& b)
{
    if (a.key0 != b.key0)
        return a.key0 > b.key0;
    if (a.key1 != b.key1)
        return a.key1 > b.key1;
    if (a.key2 != b.key2)
        return a.key2 < b.key2;
    return a.sequence > b.sequence;
}

// Reads a leading integer and ignores what follows: " 12abc" gives 12, and text without digits
// gives 0. The result is the signed value's bit pattern, so "-5" returns 4294967291.
std::uint32_t ParseCellKey(const std::u16string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    std::int64_t value = 0;
    // One above the largest int32, so that -2147483648 can be reached. Capping after every digit
    // keeps the 64-bit product from overflowing on long input; "99999999999" ends as 2147483647.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(kLimit, value * 10 + (text[i] - u'0'));
    value = negative ? -value : std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max());
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

CExtendedTableDef::~CExtendedTableDef() { ReleaseParts(); }

void CExtendedTableDef::ReleaseParts()
{
    ReleaseDef(title);
    for (SExtendedTableColumnDef& column : columns) {
        ReleaseDef(column.header);
        ReleaseDef(column.data);
    }
    columns.clear();
}

void CExtendedTableDef::Clear()
{
    ReleaseParts();
    CControlDef::Clear();
}

void CExtendedTableDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    title = ReadPartOrEmpty(GetManager(), block.GetChild("TITLE"));
    sortColumn = block.GetUInt("SORT_COLUMN", 0);
    sortSubColumn = block.GetUInt("SORT_SUBCOLUMN", 0);
    sortSubSubColumn = block.GetUInt("SORT_SUBSUBCOLUMN", 0);
    const DefinitionBlock::CDefNodeRef columnBlocks = block.GetChild("COLUMNS");
    const std::uint32_t count = columnBlocks.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef column = columnBlocks.GetChildAt(i);
        SExtendedTableColumnDef entry;
        entry.relativeWidth = column.GetFloat("RELATIVE_WIDTH", 0.1f);
        entry.header = ReadPartOrEmpty(GetManager(), column.GetChild("HEADER"));
        entry.data = ReadPartOrEmpty(GetManager(), column.GetChild("DATA"));
        columns.push_back(entry);
    }
}

CExtendedTable::~CExtendedTable() { ReleaseParts(); }

void CExtendedTable::ReleaseParts()
{
    if (title) {
        title->Release();
        title = nullptr;
    }
    for (SExtendedTableColumn& column : columns)
        for (CControl* cell : column.cells)
            cell->Release();
    columns.clear();
}

void CExtendedTable::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    ReleaseParts();
    const auto* tableDef = dynamic_cast<const CExtendedTableDef*>(definition);
    if (tableDef && manager) {
        sortColumn = tableDef->GetSortColumn();
        sortSubColumn = tableDef->GetSortSubColumn();
        sortSubSubColumn = tableDef->GetSortSubSubColumn();
        // The table keeps the creation reference beside the child's.
        if ((title = manager->CreateControlTree(tableDef->GetTitle())))
            AddChild(title);
        for (const SExtendedTableColumnDef& columnDef : tableDef->GetColumns()) {
            SExtendedTableColumn column;
            column.relativeWidth = columnDef.relativeWidth;
            // Cell 0 comes from the header and the others from the data definition, built anew for
            // each cell.
            for (std::uint32_t i = 0; i <= kDataCells; ++i) {
                CControl* cell = manager->CreateControlTree(i == 0 ? columnDef.header : columnDef.data);
                // A cell that could not be built leaves its column short; the
                // column then takes no part.
                if (!cell)
                    break;
                AddChild(cell);
                column.cells.push_back(cell);
            }
            // Columns are kept whole or not at all, so Layout can read cells[0] without a check
            // and every kept column has the same number of data cells.
            if (column.cells.size() == kDataCells + 1) {
                columns.push_back(std::move(column));
            } else {
                for (CControl* cell : column.cells) {
                    RemoveChild(cell);
                    cell->Release();
                }
            }
        }
    }
    Layout();
    SetAcceptsInput(false);
}

void CExtendedTable::Layout()
{
    const float width = GetSize().x;
    const bool titleShown = title && title->IsVisible();
    float total = 0.0f;
    // The header's visibility stands for its whole column. Hidden columns add nothing to total, so
    // the others widen: at width 300, shares of 0.1 and 0.2 give 100 and 200, and hiding the
    // second leaves the first with 300.
    for (const SExtendedTableColumn& column : columns)
        if (column.cells[0]->IsVisible())
            total += column.relativeWidth;
    if (titleShown) {
        title->SetSize(CVector2(width, kCellHeight));
        title->SetPosition(CVector2(0.0f, 0.0f));
        SizeBackground(title, CVector2(width, kCellHeight));
    }
    float x = 0.0f;
    for (const SExtendedTableColumn& column : columns) {
        if (!column.cells[0]->IsVisible())
            continue;
        // A total of zero must not be divided by; the columns then get no width.
        const float w = total != 0.0f ? width * column.relativeWidth / total : 0.0f;
        float y = titleShown ? kCellHeight : 0.0f;
        for (CControl* cell : column.cells) {
            cell->SetSize(CVector2(w, kCellHeight));
            cell->SetPosition(CVector2(x, y));
            SizeBackground(cell, CVector2(w, kCellHeight));
            y += kCellHeight;
        }
        x += w;
    }
    // The width is written back unchanged and the height follows from the number of cell rows,
    // with one more while the title is visible.
    SetSizeImmediate(CVector2(width, kCellHeight * static_cast<float>(titleShown ? kDataCells + 2 : kDataCells + 1)));
}

void CExtendedTable::AddRow(std::uint32_t count, const std::u16string* texts)
{
    SExtendedTableRow row;
    if (texts)
        row.texts.assign(texts, texts + count);
    // A key column past the end of the texts counts as 0, which also covers a null texts pointer.
    const auto keyAt = [&row](std::uint32_t index) {
        return index < row.texts.size() ? ParseCellKey(row.texts[index]) : 0u;
    };
    // Keys are taken when the row is added, so they follow the sort columns in force at that
    // moment; InitFromDef has to come first for the definition's columns to count.
    row.key0 = keyAt(sortColumn);
    row.key1 = keyAt(sortSubColumn);
    row.key2 = keyAt(sortSubSubColumn);
    row.sequence = nextSequence++;
    rows.push_back(std::move(row));
    cellsValid = false;
}

void CExtendedTable::RefreshCells()
{
    if (cellsValid)
        return;
    std::sort(rows.begin(), rows.end(), ExtendedTableRowComesBefore);
    const std::size_t lines = columns.empty() ? 0 : columns[0].cells.size() - 1;
    for (std::size_t i = 0; i < lines; ++i)
        for (std::size_t j = 0; j < columns.size(); ++j) {
            if (i + 1 >= columns[j].cells.size())
                continue;
            CLabel* data = LabelChild(columns[j].cells[i + 1], "DATA");
            if (!data)
                continue;
            // Cells without a row are blanked, so nothing set in them earlier stays visible.
            if (i >= rows.size())
                data->SetText("", false);
            else if (j < rows[i].texts.size())
                data->SetTextW(rows[i].texts[j]);
            else
                data->SetTextW(std::u16string());
        }
    cellsValid = true;
}

void CExtendedTable::Render()
{
    RefreshCells();
    CControl::Render();
}

void CExtendedTable::SetTitleText(const std::u16string& text)
{
    if (CLabel* label = LabelChild(title, "LABEL"))
        label->SetTextW(text);
}

void CExtendedTable::HideColumn(const std::u16string& headerText)
{
    bool hidden = false;
    // The search goes on after a match, so all columns with this header text are hidden; one
    // Layout afterwards shares their width among the rest.
    for (SExtendedTableColumn& column : columns) {
        const CLabel* label = LabelChild(column.cells[0], "LABEL");
        if (!label || label->GetText() != headerText)
            continue;
        for (CControl* cell : column.cells)
            cell->SetVisible(false);
        hidden = true;
    }
    if (hidden)
        Layout();
}

void CExtendedTable::HideTitle()
{
    if (!title)
        return;
    title->SetVisible(false);
    // The columns move up by one cell height and the table becomes shorter by as much.
    Layout();
}

} // namespace GUI
