/*
 * Steps through a list of texts with integer values and draws the current one between two arrows.
 * InitFromDef builds the arrows and registers the selector for GUI events once; pad input and
 * arrow activations then both end in StepPrev or StepNext, which move the index, refresh the
 * arrows and send the change event. The index may lie past the end of the list, so drawing and
 * sending check it first. Changes to the list, the index or the wrap setting go through
 * UpdateArrows to keep the arrows in step.
 */
#include "gui/controls/Selector.h"

#include "core/TextTable.h"
#include "core/input/InputEvent.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/FontManager.h"
#include "gui/GUIManager.h"
#include "gui/controls/ControlParts.h"

#include <algorithm>

namespace GUI {

namespace {

// Null while there is no rasterizer, so callers check the result.
Engine::CFontManager* Fonts()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetFontManager() : nullptr;
}

} // namespace

CSelectorDef::~CSelectorDef() { ReleaseParts(); }

void CSelectorDef::ReleaseParts()
{
    ReleasePart(arrowLeft);
    ReleasePart(arrowRight);
    if (font != -1) {
        if (Engine::CFontManager* fonts = Fonts())
            fonts->Release(font);
        // The id is forgotten even when no font manager is left to take it back, so a later
        // ReleaseParts does not try again.
        font = -1;
    }
}

void CSelectorDef::Clear()
{
    CControlDef::Clear();
    ReleaseParts();
}

void CSelectorDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    // Gives back the arrows and the font of an earlier Read before new ones replace them.
    ReleaseParts();
    shadow = block.GetBool("SHADOW", false);
    wrap = block.GetBool("WRAP", false);
    if (block.HasParam("FONT"))
        if (Engine::CFontManager* fonts = Fonts())
            font = fonts->Acquire(block.GetString("FONT", ""));
    arrowLeft = ReadPartDef(GetManager(), block, "ARROW_LEFT");
    arrowRight = ReadPartDef(GetManager(), block, "ARROW_RIGHT");
}

CSelector::~CSelector()
{
    // ClearItems ends in UpdateArrows, which still uses the arrow pointers, so the arrows are
    // released last.
    ClearItems();
    if (listening && GetManager())
        GetManager()->RemoveEventListener(this);
    ReleaseArrows();
}

void CSelector::ReleaseArrows()
{
    ReleasePart(arrowLeft);
    ReleasePart(arrowRight);
}

void CSelector::InitFromDef(CControlDef* definition)
{
    ReleaseArrows();
    CControl::InitFromDef(definition);
    ClearItems();
    auto* selectorDef = dynamic_cast<CSelectorDef*>(definition);
    if (!selectorDef)
        return;
    wrap = selectorDef->Wraps();
    arrowLeft = BuildPart(*this, selectorDef->GetArrowLeftDef());
    arrowRight = BuildPart(*this, selectorDef->GetArrowRightDef());
    UpdateArrows();
    // The flag keeps a repeated InitFromDef from registering twice and tells the destructor
    // whether there is a registration to remove.
    if (!listening && GetManager()) {
        GetManager()->AddEventListener(this);
        listening = true;
    }
}

void CSelector::SetVisible(bool visible)
{
    CControl::SetVisible(visible);
    // Runs after the base so that the arrows end up as the index and wrap demand, whatever the
    // base's change did to them.
    UpdateArrows();
}

void CSelector::Render()
{
    CControl::Render();
    const auto* selectorDef = dynamic_cast<const CSelectorDef*>(GetDef());
    // The index check also covers an empty list and an index that SetValue kept while there were
    // no values.
    if (!selectorDef || selectorDef->GetFont() == -1 || currentValue >= values.size() || !IsDrawn())
        return;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CPrimitives2D* primitives = rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
    if (!primitives)
        return;
    const std::u16string& text = values[currentValue].text;
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    const CColor& colour = GetAbsoluteColor();
    // The black colour carries the text's own alpha, so it fades together with the text.
    primitives->AddTextW(CENTER, GetAbsolutePosition(), GetAbsoluteScale(), GetAbsoluteRotation(), text.c_str(),
                         selectorDef->GetFont(), colour, selectorDef->HasShadow(), CColor(0.0f, 0.0f, 0.0f, colour.a),
                         CVector2(1.4f, 1.4f), length);
}

bool CSelector::InterceptInput(const SInputEvent& event, bool handled)
{
    // Left and right count only while this selector is the highlighted control; otherwise they
    // stay free for others.
    if (!IsEnabled() || !IsVisible() || handled || !AcceptsPad(event) || !IsSelected())
        return false;
    if (event.kind == EV_GAMEPAD_GUI_LEFT) {
        StepPrev();
        return true;
    }
    if (event.kind == EV_GAMEPAD_GUI_RIGHT) {
        StepNext();
        return true;
    }
    return false;
}

void CSelector::OnGUIEvent(const SGUIEvent& event)
{
    CControl* sender = event.GetSender();
    // Activations from other controls arrive here too; only this selector's direct children can be
    // its arrows.
    if (event.GetType() != GUI_EVENT_ACTIVATE || !sender || sender->GetParent() != this)
        return;
    if (sender == arrowLeft)
        StepPrev();
    else if (sender == arrowRight)
        StepNext();
}

void CSelector::ClearItems()
{
    values.clear();
    currentValue = 0;
    UpdateArrows();
}

void CSelector::AddValue(const std::string& name, bool localise, std::int32_t value)
{
    std::u16string text;
    // Without a text table even a text key is widened and shown as it is.
    if (localise && GetTextTable()) {
        text = GetTextTable()->GetText(name.c_str());
    } else {
        text = NarrowToWide(name);
    }
    AddValueW(text, value);
}

void CSelector::AddValueW(const std::u16string& text, std::int32_t value)
{
    values.push_back({text, value});
    UpdateArrows();
}

// With three values an index of 7 becomes 2.
void CSelector::SetValue(std::uint32_t index)
{
    // Unsigned: with no values the last index is the largest one.
    currentValue = std::min(index, GetValueCount() - 1u);
    UpdateArrows();
}

void CSelector::SetWrap(bool value)
{
    wrap = value;
    UpdateArrows();
}

// With four values and wrap, index 0 steps to 3. Without wrap it stays at 0, and the change event
// is still sent.
void CSelector::StepPrev()
{
    if (currentValue > 0)
        --currentValue;
    else if (wrap && !values.empty())
        currentValue = GetValueCount() - 1;
    UpdateArrows();
    SendChanged();
}

// With four values index 3 steps to 0 under wrap and stays at 3 without it.
void CSelector::StepNext()
{
    if (currentValue + 1 < values.size())
        ++currentValue;
    else if (wrap)
        currentValue = 0;
    UpdateArrows();
    SendChanged();
}

// Without wrap the left arrow hides at the first value and the right one at the last, so a single
// value hides both. With wrap both stay shown, even for an empty list.
void CSelector::UpdateArrows()
{
    ShowPart(arrowLeft, wrap || currentValue != 0);
    ShowPart(arrowRight, wrap || currentValue + 1 < values.size());
}

void CSelector::SendChanged()
{
    if (currentValue >= values.size() || !GetManager())
        return;
    CParamMap params;
    params.SetUInt("SELECTOR_POS", currentValue);
    params.SetInt("SELECTOR_VALUE", values[currentValue].value);
    GetManager()->SendGUIEvent(SGUIEvent(this, GUI_EVENT_SELECTOR_CHANGED, 0, &params));
}

} // namespace GUI
