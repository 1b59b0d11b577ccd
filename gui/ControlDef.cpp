/*
 * Fills a control definition from a layout block and owns the child definitions below it. Read
 * first empties the object through Clear, then sets the common fields, using a default where a key
 * is absent; some defaults are values read a moment earlier, so the order of reading matters. A
 * sound-bank handle and one reference per child are held until Clear gives them back, on a reread
 * or on destruction.
 */
#include "gui/ControlDef.h"

#include "audio/AudioManager.h"
#include "audio/SoundBank.h"
#include "core/input/InputNames.h"
#include "gui/GUIManager.h"
#include "gui/controls/ButtonActions.h"

#include <cstring>

namespace GUI {

// The derived part is already gone here, so an override of Clear cannot run; a kind that holds
// more must release it in its own destructor.
CControlDef::~CControlDef() { CControlDef::Clear(); }

void CControlDef::Clear()
{
    if (soundBank != -1) {
        // Without a sound-bank manager the bank went with it.
        if (Audio::CSoundBankManager* banks = GetSoundBankManager())
            banks->Release(soundBank);
        soundBank = -1;
    }
    // The member map is emptied before the first Release, so code reached from a dying child finds
    // no stale pointers in it.
    ChildMap children;
    children.swap(childDefs);
    for (auto& [key, child] : children)
        child->Release();
}

void CControlDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    Clear();
    name = block.GetString("NAME", "");
    priority = block.GetInt("PRIORITY", 0);
    visible = block.GetBool("VISIBLE", true);
    enabled = block.GetBool("ENABLE", true);
    ignoreParentColour = block.GetBool("IGNORE_PARENT_COLOR", false);
    ignoreParentVisible = block.GetBool("IGNORE_PARENT_VISIBLE", false);
    sizeToResolution = block.GetBool("SET_SIZE_TO_GAME_RESOLUTION", false);
    scaleToResolution = block.GetBool("SCALE_TO_GAME_RESOLUTION", false);
    scaleReferenceX = block.GetFloat("SCALE_REFERENCE_X", -1.0f);
    onlyWithGamepad = block.GetBool("ONLY_VISIBLE_WITH_GAMEPAD", false);
    onlyWithoutGamepad = block.GetBool("ONLY_VISIBLE_WITHOUT_GAMEPAD", false);
    captureGamepadInput = block.GetBool("CAPTURE_GAMEPAD_INPUT", false);
    colour.r = block.GetFloat("COLOR_R", 1.0f);
    colour.g = block.GetFloat("COLOR_G", 1.0f);
    colour.b = block.GetFloat("COLOR_B", 1.0f);
    colour.a = block.GetFloat("COLOR_A", 1.0f);
    // Each channel defaults to the normal colour's, which must therefore be read first: COLOR_R
    // 0.5 without SELECTED_COLOR_R gives 0.5 for both.
    selectedColour.r = block.GetFloat("SELECTED_COLOR_R", colour.r);
    selectedColour.g = block.GetFloat("SELECTED_COLOR_G", colour.g);
    selectedColour.b = block.GetFloat("SELECTED_COLOR_B", colour.b);
    selectedColour.a = block.GetFloat("SELECTED_COLOR_A", colour.a);
    hasSelectedColour = block.HasParam("SELECTED_COLOR_R") || block.HasParam("SELECTED_COLOR_G") ||
                        block.HasParam("SELECTED_COLOR_B") || block.HasParam("SELECTED_COLOR_A");
    fader = block.GetFloat("FADER", 1.0f);
    position.x = block.GetFloat("POS_X", 0.0f);
    position.y = block.GetFloat("POS_Y", 0.0f);
    rotation = block.GetFloat("ROT", 0.0f);
    // A negative size means automatic, judged per axis. Without SIZE_X the width stays -1 and
    // autoSizeX is set; sized to a screen 1920 wide it becomes 1920 and autoSizeX is false.
    float defaultWidth = -1.0f;
    float defaultHeight = -1.0f;
    if (sizeToResolution && manager) {
        defaultWidth = static_cast<float>(manager->GetScreenWidth());
        defaultHeight = static_cast<float>(manager->GetScreenHeight());
    }
    size.x = block.GetFloat("SIZE_X", defaultWidth);
    size.y = block.GetFloat("SIZE_Y", defaultHeight);
    autoSizeX = size.x < 0.0f;
    autoSizeY = size.y < 0.0f;
    scale.x = block.GetFloat("SCALE_X", 1.0f);
    scale.y = block.GetFloat("SCALE_Y", 1.0f);
    pivot = AnchorFromName(block.GetString("PIVOT", "TOP_LEFT"));
    parentPivot = AnchorFromName(block.GetString("PARENT_PIVOT", "TOP_LEFT"));
    draggable = block.GetBool("DRAGGABLE", false);
    isDragTarget = block.GetBool("ISDRAGTARGET", false);
    logicButton = GuiActionFromName(block.GetString("LOGIC_BUTTON", "NONE"));
    logicData = ButtonActionFromName(block.GetString("LOGIC_DATA", ""));
    bindedKey = KeyFromName(block.GetString("BINDED_KEY", "KEY_INVALID"));
    logicParam1 = block.GetUInt("LOGIC_PARAM1", 0);
    logicParam2 = block.GetUInt("LOGIC_PARAM2", 0);
    logicParam3 = block.GetUInt("LOGIC_PARAM3", 0);
    sendPulsedEvent = block.GetBool("SEND_PULSED_EVENT", false);
    helpTooltip = block.GetString("HELPTOOLTIP", "");
    ignoreCursor = block.GetBool("IGNORE_CURSOR", false);

    // Clear leaves the path alone, so a derived kind's default, or the path of an earlier read,
    // serves when the key is absent. NONE lets a layout refuse that default.
    const std::string previousBank = soundBankPath;
    soundBankPath = block.GetString("SOUND_BANK", previousBank.c_str());
    if (!soundBankPath.empty() && soundBankPath != "NONE")
        if (Audio::CSoundBankManager* banks = GetSoundBankManager())
            soundBank = banks->Acquire(soundBankPath.c_str());
}

bool CControlDef::AddChildDef(CControlDef* child)
{
    if (!child)
        return false;
    // The generated name becomes the map key only; the child's own name stays empty. Without a
    // manager the key is empty too, so just one unnamed child fits.
    std::string key = child->GetName();
    if (key.empty() && manager)
        key = manager->GenerateDefaultName();
    if (childDefs.count(key) != 0)
        return false;
    // Taken after the duplicate test, so a refused child's count is unchanged.
    child->AddRef();
    childDefs.emplace(std::move(key), child);
    return true;
}

CControlDef* CControlDef::FindChildDef(const std::string& childName) const
{
    const auto at = childDefs.find(childName);
    return at == childDefs.end() ? nullptr : at->second;
}

} // namespace GUI
