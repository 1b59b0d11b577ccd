/*
 * Turns a label into a typed text field. OnPress claims the manager's text focus, and OnKey and
 * OnChar act on input only while HasFocus finds this control there; accepted characters go into
 * the label's own text through SetTextW. Update runs a timer for the focused field, and Render
 * derives the marker's fading from it before the label draws itself. The marker is a counted
 * texture handle, -1 for none, which the definition and the control reference separately.
 */
#include "gui/controls/Edit.h"

#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/TextureManager.h"
#include "gui/GUIManager.h"

#include <cmath>
#include <cstring>

namespace GUI {

namespace {

Engine::CTextureManager* Textures()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetTextureManager() : nullptr;
}

// Sets the handle to -1 whether or not a texture manager was there to take it, so a repeated call
// does nothing.
void ReleaseTexture(std::int32_t& handle)
{
    if (handle != -1) {
        if (Engine::CTextureManager* textures = Textures())
            textures->Release(handle);
        handle = -1;
    }
}

// The punctuation and the Latin-1 letters beyond A to Z, by code point
// (Windows-1252 and Unicode agree on all of them).
constexpr char16_t kExtraCharacters[] = u".,_:;(){}\u00e7\u00c7@$%[]<>+-*!\u00a1 /\\\"#&=?\u00bf'"
                                        u"\u00e1\u00e9\u00ed\u00f3\u00fa\u00c1\u00c9\u00cd\u00d3\u00da\u00d1\u00f1";

} // namespace

bool IsEditCharacter(std::uint32_t character)
{
    if ((character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
        (character >= '0' && character <= '9'))
        return true;
    // The array ends in the literal's terminating zero, which has to be skipped or character 0
    // would count as typeable.
    for (const char16_t extra : kExtraCharacters)
        if (extra != 0 && extra == character)
            return true;
    return false;
}

CEditDef::~CEditDef() { ReleaseMarker(); }

void CEditDef::ReleaseMarker() { ReleaseTexture(marker); }

void CEditDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CLabelDef::Read(block);
    ReleaseMarker();
    maxEditChars = block.GetUInt("MAX_EDIT_CHARS", 16);
    const std::string markerName = block.GetString("MARKER", "");
    if (!markerName.empty())
        if (Engine::CTextureManager* textures = Textures())
            marker = textures->Load(markerName.c_str(), CEdit::kMarkerTextureFlags);
}

CEdit::~CEdit()
{
    // The manager would otherwise keep a pointer to a destroyed control. HasFocus being true also
    // proves that manager is not null.
    if (HasFocus())
        manager->ClearTextFocus();
    ReleaseMarker();
}

void CEdit::ReleaseMarker() { ReleaseTexture(marker); }

void CEdit::InitFromDef(CControlDef* definition)
{
    CLabel::InitFromDef(definition);
    const auto* editDef = dynamic_cast<const CEditDef*>(definition);
    if (!editDef)
        return;
    maxChars = editDef->GetMaxEditChars();
    ReleaseMarker();
    // The control adds a reference of its own, so its marker does not depend on the one the
    // definition holds.
    if (editDef->GetMarker() != -1)
        if (Engine::CTextureManager* textures = Textures(); textures && textures->AddRef(editDef->GetMarker()) > 0)
            marker = editDef->GetMarker();
}

void CEdit::SetFocus(bool focus)
{
    if (manager) {
        if (focus)
            manager->SetTextFocus(this);
        else
            manager->ClearTextFocus();
    }
    blinkTimer = 0.0f;
}

bool CEdit::HasFocus() const { return manager && manager->GetTextFocus() == this; }

void CEdit::Update(float dt)
{
    CLabel::Update(dt);
    if (HasFocus())
        blinkTimer += dt;
}

void CEdit::Render()
{
    const std::int32_t font = GetDrawFont();
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CFontManager* fonts = rasterizer ? rasterizer->GetFontManager() : nullptr;
    Engine::CPrimitives2D* primitives = rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
    if (HasFocus() && marker != -1 && primitives && fonts && fonts->GetResource(font)) {
        const std::u16string& text = GetText();
        CVector2 extent = primitives->MeasureText(
            text.c_str(), static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)),
            CVector2(1.0f, 1.0f), font);
        extent.MultiplyComponents(GetAbsoluteScale());
        CColor colour = GetAbsoluteColor();
        // Maps the sine from -1..1 to 0..1: the marker starts at half strength when the timer is 0
        // and repeats each time the timer grows by about 0.9.
        colour.a *= (std::sin(7.0f * blinkTimer) + 1.0f) * 0.5f;
        primitives->AddSprite(GetAbsolutePosition() + extent + CVector2(5.0f, -5.0f), CVector2(32.0f, 32.0f), 0.0f,
                              marker, CVector2(0.0f, 0.0f), CVector2(1.0f, 1.0f), 0.0f, colour, 0, 4, 5);
    }
    CLabel::Render();
}

void CEdit::OnPress() { SetFocus(true); }

void CEdit::OnKey(std::int32_t key)
{
    if (HasFocus() && key == kEnterKey)
        SetFocus(false);
}

void CEdit::OnChar(std::uint32_t character)
{
    if (!HasFocus())
        return;
    const std::u16string& text = GetText();
    if (character == kBackspace) {
        if (!text.empty())
            SetTextW(text.substr(0, text.size() - 1));
    } else if (IsEditCharacter(character) && text.size() < maxChars) {
        // Accepted characters all lie below 256, so the narrowing keeps their value. At maxChars
        // further typing is ignored, while backspace still works.
        SetTextW(text + static_cast<char16_t>(character));
    }
}

} // namespace GUI
