#pragma once
// Pages of which one shows, a title label naming the shown page, and two
// indicators; the pad's left and right navigation turns the pages with
// wrap-around (ignored while there are no pages).

#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GUI {

struct STabPageDef {
    std::string title;
    std::string tag;
    CControlDef* page = nullptr;
};

class CTabDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CTabDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_TAB; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    CControlDef* GetToPrevDef() const { return toPrev; }
    CControlDef* GetTitleDef() const { return title; }
    CControlDef* GetToNextDef() const { return toNext; }
    const std::vector<STabPageDef>& GetPageDefs() const { return pages; }

private:
    void ReleaseParts();

    CControlDef* toPrev = nullptr;
    CControlDef* title = nullptr;
    CControlDef* toNext = nullptr;
    std::vector<STabPageDef> pages;
};

struct STabPage {
    bool enabled = true;
    std::string title; // a text key
    std::string tag;
    CControl* page = nullptr;
};

class CTab : public CControl {
public:
    using CControl::CControl;
    ~CTab() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_TAB; }
    void InitFromDef(CControlDef* definition) override;
    bool IsNavigable() override { return true; }
    bool HandleInput(const SInputEvent& event, bool handled) override;

    // Hides oldPage and shows page index; the title label follows.
    void ShowPage(std::uint32_t oldPage, std::uint32_t index);
    // Null when no page has the tag.
    CControl* FindPageByTag(const std::string& tag) const;

    std::uint32_t GetCurrentPage() const { return currentPage; }
    std::uint32_t GetPageCount() const { return static_cast<std::uint32_t>(pages.size()); }
    const std::vector<STabPage>& GetPages() const { return pages; }
    CControl* GetToPrev() const { return toPrev; }
    CControl* GetTitleLabel() const { return titleLabel; }
    CControl* GetToNext() const { return toNext; }

private:
    void ReleaseParts();

    std::vector<STabPage> pages;
    std::uint32_t currentPage = 0;
    CControl* toPrev = nullptr;
    CControl* titleLabel = nullptr;
    CControl* toNext = nullptr;
};

} // namespace GUI
