#pragma once
// A vertical list of row controls with a scrolling window: at most
// MAX_VISIBLE_ROWS rows are laid out, updated, drawn and offered input at a
// time, stacked downwards from the table's corner. The rows are not
// children: the table holds them in its own list and passes itself as their
// parent when their placement and colour are computed. Two optional arrow
// children scroll the window; with a pad the table keeps a selected row.

#include "core/defs/DefNode.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/GUIEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GUI {

class CTableDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CTableDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_TABLE; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    std::uint32_t GetMaxVisibleRows() const { return maxVisibleRows; }
    bool IsScrollable() const { return scrollable; }
    bool ScrollsFullPage() const { return scrollFullPage; }
    float GetExtraSpace() const { return extraSpace; }
    CControlDef* GetArrowUp() const { return arrowUp; }
    CControlDef* GetArrowDown() const { return arrowDown; }
    const std::vector<CControlDef*>& GetDefaultEntries() const { return defaultEntries; }
    // The layout file the definition came from, for reports.
    const std::string& GetLayoutPath() const { return layoutPath; }

private:
    void ReleaseParts();

    std::uint32_t maxVisibleRows = 20;
    bool scrollable = false;
    bool scrollFullPage = false;
    float extraSpace = 0.0f;
    CControlDef* arrowUp = nullptr;
    CControlDef* arrowDown = nullptr;
    std::vector<CControlDef*> defaultEntries;
    std::string layoutPath;
};

class CTable : public CControl, public IGUIEventListener {
public:
    using CControl::CControl;
    ~CTable() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_TABLE; }
    void InitFromDef(CControlDef* definition) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void ResetInputState() override;
    void Update(float dt) override;
    // The rows are not children: the table blends and snaps them itself.
    void Interpolate(float dt, float alpha) override;
    void SnapInterpolation() override;
    void Render() override;
    bool InterceptInput(const SInputEvent& event, bool handled) override;
    // Activations of the arrows scroll the window.
    void OnGUIEvent(const SGUIEvent& event) override;

    // Takes a reference; null is ignored. Every row held is then in use.
    void AddItem(CControl* row);
    void ClearItems();
    // Shows only the first n rows held (a pool kept by game code).
    void SetUsedRowCount(std::uint32_t n);
    std::uint32_t GetRowCount() const { return static_cast<std::uint32_t>(rows.size()); }
    std::uint32_t GetUsedRowCount() const { return usedRowCount; }
    // Null for an index past the rows held.
    CControl* GetSelector(std::uint32_t index) const { return index < rows.size() ? rows[index] : nullptr; }
    // With selectFirst (the arrows) the first row of the window becomes the selected one.
    void ScrollUp(bool selectFirst);
    void ScrollDown(bool selectFirst);

    std::uint32_t GetFirstRow() const { return firstRow; }
    std::uint32_t GetSelectedRow() const { return selectedRow; }
    // One past the window's last row.
    std::uint32_t GetWindowEnd() const;
    CControl* GetArrowUp() const { return arrowUp; }
    CControl* GetArrowDown() const { return arrowDown; }

private:
    void ReleaseArrows();
    // A row's own changes (a label sizing itself) drop its placement; it is
    // placed against the table again rather than against the screen.
    void KeepPlaced(CControl* row);
    void MoveSelection(std::uint32_t from, std::uint32_t to);
    std::uint32_t VisibleRows() const;
    bool FullPage() const;
    float ExtraSpace() const;

    std::vector<CControl*> rows;
    std::uint32_t usedRowCount = 0;
    CControl* arrowUp = nullptr;
    CControl* arrowDown = nullptr;
    bool listening = false;
    std::uint32_t firstRow = 0;
    std::uint32_t selectedRow = 0;
    bool padLastUpdate = false;
};

} // namespace GUI
