/*
 * Ties the component type values to the client classes that implement them. A small template
 * supplies one building function per class, and the registering function passes their addresses to
 * the factory's setter, one pair at a time. From then on a component can be made from a type
 * value, an owner and a definition, by code that knows none of the concrete headers included here.
 * The code keeps no state of its own: the pairs live in the factory's table, and the components
 * built belong to whoever asked for them.
 */
#include "client/components/ClientComponentRegistry.h"

#include "client/components/ComponentAcceleratorClient.h"
#include "client/components/ComponentAnimationClient.h"
#include "client/components/ComponentAudio.h"
#include "client/components/ComponentAutomaticDoorClient.h"
#include "client/components/ComponentBrainPlayerClient.h"
#include "client/components/ComponentBuffsClient.h"
#include "client/components/ComponentBumperClient.h"
#include "client/components/ComponentCustomizationClient.h"
#include "client/components/ComponentDialogClient.h"
#include "client/components/ComponentDoorClient.h"
#include "client/components/ComponentElectricFenceClient.h"
#include "client/components/ComponentEnergyBallClient.h"
#include "client/components/ComponentFX.h"
#include "client/components/ComponentFocusPoint.h"
#include "client/components/ComponentIncreasingAreaClient.h"
#include "client/components/ComponentLifeTimeClient.h"
#include "client/components/ComponentLight.h"
#include "client/components/ComponentLoaClient.h"
#include "client/components/ComponentMagnetClient.h"
#include "client/components/ComponentOffScreenArrowClient.h"
#include "client/components/ComponentPhysicClient.h"
#include "client/components/ComponentPickupClient.h"
#include "client/components/ComponentPlayerCircle.h"
#include "client/components/ComponentPlayerGUI.h"
#include "client/components/ComponentRayClient.h"
#include "client/components/ComponentShockwaveClient.h"
#include "client/components/ComponentSpawnOnCreateClient.h"
#include "client/components/ComponentSpawnOnDeathClient.h"
#include "client/components/ComponentSpawnOnDestroyClient.h"
#include "client/components/ComponentSpecialEnemyClient.h"
#include "client/components/ComponentTakeDamageClient.h"
#include "client/components/ComponentUpdateMinimap.h"
#include "client/components/ComponentUsableAltarGodClient.h"
#include "client/components/ComponentUsableClient.h"
#include "client/components/ComponentUsableCompoundClient.h"
#include "client/components/ComponentUsableDoorClient.h"
#include "client/components/ComponentUsableLightClient.h"
#include "client/components/ComponentUsableVendorClient.h"
#include "client/components/ComponentVisualization.h"
#include "client/components/ComponentVisualizationEditor.h"
#include "game/components/ClientComponentFactory.h"

#include <new>

namespace {

// Each instantiation has the same signature, so all the addresses fit the one function pointer
// type the setter takes. T must derive from IClientComponent, must not be abstract and needs a
// constructor taking the owner and the definition; a class that misses one of these fails to
// compile when it is named below.
template <typename T> IClientComponent* Construct(CClientEntity* owner, const IComponentDef* def)
{
    // The nothrow form gives null when memory runs out, so the result has to be checked before
    // use. The object is only constructed here; Init is a separate step that can still fail.
    return new (std::nothrow) T(owner, def);
}

} // namespace

