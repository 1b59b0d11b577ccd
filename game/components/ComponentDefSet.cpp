/*
 * Builds, shares and releases a group of component definitions, held in a map for lookup by key
 * and in a vector for ordered walks. Load and InheritFrom add to both together and then sort the
 * vector, and Clear empties both, so the two always hold the same definitions. Load comes before
 * InheritFrom: inheriting skips keys already present, while loading a key already present fails.
 */
#include "game/components/ComponentDefSet.h"

#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"

#include <algorithm>

EComponentType CComponentDefSet::KeyOf(const IComponentDef& def) const
{
    return IsTopLevel() ? def.GetBaseType() : def.GetType();
}

bool CComponentDefSet::Load(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& block,
                            const std::string& archetypeName)
{
    bool ok = true;
    const std::uint32_t count = block.GetChildCount();
    // Room for the definitions already held plus one per child, so push_back does not reallocate
    // during the loop.
    defs.reserve(defs.size() + count);
    for (std::uint32_t i = 0; i < count && ok; ++i) {
        IComponentDef* def = CreateComponentDef(manager, block.GetChildAt(i), archetypeName);
        ok = def != nullptr;
        // The null test comes first, since GetBaseType() is called on the definition.
        if (ok && !IsTopLevel() && def->GetBaseType() != requiredBaseType) {
            ok = false;
            delete def;
            continue;
        }
        if (!ok)
            continue;
        const EComponentType key = KeyOf(*def);
        if (defsByKey.contains(key)) {
            ok = false;
            // Nothing else has seen it: not through the count.
            delete def;
            continue;
        }
        // No AddRef: the reference made by CreateComponentDef becomes the set's own.
        defsByKey[key] = def;
        defs.push_back(def);
    }
    SortByOrderKey();
    return ok;
}

bool CComponentDefSet::InheritFrom(const CComponentDefSet* base)
{
    if (base) {
        for (IComponentDef* def : base->defs) {
            // Uses this set's filing rule, not the base's, so both should have the same required
            // base type.
            const EComponentType key = KeyOf(*def);
            if (defsByKey.contains(key))
                continue;
            def->AddRef();
            defsByKey[key] = def;
            defs.push_back(def);
        }
    }
    SortByOrderKey();
    return base != nullptr;
}

void CComponentDefSet::SortByOrderKey()
{
    std::stable_sort(defs.begin(), defs.end(), [this](const IComponentDef* a, const IComponentDef* b) {
        return ComponentTypeOrderKey(KeyOf(*a)) < ComponentTypeOrderKey(KeyOf(*b));
    });
}

bool CComponentDefSet::AcquireResources()
{
    bool ok = true;
    // The call stands left of && so that a failure cannot short-circuit it: results of true,
    // false, true still make three calls and give false.
    for (IComponentDef* def : defs)
        ok = def->AcquireCounted() && ok;
    return ok;
}

void CComponentDefSet::ReleaseResources()
{
    for (auto it = defs.rbegin(); it != defs.rend(); ++it)
        (*it)->ReleaseCounted();
}

IComponentDef* CComponentDefSet::GetDef(EComponentType key) const
{
    const auto found = defsByKey.find(key);
    return found == defsByKey.end() ? nullptr : found->second;
}

const IComponentDef* CComponentDefSet::FindDef(EComponentType containerType, EComponentType wantedType) const
{
    if (const IComponentDef* def = GetDef(wantedType))
        return def;
    // If both types are equal this lookup fails like the first, and the result is null.
    const IComponentDef* container = GetDef(containerType);
    return container ? container->FindDef(containerType, wantedType) : nullptr;
}

bool CComponentDefSet::HasClientPart() const
{
    return std::any_of(defs.begin(), defs.end(), [](const IComponentDef* def) { return def->HasClientPart(); });
}

bool CComponentDefSet::HasServerPart() const
{
    return std::any_of(defs.begin(), defs.end(), [](const IComponentDef* def) { return def->HasServerPart(); });
}

bool CComponentDefSet::HasChangedOnDisk() const
{
    return std::any_of(defs.begin(), defs.end(), [](const IComponentDef* def) { return def->HasChangedOnDisk(); });
}

bool CComponentDefSet::IsClientOnly() const
{
    return std::all_of(defs.begin(), defs.end(), [](const IComponentDef* def) { return def->IsClientOnly(); });
}

void CComponentDefSet::Clear()
{
    // Emptied first, so that a definition's destructor never finds itself here.
    std::vector<IComponentDef*> released;
    // After the swap the member vector is empty, which also makes a second Clear harmless.
    released.swap(defs);
    defsByKey.clear();
    for (auto it = released.rbegin(); it != released.rend(); ++it)
        (*it)->Release();
}
