#include "game/actions/ComponentActionTree.h"

#include "game/actions/ActionTreeDef.h"
#include "game/world/Archetype.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

using namespace ComponentKeys;

namespace {

// An empty path names no file (on disk it would be the data folder itself).
std::uint64_t TimeOf(const std::string& file)
{
    return file.empty() ? 0 : GetFileModificationTime(file.c_str());
}

} // namespace

// The keys read with the alternative tree.
std::span<const SKey<CComponentActionTreeDef>> CComponentActionTreeDef::Keys()
{
    using T = CComponentActionTreeDef;
    static const SKey<T> keys[] = {
        Name("CHANGE_EVENT", &T::changeEvent, "NONE", &WorldEventIndex),
        Float("CHANGE_RADIUS", &T::changeRadius, -1.0f),
        String("ALT_ACTION_TREE", &T::altPath, ""),
    };
    return keys;
}

CComponentActionTreeDef::CComponentActionTreeDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

CComponentActionTreeDef::~CComponentActionTreeDef()
{
    CComponentActionTreeDef::Clear();
}

bool CComponentActionTreeDef::LoadTree(const std::string& file, std::unique_ptr<CActionTreeNodeDef>& slot)
{
    DefinitionBlock::CDefNodeRef tree;
    if (!LoadDataDefFile(tree, file.c_str()))
        return false;
    slot.reset(CreateRootActionTreeNodeDef(tree, GetArchetypeManager()));
    return slot != nullptr;
}

bool CComponentActionTreeDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName) && params.HasParam("ACTION_TREE");
    if (ok) {
        const char* file = params.GetString("ACTION_TREE", "");
        path = file ? file : "";
        fileTime = TimeOf(path);
        ok = LoadTree(path, root);
    }
    if (params.HasParam("ALT_ACTION_TREE") && ok) {
        ReadKeys(*this, params, Keys());
        altFileTime = TimeOf(altPath);
        const DefinitionBlock::CDefNodeRef names = params.GetChild("CHANGE_ARCHETYPES");
        for (std::uint32_t i = 0; i < names.GetChildCount(); ++i) {
            const char* name = names.GetChildAt(i).GetString("NAME", "");
            changeArchetypes.emplace_back(name ? name : "");
        }
        ok = LoadTree(altPath, altRoot);
    }
    SetLoaded(ok);
    return ok;
}

void CComponentActionTreeDef::Clear()
{
    root.reset();
    altRoot.reset();
    path.clear();
    altPath.clear();
    fileTime = 0;
    altFileTime = 0;
    changeEvent = 1;
    changeArchetypes.clear();
    changeRadius = -1.0f;
    CComponentBrainDef::Clear();
}

bool CComponentActionTreeDef::HasChangedOnDisk() const
{
    return TimeOf(path) != fileTime || TimeOf(altPath) != altFileTime;
}

bool CComponentActionTreeDef::AcquireResources()
{
    bool ok = CComponentBrainDef::AcquireResources();
    for (CActionTreeNodeDef* tree : {root.get(), altRoot.get()}) {
        if (tree)
            ok = tree->AcquireResources() && ok;
    }
    return ok;
}

void CComponentActionTreeDef::ReleaseResources()
{
    if (altRoot)
        altRoot->ReleaseResources();
    if (root)
        root->ReleaseResources();
    CComponentBrainDef::ReleaseResources();
}

CRandom& CComponentActionTree::GetRandom()
{
    CEntity* entity = IComponent::GetEntity();
    CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    CWorld* world = manager ? manager->GetWorld() : nullptr;
    return world ? world->GetRandom() : random;
}

float CComponentActionTree::GetOperandValue(const std::string&, bool& found)
{
    found = false;
    return 0.0f;
}

void CComponentActionTree::GetEntityVariable(CHandle<CEntity>&, const std::string&, bool& found)
{
    found = false;
}

void CComponentActionTree::GetVelocity(CVector3& out)
{
    out = CVector3();
}

CVector3 CComponentActionTree::GetPosition()
{
    const CEntity* entity = IComponent::GetEntity();
    return entity ? entity->GetPosition() : CVector3();
}

CVector3 CComponentActionTree::GetInitialPosition()
{
    return GetPosition();
}
