#pragma once
// Helpers of the GUI tests: definition trees read from layout text, and a
// control kind made for the tests that queues one rectangle of its absolute
// placement and colour before its children draw.

#include "core/defs/DefNode.h"
#include "engine/draw2d/Primitives2D.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/ControlFactory.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "tests/engine/fonts/FontTestUtil.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace GUITest {

using PackFiles = std::vector<std::pair<std::string, std::string>>;

// What the manager's Init loads: the default font, the five message-box
// layouts and a help tooltip of plain containers (the kinds the tests have).
inline PackFiles ManagerFiles(bool withFont = true, int boxLayouts = GUI::CGUIManager::kMsgBoxLayoutCount)
{
    PackFiles files;
    if (withFont)
        files.emplace_back(GUI::CGUIManager::kDefaultFontPath,
                           FontTest::AsText(FontTest::MakeFontFile({{'A', 0, 8.0f}}, 1, 1)));
    for (int i = 0; i < boxLayouts; ++i)
        files.emplace_back(GUI::CGUIManager::kMsgBoxLayouts[i], "*TYPE \"NULL\" *NAME \"Box\"\n");
    files.emplace_back(GUI::CGUIManager::kHelpTooltipPath,
                       "*CHILDREN { { *NAME \"TooltipBack\" } { *NAME \"TooltipText\" *SIZE_X 60 *SIZE_Y 12 } }\n");
    return files;
}

// The rasterizer on the recording device with the manager's files in a
// pack; tests add their own packs and run the manager's Init.
class ManagerFixture : public TexturesTest::TextureManagerFixture {
protected:
    void SetUp() override
    {
        TextureManagerFixture::SetUp();
        ASSERT_TRUE(Start());
        WritePack(ManagerFiles());
    }
    void TearDown() override
    {
        manager.Shutdown();
        TextureManagerFixture::TearDown();
    }

    GUI::CGUIManager manager;
};

// The definition tree of layout text (one reference, the caller's), or null.
inline GUI::CControlDef* ReadTree(GUI::CGUIManager& manager, const std::string& text)
{
    DefinitionBlock::CDefNodeRef file;
    if (!file.LoadDefFromMemory("GUI/Test.gui", text.data(), text.size(), -1))
        return nullptr;
    return GUI::ReadControlDefTree(&manager, file);
}

// The control tree of layout text, or null.
inline GUI::CControl* BuildTree(GUI::CGUIManager& manager, const std::string& text)
{
    GUI::CControlDef* def = ReadTree(manager, text);
    GUI::CControl* control = manager.CreateControlTree(def);
    if (def)
        def->Release();
    return control;
}

class CRectControl : public GUI::CControl {
public:
    CRectControl(GUI::CGUIManager* manager, Engine::CPrimitives2D* primitives, const std::string& controlName)
        : CControl(manager), primitives(primitives)
    {
        SetName(controlName);
    }
    GUI::EGUIControlType GetControlType() const override { return GUI::CONTROL_TYPE_PRIMITIVE; }
    void Render() override
    {
        if (!IsDrawn())
            return;
        // The rectangle spanned from the top-left corner: its centre is half
        // of each turned side away.
        const CVector2& corner = GetAbsolutePosition();
        const CVector2& extent = GetAbsoluteSize();
        const CVector2 centre = GUI::ComputeAnchoredPosition(GUI::CENTER, corner, GetAbsoluteRotation(), extent,
                                                             CVector2(1.0f, 1.0f));
        if (primitives)
            primitives->AddRect(centre, extent, GetAbsoluteRotation(), GetAbsoluteColor(), 4, 5);
        CControl::Render();
    }

private:
    Engine::CPrimitives2D* primitives;
};

// A control placed in code that records what the input dispatch and the
// manager call on it into a shared log ("<what>:<name>"), then does what the
// base does. Consumes key events when told to.
class CProbe : public GUI::CControl {
public:
    CProbe(GUI::CGUIManager* manager, const std::string& controlName, std::vector<std::string>* log = nullptr)
        : CControl(manager), log(log)
    {
        SetName(controlName);
    }
    void Place(const CVector2& corner, const CVector2& extent, std::int32_t newPriority = 0)
    {
        SetPositionImmediate(corner);
        SetSizeImmediate(extent);
        SetPriority(newPriority);
    }
    GUI::EGUIControlType GetControlType() const override { return GUI::CONTROL_TYPE_NULL; }
    void OnHoverBegin(bool propagate) override
    {
        ++hoverBegins;
        CControl::OnHoverBegin(propagate);
    }
    void OnHoverEnd(bool propagate) override
    {
        ++hoverEnds;
        CControl::OnHoverEnd(propagate);
    }
    void OnPress() override
    {
        ++presses;
        CControl::OnPress();
    }
    void OnActivate(std::int32_t value) override
    {
        activations.push_back(value);
        CControl::OnActivate(value);
    }
    bool HandleInput(const SInputEvent& event, bool handled) override
    {
        Note("input");
        kinds.push_back(event.kind);
        const bool consumed = CControl::HandleInput(event, handled);
        return consumed || (consumeKeys && event.kind == EV_KEY_PRESSED);
    }
    void ResetInputState() override
    {
        Note("reset");
        CControl::ResetInputState();
    }
    void Update(float dt) override
    {
        Note("update");
        CControl::Update(dt);
    }
    void Render() override
    {
        Note("render");
        CControl::Render();
    }
    void OnResolutionChanged() override
    {
        ++resolutionChanges;
        CControl::OnResolutionChanged();
    }

    int hoverBegins = 0;
    int hoverEnds = 0;
    int presses = 0;
    int resolutionChanges = 0;
    std::vector<std::int32_t> activations;
    std::vector<std::int32_t> kinds;
    bool consumeKeys = false;

private:
    void Note(const char* what)
    {
        if (log)
            log->push_back(std::string(what) + ":" + GetName());
    }
    std::vector<std::string>* log;
};

// A new probe as a child of the parent, released to the parent's hold.
inline CProbe* AddProbe(GUI::CControl& parent, const std::string& name, const CVector2& corner,
                        const CVector2& extent, std::int32_t priority = 0, std::vector<std::string>* log = nullptr)
{
    auto* child = new CProbe(parent.GetManager(), name, log);
    child->Place(corner, extent, priority);
    const bool added = parent.AddChild(child);
    child->Release();
    return added ? child : nullptr;
}

// Every GUI event broadcast, in order.
class CEventLog : public GUI::IGUIEventListener {
public:
    struct SEntry {
        std::int32_t type;
        GUI::CControl* sender;
        std::int32_t value;
    };
    void OnGUIEvent(const GUI::SGUIEvent& event) override
    {
        events.push_back({event.GetType(), event.GetSender(), event.GetValue()});
        if (onEvent)
            onEvent(event);
    }
    int Count(std::int32_t type) const
    {
        int count = 0;
        for (const SEntry& entry : events)
            count += entry.type == type;
        return count;
    }
    std::vector<SEntry> events;
    std::function<void(const GUI::SGUIEvent&)> onEvent;
};

inline SInputEvent MakeEvent(std::int32_t kind, std::int32_t code = 0, std::int32_t pad = 0)
{
    SInputEvent event;
    event.Set(kind, code, pad);
    return event;
}

// A child of the parent, released to the parent's hold.
inline CRectControl* AddRect(GUI::CControl& parent, Engine::CPrimitives2D* primitives, const std::string& name)
{
    auto* child = new CRectControl(parent.GetManager(), primitives, name);
    const bool added = parent.AddChild(child);
    child->Release();
    return added ? child : nullptr;
}

} // namespace GUITest
