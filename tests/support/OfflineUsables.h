/*
 * Lets the client's usable and door components run without a GUI or renderer by overriding the
 * hooks through which they load panels, models, particles and boxes. The hooks hand back recording
 * panels, wrappers around nullptr or plain success, while the inherited logic stays in charge.
 * Each component class calls Deinit in its own destructor. The table at the end pairs component
 * types with functions that construct these classes, which is how a component set can pick them
 * up.
 */
#pragma once
// The usable and door client classes with their layouts, boxes and models
// replaced by bare stand-ins, for component sets built where there is no GUI
// manager or renderer (set and factory tests, the client-world fuzz target).
// Everything else is the game's own behaviour.

#include "client/components/ComponentAutomaticDoorClient.h"
#include "client/components/ComponentDoorClient.h"
#include "client/components/ComponentUsableCompoundClient.h"
#include "client/components/ComponentUsableDoorClient.h"
#include "client/components/ComponentUsableVendorClient.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/ClientComponentFactory.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "tests/support/RecordingPanel.h"

#include <memory>
#include <string>

namespace OfflineUsables {

// Used as the root control in CVendor's wrapper, where a control object is needed but no layout is
// loaded.
class CPlainControl final : public GUI::CControl {
public:
    using GUI::CControl::CControl;
    GUI::EGUIControlType GetControlType() const override { return GUI::CONTROL_TYPE_NULL; }
};

class CCompound final : public CComponentUsableCompoundClient {
public:
    using CComponentUsableCompoundClient::CComponentUsableCompoundClient;
    // Deinit is called here and not left to a base destructor: virtual calls made during it still
    // reach this class's overrides, whereas in a base destructor they would resolve to the base
    // versions. The other classes below do the same for that reason.
    ~CCompound() override { Deinit(); }

protected:
    std::unique_ptr<IClientPanel> LoadPanel(std::int32_t, const char* layout) override
    {
        // The requested layout name is kept in the panel, so a test can check which one was asked
        // for. It becomes a std::string, so it must not be null.
        return std::make_unique<CRecordingPanel>(layout);
    }
    Engine::CEngineParticleWrapper* CreateParticles(std::int32_t, const std::string&) override
    {
        // The component receives a non-null wrapper with no particle effect behind it; the
        // requested name is dropped.
        return new Engine::CEngineParticleWrapper(nullptr);
    }
};

class CVendor final : public CComponentUsableVendorClient {
public:
    using CComponentUsableVendorClient::CComponentUsableVendorClient;
    ~CVendor() override { Deinit(); }

protected:
    GUI::CGUIControlWrapper* LoadVendorGUI() override
    {
        auto* root = new CPlainControl(nullptr);
        auto* wrapper = new GUI::CGUIControlWrapper(root, nullptr);
        // Gives up this function's own reference, and only after the wrapper has been built on the
        // control; released earlier, the control could be gone before the wrapper received it.
        root->Release();
        return wrapper;
    }
    // Listening and adding items report success, so the component carries on as if the shop had
    // accepted them, though no item is kept.
    bool Listen(bool) override { return true; }
    bool AddShopItem(std::uint16_t, const std::string&, std::uint16_t) override { return true; }
    void ShowShop(std::int32_t, float, float) override {}
};

class CUsableDoor final : public CComponentUsableDoorClient {
public:
    using CComponentUsableDoorClient::CComponentUsableDoorClient;
    ~CUsableDoor() override { Deinit(); }

protected:
    // Reports an opened box, so the component follows its success path while showing, hiding and
    // closing have no effect.
    bool OpenBox() override { return true; }
    void ShowBox() override {}
    void HideBox() override {}
    void CloseBox() override {}
};

class CDoor final : public CComponentDoorClient {
public:
    using CComponentDoorClient::CComponentDoorClient;
    ~CDoor() override { Deinit(); }

protected:
    Engine::CEngineModelWrapper* CreateModel(std::int32_t) override { return new Engine::CEngineModelWrapper(nullptr); }
    Engine::CEngineParticleWrapper* CreateParticles(EParticles, std::int32_t) override
    {
        return new Engine::CEngineParticleWrapper(nullptr);
    }
    std::unique_ptr<IClientPanel> LoadPanel(std::int32_t) override
    {
        // This hook receives no layout name, so the panel is given a fixed one for tests to read.
        return std::make_unique<CRecordingPanel>("GUI/NoEnemyFree.gui");
    }
    bool OpenBox(const std::string&) override { return true; }
    void ShowBox() override {}
    void HideBox() override {}
    void CloseBox() override {}
};

class CAutomaticDoor final : public CComponentAutomaticDoorClient {
public:
    using CComponentAutomaticDoorClient::CComponentAutomaticDoorClient;
    ~CAutomaticDoor() override { Deinit(); }

protected:
    Engine::CEngineModelWrapper* CreateModel(std::int32_t) override { return new Engine::CEngineModelWrapper(nullptr); }
    std::unique_ptr<IClientPanel> LoadPanel(std::int32_t) override
    {
        return std::make_unique<CRecordingPanel>("GUI/UsableLocked.gui");
    }
};

// Each instantiation is an ordinary function with one shared signature, so its address fits the
// constexpr table below. The object comes from new and is handed to the caller as a raw pointer.
template <typename T> IClientComponent* Make(CClientEntity* owner, const IComponentDef* def) { return new T(owner, def); }

// The types and their stand-in constructors.
struct SClass {
    EComponentType type;
    FClientComponentConstructor constructor;
};
// Each type must stand beside its matching class. The constructors all return IClientComponent*,
// so the compiler accepts a swapped pair.
inline constexpr SClass kClasses[] = {
    {COMPONENT_USABLE_COMPOUND, &Make<CCompound>}, {COMPONENT_USABLE_VENDOR, &Make<CVendor>},
    {COMPONENT_USABLE_DOOR, &Make<CUsableDoor>},   {COMPONENT_DOOR, &Make<CDoor>},
    {COMPONENT_AUTOMATIC_DOOR, &Make<CAutomaticDoor>},
};

} // namespace OfflineUsables
