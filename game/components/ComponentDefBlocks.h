#pragma once
// What many component definitions read alike: the name tables their name
// keys are looked up in, the STATSMODIF, BUFF and DROP_GROUP blocks, the
// resource names they hold as handles, the archetypes they acquire by name
// and the collision shapes they make in Load.
//
// Name tables (each an FNameIndex for ComponentKeys::Name):
//   CollisionShapeKey  NULL 0, SPHERE 1, BOX 2, CYLINDER 3, CAPSULE 4, CONVEX 5; else 0
//   TeamRelationKey    ALL 0, SAME 1, OPPOSITE 2; else 0
//   WorldEventKey      the world events, "NONE" at 1; else 0
//   PersistentEventKey NONE 0 ... Q3_CANNONS_MAGNET_DISABLED 4; else 0
//   EntityEventKey     the 43 entity events; empty or unknown 44 (no event)
//   DropTypeKey        NULL 0, VOID 1 ... MEDAL 7; else 0 (NULL)
//
// Blocks, each read from the definition's PARAMS node:
//   ReadStatsModifBlock  STATSMODIF into a stat-modifier list; the Load
//                        result becomes the list's
//   ReadBuffBlock        BUFF into a buff list; the Load result becomes
//                        whether the game info was there to look buffs up
//   ReadDropGroup        a DROP_GROUP-shaped block into a drop-type mask and
//                        optionally a probability table
//
// Resource handles: -1 until AcquireDefResource, and again after
// ReleaseDefResource. An empty name acquires nothing and succeeds; a name
// that resolves to none (or no manager to ask) fails.

#include "core/defs/DefNode.h"
#include "core/math/Vector3.h"
#include "game/rules/ProbElem.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

class CArchetypeManager;
class CPhysicShape;
class CPhysicWorld;
class IBuffRegister;
class IResourceManager;
class IStatModifierRegister;

namespace DefBlocks {

// --- name tables -----------------------------------------------------------

std::int32_t CollisionShapeKey(const char* name);
std::int32_t TeamRelationKey(const char* name);
std::int32_t WorldEventKey(const char* name);
std::int32_t PersistentEventKey(const char* name);
std::int32_t EntityEventKey(const char* name);
std::int32_t DropTypeKey(const char* name);

// --- shared blocks ---------------------------------------------------------

// When params has a STATSMODIF block, reads it into the list and sets result
// to what the reading gave; without the block result is left alone. Gives
// whether the block was there.
bool ReadStatsModifBlock(const DefinitionBlock::CDefNodeRef& params, IStatModifierRegister& modifiers, bool& result);

// When params has a BUFF block, reads it into the list with the manager's
// game info and sets result to whether that game info exists; without the
// block result is left alone. Gives whether the block was there. The
// archetype's name goes into the report of a buff the game info lacks.
bool ReadBuffBlock(const DefinitionBlock::CDefNodeRef& params, IBuffRegister& buffs, const CArchetypeManager* manager,
                   bool& result, const std::string& archetypeName = std::string());

// The probability a drop group gives each drop type, one entry per type,
// ordered by type.
using DropProbabilities = std::map<SProbDropType, float>;

// Reads a drop group: one unnamed child per entry with DROP_TYPE (a drop-type
// name, defaultType when absent) and optional PROBABILITY. Every entry sets
// bit (1 << type) in mask; with a table, an entry that has PROBABILITY stores
// it for its type, a later entry of the same type replacing an earlier one.
// Bits are added to what mask holds (a definition clears it in its Clear).
void ReadDropGroup(const DefinitionBlock::CDefNodeRef& block, std::uint32_t& mask, DropProbabilities* probabilities,
                   const char* defaultType = "VOID");

// Every archetype of every drop type set in mask is loaded in the manager's
// archetypes; a type without entries counts as ready, and so does a mask
// when there are no drop tables. False without a manager for a non-empty mask.
bool AreDropTypesReady(const CArchetypeManager* manager, std::uint32_t mask);

// --- resources -------------------------------------------------------------

enum class EResource : std::uint8_t {
    MODEL,
    DECAL,
    ANIM_GRAPH,
    PARTICLE_SYSTEM,
    RAY,
    TEXTURE,
    GUI,
    SOUND_BANK,
    DEBRIS,
};

// The resource manager of the kind, through the archetype manager's meta
// manager; null when any link is missing.
IResourceManager* ResourceManagerOf(const CArchetypeManager* manager, EResource kind);

// Resolves the name to handle (-1 first). True for an empty name (handle
// stays -1) and for a name that resolved; false when it resolved to none.
bool AcquireDefResource(const CArchetypeManager* manager, EResource kind, const std::string& name,
                        std::int32_t& handle);
// Gives the handle back when it holds one; handle is -1 afterwards.
void ReleaseDefResource(const CArchetypeManager* manager, EResource kind, std::int32_t& handle);

// Acquires each named archetype; every name is tried, so that the matching
// release stays balanced, and an empty or null name is skipped. False when
// one fails or there is no manager to ask for a name.
bool AcquireArchetypes(CArchetypeManager* manager, std::initializer_list<const char*> names);
// Releases the names in the reverse order, skipping the empty ones.
void ReleaseArchetypes(CArchetypeManager* manager, std::initializer_list<const char*> names);

// --- shapes ----------------------------------------------------------------

// A new shape of the kind from a full size: a sphere of radius size.x / 2, a
// box of the size, a cylinder or capsule of radius size.x / 2 and height
// size.y. Null for NULL, CONVEX, an unknown kind, no world, or when the world
// cannot make it.
CPhysicShape* CreateShape(CPhysicWorld* world, std::int32_t kind, const CVector3& size);
// Drops one reference and nulls the pointer.
void ReleaseShape(CPhysicShape*& shape);

} // namespace DefBlocks
