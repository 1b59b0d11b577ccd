/*
 * Passes the client world's requests on to the rasterizer, GUI, audio, text, file and input
 * managers. The managers are looked up again on each call and no pointer to them is kept here, so
 * a call always works with what exists at that moment. When a manager is missing, a setter does
 * nothing and a getter gives a neutral value. LoadGUI hands the world an object it owns: either a
 * loaded layout with an announcer view of its root, or a silent one when there is no GUI manager.
 */
#include "frontend/ClientWorldEngineServices.h"

#include "audio/AudioContext.h"
#include "audio/AudioManager.h"
#include "core/TextTable.h"
#include "core/files/FileSystem.h"
#include "core/input/InputManager.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/LightManager.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"

#include <string>

namespace {

// Null either without a rasterizer or when the rasterizer has no environment manager; callers need
// only the one test.
Engine::CEnvironmentManager* Environment()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetEnvironmentManager() : nullptr;
}

Engine::CLightManager* Lights()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetLightManager() : nullptr;
}

// A loaded layout the world owns; the announcer operations reach its root
// only when the root is an announcer.
class CLoadedWorldGUI final : public IClientWorldGUI {
public:
    // The pointer must not be null, because it is dereferenced here; LoadGUI checks it first. The
    // announcer is built from wrapper and not from loaded, which is empty after the move.
    explicit CLoadedWorldGUI(std::unique_ptr<GUI::CGUIControlWrapper> loaded)
        : wrapper(std::move(loaded)), announcer(*wrapper)
    {
    }
    void Update(float dt) override { wrapper->Update(dt); }
    void Interpolate(float dt, float alpha) override { wrapper->Interpolate(dt, alpha); }
    void Render() override { wrapper->Render(); }
    bool IsAnnouncer() const override { return announcer.IsOfKind(); }
    void Announce(const std::u16string& text, const CColor& colour) override
    {
        if (announcer.IsOfKind())
            announcer.Announce(text, colour);
    }
    void Clear() override
    {
        if (announcer.IsOfKind())
            announcer.Clear();
    }

private:
    // Must stay declared above announcer: members are built in declaration order, and announcer
    // needs this one filled.
    std::unique_ptr<GUI::CGUIControlWrapper> wrapper;
    GUI::CGUIAnnouncerWrapper announcer;
};

// A headless world's announcer: it takes every announcement and shows none.
class CUndrawnWorldGUI final : public IClientWorldGUI {
public:
    void Update(float) override {}
    void Interpolate(float, float) override {}
    void Render() override {}
    // Says yes although nothing is drawn, so a world that insists on an announcer accepts this
    // one.
    bool IsAnnouncer() const override { return true; }
    void Announce(const std::u16string&, const CColor&) override {}
    void Clear() override {}
};

} // namespace

std::uint32_t CEngineClientWorldServices::GetEnvironmentTemplateCount() const
{
    Engine::CEnvironmentManager* environment = Environment();
    return environment ? static_cast<std::uint32_t>(environment->GetTemplateCount()) : 0;
}

void CEngineClientWorldServices::BlendEnvironmentToTemplate(std::uint32_t index, float seconds)
{
    if (Engine::CEnvironmentManager* environment = Environment())
        environment->BlendToTemplate(index, seconds);
}

void CEngineClientWorldServices::TriggerLightning()
{
    if (Engine::CEnvironmentManager* environment = Environment())
        environment->TriggerLightning();
}

void CEngineClientWorldServices::SetEnvironmentTimeScale(float scale)
{
    if (Engine::CEnvironmentManager* environment = Environment())
        environment->SetTimeScale(scale);
}

float CEngineClientWorldServices::GetLightFactor() const
{
    Engine::CLightManager* lights = Lights();
    // 1.0 leaves light unscaled. Nothing is remembered without a light manager: after
    // SetLightFactor(0.5f) this still returns 1.0.
    return lights ? lights->GetLightScale() : 1.0f;
}

void CEngineClientWorldServices::SetLightFactor(float factor)
{
    if (Engine::CLightManager* lights = Lights())
        lights->SetLightScale(factor);
}

void CEngineClientWorldServices::SetListenerPosition(const CVector3& position)
{
    CAudioManager* audio = GetAudioManager();
    if (Audio::CAudioContext* context = audio ? audio->GetAudioContext() : nullptr)
        context->SetListenerPosition(position);
}

// Without a manager the path is not even looked at, so a null path also yields the silent GUI.
// With a manager, a null path or a failed load returns null, which the caller has to test for.
std::unique_ptr<IClientWorldGUI> CEngineClientWorldServices::LoadGUI(const char* path)
{
    GUI::CGUIManager* manager = GetGUIManager();
    if (!manager)
        return std::make_unique<CUndrawnWorldGUI>();
    std::unique_ptr<GUI::CGUIControlWrapper> loaded(path ? manager->LoadGUI(path) : nullptr);
    if (!loaded)
        return nullptr;
    return std::make_unique<CLoadedWorldGUI>(std::move(loaded));
}

// The null test comes before the file system lookup, so a null path is refused in a headless run
// too. The disk is asked only when the packs do not have the file.
bool CEngineClientWorldServices::HasGUIFile(const char* path) const
{
    if (!path)
        return false;
    CFileSystem* files = GetFileSystem();
    // Without a file system nothing loads from packs: the headless world
    // draws no GUI and starts all the same.
    return !files || files->IsInPack(path) || files->DiskFileExists(path);
}

std::u16string CEngineClientWorldServices::GetLocalisedText(const char* key) const
{
    // A std::string must not be built from a null pointer, so a null key is looked up as an empty
    // one.
    const std::string wanted = key ? key : "";
    if (const CTextTable* table = GetTextTable())
        return table->GetText(wanted.c_str());
    // Widens the key one char at a time: "MENU" comes back as the same four characters.
    return std::u16string(wanted.begin(), wanted.end());
}

void CEngineClientWorldServices::AddGUIListener(GUI::IGUIEventListener* listener)
{
    if (GUI::CGUIManager* manager = GetGUIManager())
        manager->AddEventListener(listener);
}

void CEngineClientWorldServices::RemoveGUIListener(GUI::IGUIEventListener* listener)
{
    if (GUI::CGUIManager* manager = GetGUIManager())
        manager->RemoveEventListener(listener);
}

void CEngineClientWorldServices::AddInputReceiver(IInputReceiver* receiver)
{
    if (CInputManager* input = GetInputManager())
        input->AddReceiver(receiver);
}

void CEngineClientWorldServices::RemoveInputReceiver(IInputReceiver* receiver)
{
    if (CInputManager* input = GetInputManager())
        input->RemoveReceiver(receiver);
}

IDbgDraw* CEngineClientWorldServices::GetDebugDraw()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetDbgDraw() : nullptr;
}
