/*
 * Shows one page out of several and puts its title in a label. The definition reads the title, the
 * two side parts and a list of page trees with their titles and tags; InitFromDef builds controls
 * from them, hides the pages and shows the first. Pad left and right change the index in
 * HandleInput, and ShowPage then swaps the visible page and the label text.
 */
#include "gui/controls/Tab.h"

#include "core/input/InputEvent.h"
#include "gui/controls/ControlParts.h"
#include "gui/controls/Label.h"

namespace GUI {

CTabDef::~CTabDef() { ReleaseParts(); }

void CTabDef::ReleaseParts()
{
    ReleasePart(toPrev);
    ReleasePart(title);
    ReleasePart(toNext);
    for (STabPageDef& page : pages)
        ReleasePart(page.page);
    pages.clear();
}

void CTabDef::Clear()
{
    CControlDef::Clear();
    ReleaseParts();
}

void CTabDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    ReleaseParts();
    toPrev = ReadPartDef(GetManager(), block, "TO_PREV");
    title = ReadPartDef(GetManager(), block, "TITLE");
    toNext = ReadPartDef(GetManager(), block, "TO_NEXT");
    const DefinitionBlock::CDefNodeRef tabs = block.GetChild("TABS");
    const std::uint32_t count = tabs.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef pageBlock = tabs.GetChildAt(i);
        // A page that cannot be read is left out together with its title and tag, so page indices
        // count only the pages that were made.
        if (CControlDef* page = ReadControlDefTree(GetManager(), pageBlock))
            pages.push_back({pageBlock.GetString("TITLE", "UNNAMED"), pageBlock.GetString("TAG", "UNNAMED"), page});
    }
}

CTab::~CTab() { ReleaseParts(); }

void CTab::ReleaseParts()
{
    ReleasePart(toPrev);
    ReleasePart(titleLabel);
    ReleasePart(toNext);
    for (STabPage& page : pages)
        ReleasePart(page.page);
    pages.clear();
    currentPage = 0;
}

void CTab::InitFromDef(CControlDef* definition)
{
    // Also sets the current page back to 0, which matches the ShowPage call at the end.
    ReleaseParts();
    CControl::InitFromDef(definition);
    auto* tabDef = dynamic_cast<CTabDef*>(definition);
    if (!tabDef)
        return;
    toPrev = BuildPart(*this, tabDef->GetToPrevDef());
    titleLabel = BuildPart(*this, tabDef->GetTitleDef());
    toNext = BuildPart(*this, tabDef->GetToNextDef());
    for (const STabPageDef& pageDef : tabDef->GetPageDefs())
        if (CControl* page = BuildPart(*this, pageDef.page)) {
            // Hidden at first, so that only the page ShowPage picks is seen.
            page->SetVisible(false);
            pages.push_back({true, pageDef.title, pageDef.tag, page});
        }
    if (!pages.empty())
        ShowPage(0, 0);
}

void CTab::ShowPage(std::uint32_t oldPage, std::uint32_t index)
{
    // Hiding comes before showing, so equal indices, as in the first call from InitFromDef, leave
    // the page shown.
    if (oldPage < pages.size())
        pages[oldPage].page->SetVisible(false);
    if (index >= pages.size())
        return;
    // A disabled page stays hidden, though the label still takes its title.
    if (pages[index].enabled)
        pages[index].page->SetVisible(true);
    // The layout may put another kind of control in the title's place; the type check is what
    // makes the static_cast valid.
    if (titleLabel && titleLabel->GetControlType() == CONTROL_TYPE_LABEL)
        static_cast<CLabel*>(titleLabel)->SetText(pages[index].title, true);
}

bool CTab::HandleInput(const SInputEvent& event, bool handled)
{
    if (!AcceptsPad(event))
        return false;
    const std::uint32_t count = GetPageCount();
    // Kept from before the step, because ShowPage needs the old index to hide that page.
    const std::uint32_t shown = currentPage;
    if (count != 0 && event.kind == EV_GAMEPAD_GUI_LEFT) {
        // With four pages left goes from 0 to 3, and right below goes from 3 to 0.
        currentPage = currentPage == 0 ? count - 1 : currentPage - 1;
        ShowPage(shown, currentPage);
    } else if (count != 0 && event.kind == EV_GAMEPAD_GUI_RIGHT) {
        currentPage = currentPage + 1 >= count ? 0 : currentPage + 1;
        ShowPage(shown, currentPage);
    }
    // The page change leaves the event to the base.
    return CControl::HandleInput(event, handled);
}

CControl* CTab::FindPageByTag(const std::string& tag) const
{
    // Pages without a TAG share the tag UNNAMED, and among equal tags the first page is returned.
    for (const STabPage& page : pages)
        if (page.tag == tag)
            return page.page;
    return nullptr;
}

} // namespace GUI
