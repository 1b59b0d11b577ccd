#pragma once
// A paged grid of cards that game code builds at run time from one card
// layout: card i is named "Card%u", its "BackDef", "BackSel" and "BackPress"
// pictures show the caller's texture, and its logic parameters carry 1, its
// index and the caller's value. "ButtonLeft" and "ButtonRight" (children of
// the list with the slider actions) turn the pages; the new page's cards
// slide in from the side they come from.

#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/GUIEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GUI {

class CCardListDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CCardListDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_CARDLIST; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    CControlDef* GetCardDef() const { return card; }
    // Both at least 1: a grid without columns or rows would divide by zero.
    std::uint32_t GetColumns() const { return columns; }
    std::uint32_t GetRows() const { return rows; }
    float GetSeparationX() const { return separationX; }
    float GetSeparationY() const { return separationY; }

private:
    CControlDef* card = nullptr;
    std::uint32_t columns = 5;
    std::uint32_t rows = 1;
    float separationX = 20.0f;
    float separationY = 20.0f;
};

class CCardList : public CControl, public IGUIEventListener {
public:
    // How far beside its place a sliding card starts.
    static constexpr float kSlideOffset = 50.0f;
    static constexpr float kSlideRate = 10.0f;

    using CControl::CControl;
    ~CCardList() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_CARDLIST; }
    void InitFromDef(CControlDef* definition) override;
    void OnGUIEvent(const SGUIEvent& event) override;

    // The new card, or null when none could be built or added. A texture
    // that does not load leaves the layout's pictures.
    CControl* AddCard(const std::string& texturePath, std::uint32_t value);
    void SetPage(std::uint32_t page);
    // Nothing for a card that does not exist.
    void SetCardBackground(std::uint32_t index, const std::string& texturePath);
    // The page count and the current page stay.
    void ClearCards();
    void RefreshPage() { LayoutPage(currentPage); }

    std::uint32_t GetPageCount() const { return pageCount; }
    std::uint32_t GetCurrentPage() const { return currentPage; }
    std::uint32_t GetColumns() const { return columns; }
    std::uint32_t GetRows() const { return rows; }
    const std::vector<CControl*>& GetCards() const { return cards; }

private:
    void LayoutPage(std::uint32_t oldPage);
    // Cards on one page, in 64 bits: columns x rows may not fit in 32.
    std::uint64_t CardsPerPage() const;

    bool listening = false;
    std::vector<CControl*> cards;
    std::uint32_t pageCount = 0;
    std::uint32_t currentPage = 0;
    std::uint32_t columns = 5;
    std::uint32_t rows = 1;
    float separationX = 0.0f;
    float separationY = 0.0f;
};

} // namespace GUI
