#pragma once
// The definition of a compound: a component of one family (B) that carries a
// whole set of that family's definitions, read from SUB_COMPONENTS inside its
// PARAMS and filed under their own types, so that one entity can run several
// members of the family side by side. Def is the family's definition class, C
// the compound's own type.

#include "core/defs/DefNode.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentType.h"

#include <memory>
#include <new>
#include <string>

class CArchetypeManager;
class IComponentDef;

template <typename Def, EComponentType B, EComponentType C> class CComponentCompoundDef : public Def {
public:
    explicit CComponentCompoundDef(CArchetypeManager* manager) : Def(manager) {}
    ~CComponentCompoundDef() override { CComponentCompoundDef::Clear(); }

    // The family's keys first; then the sub-definitions. A missing
    // SUB_COMPONENTS block gives an empty set; a sub-definition of another
    // family, a repeated sub-type or one that fails fails the whole load.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        bool ok = Def::Load(params, archetypeName);
        if (ok) {
            subDefs.reset(new (std::nothrow) CComponentDefSet(B));
            ok = subDefs && subDefs->Load(this->GetArchetypeManager(), params.GetChild("SUB_COMPONENTS"), archetypeName);
        }
        this->SetLoaded(ok);
        return ok;
    }
    // Releases the sub-definitions with their set.
    void Clear() override
    {
        subDefs.reset();
        Def::Clear();
    }

    EComponentType GetType() const override { return C; }
    EComponentType GetBaseType() const override { return B; }
    // The parts are those of the sub-definitions: a compound without any
    // makes no component.
    bool HasClientPart() const override { return subDefs && subDefs->HasClientPart(); }
    bool HasServerPart() const override { return subDefs && subDefs->HasServerPart(); }
    bool HasChangedOnDisk() const override { return subDefs && subDefs->HasChangedOnDisk(); }
    // Itself for its own type, else one of its sub-definitions.
    const IComponentDef* FindDef(EComponentType containerType, EComponentType wantedType) const override
    {
        if (const IComponentDef* def = Def::FindDef(containerType, wantedType))
            return def;
        return subDefs ? subDefs->FindDef(containerType, wantedType) : nullptr;
    }
    // Both halves always run, so that the release drops both; the answer is
    // true only when both hold.
    bool AcquireResources() override
    {
        const bool own = Def::AcquireResources();
        const bool subs = subDefs ? subDefs->AcquireResources() : true;
        return own && subs;
    }
    void ReleaseResources() override
    {
        if (subDefs)
            subDefs->ReleaseResources();
        Def::ReleaseResources();
    }

    // Null until Load.
    const CComponentDefSet* GetSubDefs() const { return subDefs.get(); }

private:
    std::unique_ptr<CComponentDefSet> subDefs;
};
