#pragma once
// A list of text entries shown through a fixed set of label controls, one
// entry each, with a pad cursor and a marker that follows it; when the list
// is longer than the labels the window scrolls one entry at a time. The
// pad's accept button sends a GUI event.

#include "core/defs/DefNode.h"
#include "core/math/Vector2.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GUI {

struct SListViewValueDef {
    std::string key;
    std::string data;
};

// "key|data|...": the text before the first '|' and the one up to the second.
SListViewValueDef SplitListViewValue(const std::string& value);

class CListViewDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CListViewDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_LIST_VIEW; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    CControlDef* GetToPrev() const { return toPrev; }
    CControlDef* GetToNext() const { return toNext; }
    CControlDef* GetSelected() const { return selected; }
    const CVector2& GetSelectedOffset() const { return selectedOffset; }
    const std::vector<SListViewValueDef>& GetValues() const { return values; }
    const std::vector<CControlDef*>& GetVisibleControls() const { return visibleControls; }

private:
    void ReleaseParts();

    CControlDef* toPrev = nullptr;
    CControlDef* toNext = nullptr;
    CControlDef* selected = nullptr;
    CVector2 selectedOffset;
    std::vector<SListViewValueDef> values;
    std::vector<CControlDef*> visibleControls;
};

struct SListViewEntry {
    std::string key;
    std::u16string text;
    std::string data;
    bool highlighted = false;
    // Shows text instead of key.
    bool wide = false;
};

class CListView : public CControl {
public:
    using CControl::CControl;
    ~CListView() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_LIST_VIEW; }
    bool IsNavigable() override { return true; }
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;
    void Render() override;
    bool HandleInput(const SInputEvent& event, bool handled) override;

    void AddEntry(const std::string& key, const std::string& data, bool highlighted);
    void AddEntryW(const std::u16string& text, const std::string& data, bool highlighted);
    // Empty for an empty list.
    std::u16string GetSelectedText() const;
    std::string GetSelectedKey() const;

    const std::vector<SListViewEntry>& GetEntries() const { return entries; }
    const std::vector<CControl*>& GetVisibleControls() const { return visibleControls; }
    std::uint32_t GetCursor() const { return cursor; }
    std::uint32_t GetFirstEntry() const { return firstEntry; }
    CControl* GetToPrev() const { return toPrev; }
    CControl* GetToNext() const { return toNext; }
    CControl* GetMarker() const { return marker; }

private:
    void ReleaseParts();
    const SListViewEntry* Selected() const;

    std::vector<SListViewEntry> entries;
    std::vector<CControl*> visibleControls;
    CVector2 selectedOffset;
    float markerAlpha = 1.0f;
    std::uint32_t cursor = 0;
    std::uint32_t firstEntry = 0;
    CControl* toPrev = nullptr;
    CControl* toNext = nullptr;
    CControl* marker = nullptr;
    bool anyHighlighted = false;
};

} // namespace GUI