// A new component class needs its include above and one line here. The compiler does not check the
// pairing: any Construct address is accepted beside any type value, so a mismatch shows only at
// run time, when a lookup by type finds an object of another class.
void RegisterClientComponents()
{
    SetClientComponentConstructor(COMPONENT_ACCELERATOR, &Construct<CComponentAcceleratorClient>);
    SetClientComponentConstructor(COMPONENT_ANIMATION, &Construct<CComponentAnimationClient>);
    // ClientWorldAccess::PlaySound looks this type up and casts the result to CComponentAudio.
    // With a class registered here that is not one, the cast gives null and sounds are dropped
    // without an error.
    SetClientComponentConstructor(COMPONENT_AUDIO, &Construct<CComponentAudio>);
    SetClientComponentConstructor(COMPONENT_AUTOMATIC_DOOR, &Construct<CComponentAutomaticDoorClient>);
    SetClientComponentConstructor(COMPONENT_BRAIN_PLAYER, &Construct<CComponentBrainPlayerClient>);
    SetClientComponentConstructor(COMPONENT_BUFFS, &Construct<CComponentBuffsClient>);
    SetClientComponentConstructor(COMPONENT_BUMPER, &Construct<CComponentBumperClient>);
    SetClientComponentConstructor(COMPONENT_CUSTOMIZATION, &Construct<CComponentCustomizationClient>);
    SetClientComponentConstructor(COMPONENT_DIALOG, &Construct<CComponentDialogClient>);
    SetClientComponentConstructor(COMPONENT_DOOR, &Construct<CComponentDoorClient>);
    SetClientComponentConstructor(COMPONENT_ELECTRIC_FENCE, &Construct<CComponentElectricFenceClient>);
    SetClientComponentConstructor(COMPONENT_ENERGYBALL, &Construct<CComponentEnergyBallClient>);
    SetClientComponentConstructor(COMPONENT_FOCUS_POINT, &Construct<CComponentFocusPoint>);
    SetClientComponentConstructor(COMPONENT_FX, &Construct<CComponentFX>);
    SetClientComponentConstructor(COMPONENT_INCREASING_AREA, &Construct<CComponentIncreasingAreaClient>);
    SetClientComponentConstructor(COMPONENT_LIFE_TIME, &Construct<CComponentLifeTimeClient>);
    SetClientComponentConstructor(COMPONENT_LIGHT, &Construct<CComponentLight>);
    SetClientComponentConstructor(COMPONENT_LOA, &Construct<CComponentLoaClient>);
    SetClientComponentConstructor(COMPONENT_MAGNET, &Construct<CComponentMagnetClient>);
    SetClientComponentConstructor(COMPONENT_OFFSCREEN_ARROW, &Construct<CComponentOffScreenArrowClient>);
    // Other components reach this one by its type: the accelerator casts it to
    // CComponentPhysicClient to set a velocity, and the animation component casts it to
    // IPhysicClientAccess to read one. A replacement class has to satisfy both casts.
    SetClientComponentConstructor(COMPONENT_PHYSIC, &Construct<CComponentPhysicClient>);
    SetClientComponentConstructor(COMPONENT_PICKUP, &Construct<CComponentPickupClient>);
    SetClientComponentConstructor(COMPONENT_PLAYER_CIRCLE, &Construct<CComponentPlayerCircle>);
    SetClientComponentConstructor(COMPONENT_PLAYER_GUI, &Construct<CComponentPlayerGUI>);
    SetClientComponentConstructor(COMPONENT_RAY, &Construct<CComponentRayClient>);
    SetClientComponentConstructor(COMPONENT_SHOCKWAVE, &Construct<CComponentShockwaveClient>);
    SetClientComponentConstructor(COMPONENT_SPAWN_ON_CREATE, &Construct<CComponentSpawnOnCreateClient>);
    SetClientComponentConstructor(COMPONENT_SPAWN_ON_DEATH, &Construct<CComponentSpawnOnDeathClient>);
    SetClientComponentConstructor(COMPONENT_SPAWN_ON_DESTROY, &Construct<CComponentSpawnOnDestroyClient>);
    SetClientComponentConstructor(COMPONENT_SPECIAL_ENEMY, &Construct<CComponentSpecialEnemyClient>);
    SetClientComponentConstructor(COMPONENT_TAKE_DAMAGE, &Construct<CComponentTakeDamageClient>);
    SetClientComponentConstructor(COMPONENT_UPDATEMINIMAP, &Construct<CComponentUpdateMinimap>);
    // The usable variants have type values of their own, so a usable door is built from its own
    // entry and not from this one or from COMPONENT_DOOR.
    SetClientComponentConstructor(COMPONENT_USABLE, &Construct<CComponentUsableClient>);
    SetClientComponentConstructor(COMPONENT_USABLE_ALTAR_GOD, &Construct<CComponentUsableAltarGodClient>);
    SetClientComponentConstructor(COMPONENT_USABLE_COMPOUND, &Construct<CComponentUsableCompoundClient>);
    SetClientComponentConstructor(COMPONENT_USABLE_DOOR, &Construct<CComponentUsableDoorClient>);
    SetClientComponentConstructor(COMPONENT_USABLE_LIGHT, &Construct<CComponentUsableLightClient>);
    SetClientComponentConstructor(COMPONENT_USABLE_VENDOR, &Construct<CComponentUsableVendorClient>);
    // The animation component looks for its models under this type through IAnimatedModelSource. A
    // class without that interface leaves the graphs with no model to drive.
    SetClientComponentConstructor(COMPONENT_VISUALIZATION, &Construct<CComponentVisualization>);
    SetClientComponentConstructor(COMPONENT_VISUALIZATION_EDITOR, &Construct<CComponentVisualizationEditor>);
}
