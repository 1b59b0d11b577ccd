#pragma once
// The definition of one control as a layout file gives it: the keys common to
// every kind, read here, and its child definitions by name. Each kind's
// definition class derives from it and reads its own keys after the base's.

#include "core/defs/DefNode.h"
#include "core/files/RefCounted.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "gui/ControlTypes.h"

#include <cstdint>
#include <map>
#include <string>

namespace GUI {

class CGUIManager;

class CControlDef : public IRefCounted {
public:
    using ChildMap = std::map<std::string, CControlDef*>;

    explicit CControlDef(CGUIManager* manager) : manager(manager) {}
    ~CControlDef() override;

    virtual EGUIControlType GetType() const = 0;
    // Clears first, then reads the common keys in their fixed order.
    virtual void Read(const DefinitionBlock::CDefNodeRef& block);
    // Gives back the sound bank and every child definition; the other fields
    // keep their values until read again.
    virtual void Clear();

    // False for null and for a name already taken (the child is not held);
    // a child without a name is keyed by a generated one.
    bool AddChildDef(CControlDef* child);
    CControlDef* FindChildDef(const std::string& name) const;
    const ChildMap& GetChildDefs() const { return childDefs; }

    const std::string& GetName() const { return name; }
    const CColor& GetColor() const { return colour; }
    const CColor& GetSelectedColor() const { return selectedColour; }
    float GetFader() const { return fader; }
    const CVector2& GetPosition() const { return position; }
    const CVector2& GetSize() const { return size; }
    const CVector2& GetScale() const { return scale; }
    float GetRotation() const { return rotation; }
    std::int32_t GetPriority() const { return priority; }
    EGUIAnchor GetPivot() const { return pivot; }
    EGUIAnchor GetParentPivot() const { return parentPivot; }
    CGUIManager* GetManager() const { return manager; }
    std::int32_t GetLogicButton() const { return logicButton; }
    std::int32_t GetLogicData() const { return logicData; }
    std::int32_t GetBindedKey() const { return bindedKey; }
    std::uint32_t GetLogicParam1() const { return logicParam1; }
    std::uint32_t GetLogicParam2() const { return logicParam2; }
    std::uint32_t GetLogicParam3() const { return logicParam3; }
    bool IsDraggable() const { return draggable; }
    bool IsDragTarget() const { return isDragTarget; }
    bool IsVisible() const { return visible; }
    bool IsEnabled() const { return enabled; }
    bool IgnoresParentColor() const { return ignoreParentColour; }
    bool IgnoresParentVisible() const { return ignoreParentVisible; }
    bool SizesToResolution() const { return sizeToResolution; }
    bool ScalesToResolution() const { return scaleToResolution; }
    bool IsAutoSizeX() const { return autoSizeX; }
    bool IsAutoSizeY() const { return autoSizeY; }
    bool SendsPulsedEvent() const { return sendPulsedEvent; }
    const std::string& GetHelpTooltip() const { return helpTooltip; }
    bool IgnoresCursor() const { return ignoreCursor; }
    float GetScaleReferenceX() const { return scaleReferenceX; }
    bool IsOnlyWithGamepad() const { return onlyWithGamepad; }
    bool IsOnlyWithoutGamepad() const { return onlyWithoutGamepad; }
    bool CapturesGamepadInput() const { return captureGamepadInput; }
    bool HasSelectedColor() const { return hasSelectedColour; }
    const std::string& GetSoundBankPath() const { return soundBankPath; }
    // The sound bank's handle in the sound-bank manager, -1 for none.
    std::int32_t GetSoundBank() const { return soundBank; }

protected:
    // Kinds with a default bank set it before the base Read.
    void SetSoundBankPath(const std::string& path) { soundBankPath = path; }

private:
    ChildMap childDefs;
    std::string name;
    CColor colour = CColor::WHITE;
    CColor selectedColour = CColor::WHITE;
    float fader = 1.0f;
    CVector2 position;
    CVector2 size;
    CVector2 scale{1.0f, 1.0f};
    float rotation = 0.0f;
    std::int32_t priority = 0;
    EGUIAnchor pivot = TOP_LEFT;
    EGUIAnchor parentPivot = TOP_LEFT;
    CGUIManager* manager;
    std::int32_t logicButton = 0;
    std::int32_t logicData = 0;
    std::int32_t bindedKey = 256;
    std::uint32_t logicParam1 = 0;
    std::uint32_t logicParam2 = 0;
    std::uint32_t logicParam3 = 0;
    bool draggable = false;
    bool isDragTarget = false;
    bool visible = true;
    bool enabled = true;
    bool ignoreParentColour = false;
    bool ignoreParentVisible = false;
    bool sizeToResolution = false;
    bool scaleToResolution = false;
    bool autoSizeX = false;
    bool autoSizeY = false;
    bool sendPulsedEvent = false;
    std::string helpTooltip;
    bool ignoreCursor = false;
    float scaleReferenceX = -1.0f;
    bool onlyWithGamepad = false;
    bool onlyWithoutGamepad = false;
    bool captureGamepadInput = false;
    bool hasSelectedColour = false;
    std::string soundBankPath;
    std::int32_t soundBank = -1;
};

} // namespace GUI
