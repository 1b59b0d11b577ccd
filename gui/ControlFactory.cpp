/*
 * Builds control definitions and controls from a kind number, and whole definition trees from
 * layout blocks. A constant table holds two creating functions per kind, and both public creators
 * look it up through the same range check. The tree reader creates a definition, lets it read its
 * own block, then recurses into the CHILDREN block and hands each result to the parent. A depth
 * count runs through that recursion and also through trees that a definition starts from inside
 * its own Read.
 */
#include "gui/ControlFactory.h"

#include "gui/ControlTypes.h"
#include "gui/NullControl.h"
#include "gui/controls/Announcer.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/Console.h"
#include "gui/controls/CoolSlider.h"
#include "gui/controls/Dialog.h"
#include "gui/controls/Edit.h"
#include "gui/controls/ExtendedTable.h"
#include "gui/controls/Label.h"
#include "gui/controls/ListView.h"
#include "gui/controls/PrimitiveControl.h"
#include "gui/controls/ProgressBar.h"
#include "gui/controls/Selector.h"
#include "gui/controls/Slider.h"
#include "gui/controls/Tab.h"
#include "gui/controls/Table.h"
#include "gui/controls/VolumeSelector.h"
#include "gui/controls/Window.h"
#include "gui/hud/CardList.h"
#include "gui/hud/HUDBuffs.h"
#include "gui/hud/HUDInventory.h"
#include "gui/hud/HUDPlayerStats.h"
#include "gui/hud/HUDSlot.h"
#include "gui/hud/HUDVendor.h"
#include "gui/hud/MapPath.h"

#include <new>

namespace GUI {

namespace {

struct SControlFactory {
    CControlDef* (*createDef)(CGUIManager* manager);
    CControl* (*createControl)(CGUIManager* manager);
};

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// built at compile time. With nothrow, a failed allocation gives null, which callers already
// handle as a kind without an entry.
template <typename TDef, typename TControl> constexpr SControlFactory Entry()
{
    return {[](CGUIManager* manager) -> CControlDef* { return new (std::nothrow) TDef(manager); },
            [](CGUIManager* manager) -> CControl* { return new (std::nothrow) TControl(manager); }};
}

// Each kind's entry arrives with its classes.
constexpr SControlFactory kFactories[CONTROL_TYPE_COUNT] = {
    Entry<CNullControlDef, CNullControl>(),
    Entry<CBitmapDef, CBitmap>(),
    Entry<CLabelDef, CLabel>(),
    Entry<CButtonDef, CButton>(),
    Entry<CProgressBarDef, CProgressBar>(),
    Entry<CTableDef, CTable>(),
    Entry<CExtendedTableDef, CExtendedTable>(),
    {}, // FANCY
    Entry<CPrimitiveControlDef, CPrimitiveControl>(),
    Entry<CTabDef, CTab>(),
    Entry<CListViewDef, CListView>(),
    Entry<CWindowDef, CWindow>(),
    {}, // BUTTON_CONTAINER
    {}, // FANCY_LOGO
    {}, // CREDITS
    Entry<CSelectorDef, CSelector>(),
    Entry<CVolumeSelectorDef, CVolumeSelector>(),
    Entry<CHUDInventoryDef, CHUDInventory>(),
    Entry<CHUDSlotDef, CHUDSlot>(),
    Entry<CHUDSlotItemDef, CHUDSlotItem>(),
    Entry<CCardListDef, CCardList>(),
    Entry<CHUDVendorDef, CHUDVendor>(),
    Entry<CHUDBuffsDef, CHUDBuffs>(),
    Entry<CBuffsSlotDef, CBuffsSlot>(),
    Entry<CHUDPlayerStatsDef, CHUDPlayerStats>(),
    Entry<CHUDDungeonStatsDef, CHUDDungeonStats>(),
    Entry<CConsoleDef, CConsole>(),
    Entry<CDialogDef, CDialog>(),
    Entry<CSliderDef, CSlider>(),
    Entry<CCoolSliderDef, CCoolSlider>(),
    Entry<CEditDef, CEdit>(),
    Entry<CMapPathDef, CMapPath>(),
    Entry<CAnnouncerDef, CAnnouncer>(),
};

// The table is indexed directly by kind, so its rows must keep the order of the kind numbers; an
// empty row holds the place of a kind that cannot be created. Numbers outside the table give null.
const SControlFactory* FindFactory(std::int32_t type)
{
    return type >= 0 && type < CONTROL_TYPE_COUNT ? &kFactories[type] : nullptr;
}

// Kinds that read parts from blocks of their own (table arrows, list
// markers) read them one level below themselves, so the depth limit holds
// across them too.
thread_local std::uint32_t partDepth = 0;

CControlDef* ReadSubtree(CGUIManager* manager, const DefinitionBlock::CDefNodeRef& block, std::uint32_t depth)
{
    // The root is at depth 0, so with a limit of 64 the deepest level read is 63.
    if (block.IsEmpty() || depth >= kMaxControlTreeDepth)
        return nullptr;
    CControlDef* def = CreateControlDef(manager, ControlTypeFromName(block.GetString("TYPE", "NULL")));
    if (!def)
        return nullptr;
    // Read may call ReadControlDefTree for its parts, which starts from partDepth: a definition at
    // depth 5 has its parts read at depth 6. The outer value is put back afterwards, so siblings
    // and later trees do not start too deep.
    const std::uint32_t outer = partDepth;
    partDepth = depth + 1;
    def->Read(block);
    partDepth = outer;
    const DefinitionBlock::CDefNodeRef childBlocks = block.GetChild("CHILDREN");
    const std::uint32_t count = childBlocks.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i)
        if (CControlDef* child = ReadSubtree(manager, childBlocks.GetChildAt(i), depth + 1)) {
            // The parent takes its own reference, so the one from creation is dropped here. If the
            // parent refused the child, for a duplicate name say, this Release gives up the only
            // reference.
            def->AddChildDef(child);
            child->Release();
        }
    return def;
}

} // namespace

CControlDef* CreateControlDef(CGUIManager* manager, std::int32_t type)
{
    const SControlFactory* factory = FindFactory(type);
    return factory && factory->createDef ? factory->createDef(manager) : nullptr;
}

CControl* CreateControl(CGUIManager* manager, std::int32_t type)
{
    const SControlFactory* factory = FindFactory(type);
    return factory && factory->createControl ? factory->createControl(manager) : nullptr;
}

// Outside any Read partDepth is 0, so an ordinary call starts at the top level.
CControlDef* ReadControlDefTree(CGUIManager* manager, const DefinitionBlock::CDefNodeRef& block)
{
    return ReadSubtree(manager, block, partDepth);
}

} // namespace GUI
