#pragma once
// Release of the physics bodies and entities a component owns, shared by the
// components' Deinit.

#include "game/world/Handle.h"

class CEntity;
class CPhysicBody;
class CPhysicWorld;
class CRandom;

// Destroys the body through the world that made it and clears the pointer;
// nothing for null.
void DestroyOwnedBody(CPhysicBody*& body);
// Destroys the entity the handle holds, when it is still alive, through the
// owner's entity manager, and empties the handle. An entity already gone is
// left alone.
void DestroyOwnedEntity(CEntity* owner, CHandle<CEntity>& handle);
// The world's generator of the entity, or the global one without a world.
CRandom& ComponentRandom(CEntity* entity);
// A value in [low, high] from the generator.
float RandomBetween(CRandom& random, float low, float high);
// The physics world of the entity's world when it is ready; null otherwise.
CPhysicWorld* ComponentPhysicWorld(const CEntity* entity);
