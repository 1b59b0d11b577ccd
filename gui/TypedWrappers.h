#pragma once
// Typed views of a wrapped control: game code that knows the kind of a part
// it found in a layout wraps that part in the view of its kind and drives the
// kind's own operations. A view holds one reference of the control while it
// lives and is never top-level (the found wrapper's owner drives the frame).
// A view of the wrong kind is a fault of the caller: debug builds stop at an
// assertion, release builds make every operation do nothing.

#include "core/math/Color.h"
#include "gui/ControlTypes.h"
#include "gui/GUIControlWrapper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GUI {

class CLabel;
class CBitmap;
class CCardList;
class CHUDVendor;
class CExtendedTable;
class CAnnouncer;
class CHUDBuffs;
class CHUDPlayerStats;
class CConsole;
class CHUDDungeonStats;
class CDialog;

// The shared part: the view over a found wrapper and the kind check.
class CTypedControlWrapper : public CGUIControlWrapper {
public:
    CTypedControlWrapper(CGUIControlWrapper& found, EGUIControlType kind);
    // Whether the wrapped control is of the view's kind.
    bool IsOfKind() const { return ofKind; }

protected:
    template <typename T> T* As() const { return ofKind ? static_cast<T*>(control) : nullptr; }

private:
    bool ofKind;
};

class CGUILabelWrapper : public CTypedControlWrapper {
public:
    explicit CGUILabelWrapper(CGUIControlWrapper& found) : CTypedControlWrapper(found, CONTROL_TYPE_LABEL) {}
    bool SetFont(const std::string& path);
    void SetFontId(std::int32_t handle);
    void SetText(const std::string& text, bool localise);
    void SetTextW(const std::u16string& text);
    std::u16string GetText() const;
};

class CGUIBitmapWrapper : public CTypedControlWrapper {
public:
    explicit CGUIBitmapWrapper(CGUIControlWrapper& found) : CTypedControlWrapper(found, CONTROL_TYPE_BITMAP) {}
    bool SetTexture(const std::string& path);
    void SetTextureId(std::int32_t handle);
};

class CGUICardListWrapper : public CTypedControlWrapper {
public:
    explicit CGUICardListWrapper(CGUIControlWrapper& found) : CTypedControlWrapper(found, CONTROL_TYPE_CARDLIST) {}
};

class CGUIVendorWrapper : public CTypedControlWrapper {
public:
    explicit CGUIVendorWrapper(CGUIControlWrapper& found) : CTypedControlWrapper(found, CONTROL_TYPE_VENDOR) {}
    void SetGold(std::int32_t gold);
    bool AddItem(std::uint32_t itemId, const std::string& texturePath, std::uint32_t cost);
};

class CGUIExtendedTableWrapper : public CTypedControlWrapper {
public:
    explicit CGUIExtendedTableWrapper(CGUIControlWrapper& found)
        : CTypedControlWrapper(found, CONTROL_TYPE_EXTENDED_TABLE)
    {
    }
    void ClearRows();
    void AddRow(std::uint32_t count, const std::u16string* texts);
    void AddRow(const std::vector<std::u16string>& texts);
    void SetTitleText(const std::u16string& text);
    void HideColumn(const std::u16string& headerText);
    void HideTitle();
};

class CGUIAnnouncerWrapper : public CTypedControlWrapper {
public:
    explicit CGUIAnnouncerWrapper(CGUIControlWrapper& found) : CTypedControlWrapper(found, CONTROL_TYPE_ANNOUNCER)
    {
    }
    void Announce(const std::u16string& text, const CColor& colour);
    void Clear();
};

class CGUIBuffsWrapper : public CTypedControlWrapper {
public:
    explicit CGUIBuffsWrapper(CGUIControlWrapper& found) : CTypedControlWrapper(found, CONTROL_TYPE_HUDBUFFS) {}
    bool CreateSlots(std::uint32_t count);
    void SetLoaPassive(std::int32_t textureHandle);
    void SetBuff(std::int32_t index, std::uint16_t buffId, std::int32_t textureHandle, float current, float maximum);
    void HideBuffsFrom(std::int32_t first);
};

class CHUDPlayerStatsWrapper : public CTypedControlWrapper {
public:
    explicit CHUDPlayerStatsWrapper(CGUIControlWrapper& found)
        : CTypedControlWrapper(found, CONTROL_TYPE_PLAYER_STATS)
    {
    }
    void SetPlayerStats(const std::u16string& playerName, std::uint32_t health, std::uint32_t maxHealth, float juvo,
                        std::uint32_t gold, std::uint32_t medals, std::int16_t lives, std::uint32_t extraLives);
};

class CConsoleWrapper : public CTypedControlWrapper {
public:
    explicit CConsoleWrapper(CGUIControlWrapper& found) : CTypedControlWrapper(found, CONTROL_TYPE_CONSOLE) {}
    void AddLine(std::int32_t colourIndex, const std::u16string& text);
    void AddColoredLine(std::int32_t colourIndex, const std::u16string& prefix, const CColor& prefixColour,
                        const std::u16string& text);
    void Clear();
};

class CHUDDungeonStatsWrapper : public CTypedControlWrapper {
public:
    explicit CHUDDungeonStatsWrapper(CGUIControlWrapper& found)
        : CTypedControlWrapper(found, CONTROL_TYPE_DUNGEON_STATS)
    {
    }
};

class CDialogWrapper : public CTypedControlWrapper {
public:
    explicit CDialogWrapper(CGUIControlWrapper& found) : CTypedControlWrapper(found, CONTROL_TYPE_DIALOG) {}
    void Show(std::int32_t speakerTextureHandle, const std::u16string& text, std::int32_t buttonFlags);
};

} // namespace GUI
