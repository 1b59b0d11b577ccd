#include "gui/GUIManager.h"

#include "engine/device/Rasterizer.h"
#include "engine/resources/FontManager.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/ControlFactory.h"

#include <cstdio>
#include <new>

namespace GUI {

namespace {

CGUIManager* instance = nullptr;

CControl* BuildTree(CGUIManager* manager, CControlDef* def, std::uint32_t depth)
{
    if (!def || depth >= kMaxControlTreeDepth)
        return nullptr;
    CControl* control = CreateControl(manager, def->GetType());
    if (!control)
        return nullptr;
    control->InitFromDef(def);
    // Name order, from the definition's map.
    for (const auto& [childName, childDef] : def->GetChildDefs())
        if (CControl* child = BuildTree(manager, childDef, depth + 1)) {
            control->AddChild(child);
            child->Release();
        }
    return control;
}

} // namespace

CGUIManager::~CGUIManager() { CGUIManager::Shutdown(); }

bool CGUIManager::Create()
{
    Destroy();
    instance = new (std::nothrow) CGUIManager();
    if (!instance)
        return false;
    if (!instance->Init()) {
        Destroy();
        return false;
    }
    return true;
}

void CGUIManager::Destroy()
{
    delete instance;
    instance = nullptr;
}

bool CGUIManager::Init()
{
    Shutdown();
    if (!CResourceManager::Init())
        return false;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    if (rasterizer && rasterizer->GetWidth() > 0 && rasterizer->GetHeight() > 0) {
        screenWidth = rasterizer->GetWidth();
        screenHeight = rasterizer->GetHeight();
    }
    // Until the game's content holds the default font, labels go without it.
    if (Engine::CFontManager* fonts = rasterizer ? rasterizer->GetFontManager() : nullptr)
        defaultFont = fonts->Acquire(kDefaultFontPath);
    root = CreateControl(this, CONTROL_TYPE_NULL);
    if (!root) {
        Shutdown();
        return false;
    }
    root->SetPivot(CENTER);
    LayOutRoot();
    return true;
}

void CGUIManager::Shutdown()
{
    ReleaseOwnControls();
    if (defaultFont != -1) {
        Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        if (Engine::CFontManager* fonts = rasterizer ? rasterizer->GetFontManager() : nullptr)
            fonts->Release(defaultFont);
        defaultFont = -1;
    }
    CResourceManager::Shutdown();
}

void CGUIManager::ReleaseOwnControls()
{
    tooltipOwner = nullptr;
    if (tooltip) {
        tooltip->Release();
        tooltip = nullptr;
    }
    if (root) {
        root->Release();
        root = nullptr;
    }
}

CGUIDef* CGUIManager::CreateResource(int param) { return new (std::nothrow) CGUIDef(param, this); }

CControl* CGUIManager::CreateControlTree(CControlDef* definition) { return BuildTree(this, definition, 0); }

CControl* CGUIManager::InstantiateGUI(std::int32_t handle)
{
    if (handle == -1)
        return nullptr;
    CGUIDef* layout = GetResource(handle);
    if (!layout || !layout->IsReady())
        return nullptr;
    CControl* control = CreateControlTree(layout->GetRootDef());
    if (control)
        control->SetGUIResource(handle);
    return control;
}

CControl* CGUIManager::InstantiateGUIFile(const char* path)
{
    const std::int32_t handle = Acquire(path);
    if (handle == -1)
        return nullptr;
    CControl* control = InstantiateGUI(handle);
    Release(handle);
    return control;
}

std::string CGUIManager::GenerateDefaultName()
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "DEFAULT_CONTROL_%u", controlCounter++);
    return std::string(buffer);
}

void CGUIManager::Update(float) {}

void CGUIManager::Render() {}

void CGUIManager::SnapInterpolation()
{
    if (root)
        root->SnapInterpolation();
}

bool CGUIManager::SetResolution(std::uint32_t width, std::uint32_t height)
{
    if (width == screenWidth && height == screenHeight)
        return true;
    screenWidth = width;
    screenHeight = height;
    LayOutRoot();
    return true;
}

void CGUIManager::LayOutRoot()
{
    if (!root)
        return;
    const float width = static_cast<float>(screenWidth);
    const float height = static_cast<float>(screenHeight);
    root->SetPositionImmediate(CVector2(width * 0.5f, height * 0.5f));
    root->SetSizeImmediate(CVector2(width, height));
    root->SetScaleImmediate(CVector2(1.0f, 1.0f));
}

void CGUIManager::HideHelpTooltip(CControl* control)
{
    if (tooltip && control && control == tooltipOwner)
        tooltip->SetVisible(false);
}

} // namespace GUI

bool CreateGUIManager() { return GUI::CGUIManager::Create(); }

void DestroyGUIManager() { GUI::CGUIManager::Destroy(); }

GUI::CGUIManager* GetGUIManager() { return GUI::instance; }
