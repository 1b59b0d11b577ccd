/*
 * Creates cards from one card definition, lays them out in a grid and shows one page of them at a
 * time. AddCard appends a card and recounts the pages without hiding anything, so SetPage or
 * RefreshPage has to follow before the cards are split into pages. The page buttons reach
 * OnGUIEvent as activations, which moves one page through SetPage; LayoutPage then hides, places
 * or slides every card.
 */
#include "gui/hud/CardList.h"

#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/ControlParts.h"

#include <algorithm>
#include <cstdio>

namespace GUI {

namespace {

const char* const kBackgrounds[] = {"BackDef", "BackSel", "BackPress"};

void SetBackgrounds(const CControl& card, const std::string& texturePath)
{
    // A layout without one of these parts, or with another control type under that name, is
    // skipped.
    for (const char* part : kBackgrounds)
        if (auto* bitmap = dynamic_cast<CBitmap*>(card.FindChild(part)))
            bitmap->SetTexture(texturePath);
}

} // namespace

CCardListDef::~CCardListDef() { ReleasePart(card); }

void CCardListDef::Clear()
{
    ReleasePart(card);
    CControlDef::Clear();
}

void CCardListDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    ReleasePart(card);
    card = ReadPartDef(GetManager(), block, "CARDGUIFILE");
    columns = std::max(block.GetUInt("COLUMNS", 5), 1u);
    rows = std::max(block.GetUInt("ROWS", 1), 1u);
    separationX = block.GetFloat("SEPX", 20.0f);
    separationY = block.GetFloat("SEPY", 20.0f);
}

CCardList::~CCardList()
{
    // The cards are detached and released while the list is still a complete control.
    ClearCards();
    if (listening && GetManager())
        GetManager()->RemoveEventListener(this);
}

void CCardList::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    if (const auto* listDef = dynamic_cast<const CCardListDef*>(definition)) {
        columns = listDef->GetColumns();
        rows = listDef->GetRows();
        separationX = listDef->GetSeparationX();
        separationY = listDef->GetSeparationY();
    }
    if (!listening && GetManager()) {
        GetManager()->AddEventListener(this);
        listening = true;
    }
}

void CCardList::OnGUIEvent(const SGUIEvent& event)
{
    const CControl* sender = event.GetSender();
    if (event.GetType() != GUI_EVENT_ACTIVATE || !sender || sender->GetParent() != this)
        return;
    // With no pages the last one is the largest u32: the right button keeps paging.
    if (sender->GetLogicData() == BUTTON_ACTION_SLIDER_NEXT) {
        if (currentPage < pageCount - 1)
            SetPage(currentPage + 1);
    } else if (sender->GetLogicData() == BUTTON_ACTION_SLIDER_PREV) {
        if (currentPage > 0)
            SetPage(currentPage - 1);
    }
}

std::uint64_t CCardList::CardsPerPage() const
{
    // The first factor is widened before the multiplication, so the product itself is computed in
    // 64 bits.
    return std::uint64_t{std::max(columns, 1u)} * std::max(rows, 1u);
}

CControl* CCardList::AddCard(const std::string& texturePath, std::uint32_t value)
{
    const auto* listDef = dynamic_cast<const CCardListDef*>(GetDef());
    CControlDef* cardDef = listDef ? listDef->GetCardDef() : nullptr;
    // The reference obtained here stays with the cards vector until ClearCards releases it; if
    // AddChild refuses the card, it is released at once.
    CControl* card = cardDef && GetManager() ? GetManager()->CreateControlTree(cardDef) : nullptr;
    if (!card)
        return nullptr;
    const auto index = static_cast<std::uint32_t>(cards.size());
    char cardName[32];
    std::snprintf(cardName, sizeof(cardName), "Card%u", index);
    // Named before it is added, so that a named layout does not collide
    // with the card before.
    card->SetName(cardName);
    if (!AddChild(card)) {
        card->Release();
        return nullptr;
    }
    card->SetLogicParam1(1);
    card->SetLogicParam2(index);
    card->SetLogicParam3(value);
    SetBackgrounds(*card, texturePath);
    const std::uint32_t columnCount = std::max(columns, 1u);
    // This row is counted from the first card, not from the start of a page; LayoutPage works it
    // out again per page. With 5 columns, 2 rows and separations of 20, card 7 goes to x 40, y 20.
    const float y =
        rows < 2 ? separationY : static_cast<float>(index / columnCount) * separationY;
    card->SetPosition(CVector2(static_cast<float>(index % columnCount) * separationX, y));
    cards.push_back(card);
    const std::uint64_t perPage = CardsPerPage();
    // Rounds up, so a partly filled page counts: 11 cards at 5 per page give (11 + 4) / 5 = 3
    // pages.
    pageCount = static_cast<std::uint32_t>((cards.size() + perPage - 1) / perPage);
    return card;
}

void CCardList::SetPage(std::uint32_t page)
{
    // LayoutPage needs both pages to choose the slide direction, so the old one is kept before the
    // new one is stored. The page is not checked against pageCount; one past the last card hides
    // every card.
    const std::uint32_t old = currentPage;
    currentPage = page;
    LayoutPage(old);
    CControl* left = FindChild("ButtonLeft");
    CControl* right = FindChild("ButtonRight");
    // The buttons change only as a pair: a list with just one of them leaves its visibility alone.
    if (left && right) {
        left->SetVisible(currentPage != 0);
        right->SetVisible(currentPage < pageCount - 1);
    }
}

void CCardList::SetCardBackground(std::uint32_t index, const std::string& texturePath)
{
    if (index < cards.size())
        SetBackgrounds(*cards[index], texturePath);
}

void CCardList::ClearCards()
{
    // Each card is taken out of the children first, then the list's own reference is dropped.
    for (CControl* card : cards) {
        RemoveChild(card);
        card->Release();
    }
    cards.clear();
}

void CCardList::LayoutPage(std::uint32_t oldPage)
{
    const std::uint32_t columnCount = std::max(columns, 1u);
    const std::uint64_t perPage = CardsPerPage();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        CControl* card = cards[i];
        if (i / perPage != currentPage) {
            card->SetVisible(false);
            continue;
        }
        card->SetVisible(true);
        // The row is relative to the page. With 5 columns, 2 rows and separations of 20, card 17
        // on page 1 is in row (17 - 10) / 5 = 1 and column 17 % 5 = 2, so x 40, y 20. A single-row
        // list uses separationY as a fixed offset from the top instead.
        const float y = rows == 1 ? separationY
                                  : static_cast<float>((i - currentPage * perPage) / columnCount) * separationY;
        const CVector2 place(static_cast<float>(i % columnCount) * separationX, y);
        // Laying out the same page again, as RefreshPage does, puts the cards in place without a
        // slide.
        if (oldPage == currentPage) {
            card->SetPositionImmediate(place);
            continue;
        }
        // Going from page 0 to 1 starts the cards 50 to the right of their place; going back
        // starts them 50 to the left.
        const float offset = oldPage < currentPage ? kSlideOffset : -kSlideOffset;
        card->SetPositionImmediate(place + CVector2(offset, 0.0f));
        card->SlideTo(place, kSlideRate);
    }
}

} // namespace GUI
