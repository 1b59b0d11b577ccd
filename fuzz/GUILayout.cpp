// Layout text of any shape: the definition parser, the definition-tree
// reader and the control-tree factory with the kinds there are, then the
// tree is stepped, laid out again, given its own text as properties and
// asked for every absolute value. Bad blocks are left out; nothing crashes,
// recurses without end or leaks, and every tree keeps its links.

#include "core/defs/DefNode.h"
#include "core/math/Vector2.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/ControlFactory.h"
#include "gui/GUIDef.h"
#include "gui/GUIManager.h"
#include "gui/controls/Announcer.h"
#include "gui/controls/Button.h"
#include "gui/controls/ExtendedTable.h"
#include "gui/controls/ListView.h"
#include "gui/controls/ProgressBar.h"
#include "gui/controls/Selector.h"
#include "gui/controls/Slider.h"
#include "gui/controls/Tab.h"
#include "gui/controls/Table.h"
#include "gui/controls/VolumeSelector.h"
#include "gui/controls/Window.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Walks the tree checking its links, and reads every absolute value.
std::uint32_t Check(GUI::CControl* control, GUI::CControl* parent, std::uint32_t depth)
{
    if (depth > GUI::kMaxControlTreeDepth || control->GetParent() != parent)
        std::abort();
    control->GetAbsolutePosition();
    control->GetAbsoluteSize();
    control->GetAbsoluteColor();
    control->IsDrawn();
    std::uint32_t count = 1;
    const auto& sorted = control->GetSortedChildren();
    if (sorted.size() != control->GetChildren().size())
        std::abort();
    for (const auto& [name, child] : control->GetChildren()) {
        if (child->GetName() != name)
            std::abort();
        count += Check(child, control, depth + 1);
    }
    return count;
}

std::uint32_t CountDefs(const GUI::CControlDef* def, std::uint32_t depth);

// The children some kinds build from definitions of their own beside
// CHILDREN. A kind that reads parts must be listed here, or its parts count
// as controls no definition made.
std::uint32_t CountPartDefs(const GUI::CControlDef* def, std::uint32_t depth)
{
    std::uint32_t count = 0;
    const auto add = [&](const GUI::CControlDef* part, std::uint32_t times = 1) {
        if (part)
            count += times * CountDefs(part, depth + 1);
    };
    const auto addAll = [&](const std::vector<GUI::CControlDef*>& parts) {
        for (const GUI::CControlDef* part : parts)
            add(part);
    };
    if (const auto* button = dynamic_cast<const GUI::CButtonDef*>(def)) {
        for (std::int32_t state = 0; state < GUI::kButtonStateCount; ++state) {
            add(button->GetStateDef(state));
            add(button->GetBackgroundDef(state));
        }
    } else if (const auto* table = dynamic_cast<const GUI::CTableDef*>(def)) {
        add(table->GetArrowUp());
        add(table->GetArrowDown());
        addAll(table->GetDefaultEntries());
    } else if (const auto* scores = dynamic_cast<const GUI::CExtendedTableDef*>(def)) {
        add(scores->GetTitle());
        for (const GUI::SExtendedTableColumnDef& column : scores->GetColumns()) {
            add(column.header);
            add(column.data, GUI::CExtendedTable::kDataCells);
        }
    } else if (const auto* list = dynamic_cast<const GUI::CListViewDef*>(def)) {
        add(list->GetToPrev());
        add(list->GetToNext());
        add(list->GetSelected());
        addAll(list->GetVisibleControls());
    } else if (const auto* tab = dynamic_cast<const GUI::CTabDef*>(def)) {
        add(tab->GetToPrevDef());
        add(tab->GetTitleDef());
        add(tab->GetToNextDef());
        for (const GUI::STabPageDef& page : tab->GetPageDefs())
            add(page.page);
    } else if (const auto* bar = dynamic_cast<const GUI::CProgressBarDef*>(def)) {
        add(bar->GetBackgroundDef());
        add(bar->GetBarDef());
    } else if (const auto* selector = dynamic_cast<const GUI::CSelectorDef*>(def)) {
        add(selector->GetArrowLeftDef());
        add(selector->GetArrowRightDef());
    } else if (const auto* volume = dynamic_cast<const GUI::CVolumeSelectorDef*>(def)) {
        add(volume->GetProgressBarDef());
        add(volume->GetArrowLeftDef());
        add(volume->GetArrowRightDef());
    } else if (const auto* slider = dynamic_cast<const GUI::CSliderDef*>(def)) {
        add(slider->GetArrowPrevDef());
        add(slider->GetArrowNextDef());
        addAll(slider->GetContentDefs());
    } else if (const auto* window = dynamic_cast<const GUI::CWindowDef*>(def)) {
        add(window->GetBackgroundDef());
    } else if (const auto* announcer = dynamic_cast<const GUI::CAnnouncerDef*>(def)) {
        add(announcer->GetLabelDef());
    }
    // The HUD kinds' templates are built only when the game fills them.
    return count;
}

std::uint32_t CountDefs(const GUI::CControlDef* def, std::uint32_t depth)
{
    if (depth > GUI::kMaxControlTreeDepth)
        std::abort();
    std::uint32_t count = 1 + CountPartDefs(def, depth);
    for (const auto& [name, child] : def->GetChildDefs())
        count += CountDefs(child, depth + 1);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DefinitionBlock::SetSyntaxFaultReports(false);
    static GUI::CGUIManager* manager = [] {
        // Without a data root the manager has no font or box layouts, so its
        // Init fails; the layout resource and the control trees need only the
        // manager's screen size and name counter.
        auto* made = new GUI::CGUIManager();
        made->Init();
        return made;
    }();
    manager->SetResolution(640, 480);
    DefinitionBlock::CDefNodeRef file;
    if (!file.LoadDefFromMemory("GUI/Fuzz.gui", reinterpret_cast<const char*>(data), size, -1))
        return 0;

    // Through the layout resource, as the manager loads files.
    auto* layout = new GUI::CGUIDef(0, manager);
    const bool loaded = layout->LoadFromDefinition(file, "GUI/Fuzz.gui");
    if (loaded != (layout->GetRootDef() != nullptr) || loaded != layout->IsReady())
        std::abort();
    if (loaded) {
        GUI::CControlDef* def = layout->GetRootDef();
        GUI::CControl* tree = manager->CreateControlTree(def);
        if (!tree)
            std::abort(); // every definition has a kind with a class
        const std::uint32_t controls = Check(tree, nullptr, 0);
        // A control per definition, less the names taken twice among siblings.
        if (controls > CountDefs(def, 0))
            std::abort();
        tree->SlideTo(CVector2(10, 10), 50.0f);
        tree->FadeTo(0.5f, 0.1f);
        for (int frame = 0; frame < 3; ++frame) {
            tree->Update(1.0f / 30.0f);
            tree->Interpolate(1.0f / 30.0f, 0.5f);
            tree->Render();
            tree->SnapInterpolation();
        }
        manager->SetResolution(320, 200);
        tree->OnResolutionChanged();
        tree->ReadProperties(file);
        tree->SetVisible(false);
        tree->SetEnabled(false);
        tree->SetVisible(true);
        tree->SetEnabled(true);
        Check(tree, nullptr, 0);
        tree->Release();
    }
    layout->Release();
    return 0;
}
