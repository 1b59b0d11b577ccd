#pragma once
// A multi-column table of text with a fixed geometry: an optional title
// strip, then per column a header cell and five data cells, all 30 units
// high, the columns sharing the width by relative weights. Rows are lists of
// wide strings; the table keeps them all, sorts them lazily by up to three
// numeric columns and shows the first five. It takes no input.

#include "core/defs/DefNode.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GUI {

struct SExtendedTableColumnDef {
    CControlDef* header = nullptr;
    CControlDef* data = nullptr;
    float relativeWidth = 0.1f;
};

class CExtendedTableDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CExtendedTableDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_EXTENDED_TABLE; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    // A missing block reads as an empty definition: a control of the null kind.
    CControlDef* GetTitle() const { return title; }
    const std::vector<SExtendedTableColumnDef>& GetColumns() const { return columns; }
    std::uint32_t GetSortColumn() const { return sortColumn; }
    std::uint32_t GetSortSubColumn() const { return sortSubColumn; }
    std::uint32_t GetSortSubSubColumn() const { return sortSubSubColumn; }

private:
    void ReleaseParts();

    CControlDef* title = nullptr;
    std::uint32_t sortColumn = 0;
    std::uint32_t sortSubColumn = 0;
    std::uint32_t sortSubSubColumn = 0;
    std::vector<SExtendedTableColumnDef> columns;
};

struct SExtendedTableColumn {
    float relativeWidth = 0.1f;
    // The header cell, then the data cells; one reference each.
    std::vector<CControl*> cells;
};

struct SExtendedTableRow {
    std::uint32_t key0 = 0;
    std::uint32_t key1 = 0;
    std::uint32_t key2 = 0;
    // Rows equal in all keys show the later one first.
    std::uint64_t sequence = 0;
    std::vector<std::u16string> texts;
};

// The shown order: key 0 and key 1 descending, key 2 ascending, then the
// later row first. A strict order, as sorting requires: no row comes before
// itself.
bool ExtendedTableRowComesBefore(const SExtendedTableRow& a, const SExtendedTableRow& b);

// Leading white space, an optional sign, the digits up to the first other
// character (0 without any), saturated to 32 bits and kept as unsigned.
std::uint32_t ParseCellKey(const std::u16string& text);

class CExtendedTable : public CControl {
public:
    static constexpr float kCellHeight = 30.0f;
    static constexpr std::uint32_t kDataCells = 5;

    using CControl::CControl;
    ~CExtendedTable() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_EXTENDED_TABLE; }
    void InitFromDef(CControlDef* definition) override;
    void Render() override;

    // The keys come from the texts at the three sort indices; a text the row
    // lacks counts as empty, so as 0.
    void AddRow(std::uint32_t count, const std::u16string* texts);
    void AddRow(const std::vector<std::u16string>& texts)
    {
        AddRow(static_cast<std::uint32_t>(texts.size()), texts.data());
    }
    // The cells keep their texts until a row is added again.
    void ClearRows() { rows.clear(); }
    void SetTitleText(const std::u16string& text);
    void HideColumn(const std::u16string& headerText);
    void HideTitle();
    void Layout();
    // Sorts and fills the cells when rows were added since the last refresh.
    void RefreshCells();

    CControl* GetTitle() const { return title; }
    const std::vector<SExtendedTableColumn>& GetColumns() const { return columns; }
    const std::vector<SExtendedTableRow>& GetRows() const { return rows; }

private:
    void ReleaseParts();

    CControl* title = nullptr;
    std::vector<SExtendedTableColumn> columns;
    std::vector<SExtendedTableRow> rows;
    bool cellsValid = true;
    std::uint32_t sortColumn = 0;
    std::uint32_t sortSubColumn = 0;
    std::uint32_t sortSubSubColumn = 0;
    std::uint64_t nextSequence = 0;
};

} // namespace GUI
