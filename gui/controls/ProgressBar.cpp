/*
 * Shows a percentage by resizing a fill control across its width. The definition holds one
 * definition tree for the background and one for the bar, and InitFromDef builds controls from
 * them, adds them as children and remembers the fill's size as the 100 percent size. Setters
 * change only the target, or the target and the shown value together, and Update moves the shown
 * value towards the target and resizes the fill.
 */
#include "gui/controls/ProgressBar.h"

#include "gui/ControlFactory.h"
#include "gui/GUIManager.h"

#include <algorithm>

namespace GUI {

namespace {

// Nulling the pointer lets ReleaseParts run again, as in Clear followed by the destructor, without
// a second Release.
template <typename T> void ReleasePart(T*& part)
{
    if (part) {
        part->Release();
        part = nullptr;
    }
}

float ClampPercent(float percent) { return std::clamp(percent, 0.0f, 100.0f); }

} // namespace

CProgressBarDef::~CProgressBarDef() { ReleaseParts(); }

void CProgressBarDef::ReleaseParts()
{
    ReleasePart(background);
    ReleasePart(bar);
}

void CProgressBarDef::Clear()
{
    CControlDef::Clear();
    ReleaseParts();
}

void CProgressBarDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    // Drops the trees of an earlier Read before the pointers are overwritten.
    ReleaseParts();
    background = ReadControlDefTree(GetManager(), block.GetChild("BACKGROUND"));
    bar = ReadControlDefTree(GetManager(), block.GetChild("BAR"));
    rate = block.GetFloat("INTERP_PERCENT_VALUE", 200.0f);
}

CProgressBar::~CProgressBar() { ReleaseParts(); }

void CProgressBar::ReleaseParts()
{
    ReleasePart(background);
    ReleasePart(fill);
}

void CProgressBar::InitFromDef(CControlDef* definition)
{
    ReleaseParts();
    CControl::InitFromDef(definition);
    auto* barDef = dynamic_cast<CProgressBarDef*>(definition);
    if (!barDef || !GetManager())
        return;
    // The background first, so the fill draws over it.
    for (auto [partDef, part] : {std::pair{barDef->GetBackgroundDef(), &background}, std::pair{barDef->GetBarDef(), &fill}})
        if (partDef && (*part = GetManager()->CreateControlTree(partDef))) {
            (*part)->SetAcceptsInput(false);
            // The pointer keeps the reference from the creation beside the child list's, and
            // ReleaseParts gives it back.
            AddChild(*part);
        }
    if (fill)
        fullSize = fill->GetSize();
}

void CProgressBar::SetPercent(float percent) { value = ClampPercent(percent); }

void CProgressBar::SetValue(float percent)
{
    value = ClampPercent(percent);
    shown = value;
    if (fill)
        fill->SetSizeImmediate(CVector2(fullSize.x * value * 0.01f, fullSize.y));
}

void CProgressBar::Update(float dt)
{
    // A disabled bar freezes, its parts with it.
    if (!IsEnabled())
        return;
    // Without a fill the shown value does not run; only SetValue moves it then.
    if (fill) {
        const auto* barDef = dynamic_cast<const CProgressBarDef*>(GetDef());
        // The rate is in percent per second: 200 with a dt of 0.1 gives a step of 20, so 100 runs
        // to 50 as 80, 60, 50, the min and max stopping it from overshooting.
        const float step = (barDef ? barDef->GetInterpolationRate() : 200.0f) * dt;
        if (shown < value)
            shown = std::min(shown + step, value);
        else if (shown > value)
            shown = std::max(shown - step, value);
        fill->SetSize(CVector2(fullSize.x * shown * 0.01f, fullSize.y));
    }
    CControl::Update(dt);
}

} // namespace GUI
