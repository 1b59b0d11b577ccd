#pragma once
// The component definitions of one archetype, or of one compound definition:
// made from a COMPONENTS (or SUB_COMPONENTS) block, filed by key type, kept in
// order-key order, with one reference held on each.
//
// A top-level set (required base type 0) files every definition under its
// base type, so an archetype holds at most one of each family. A set with a
// required base type takes only definitions of that family and files them
// under their own types.

#include "core/defs/DefNode.h"
#include "game/components/ComponentType.h"

#include <map>
#include <string>
#include <vector>

class CArchetypeManager;
class IComponentDef;

class CComponentDefSet {
public:
    explicit CComponentDefSet(EComponentType requiredBaseType = COMPONENT_NULL) : requiredBaseType(requiredBaseType) {}
    CComponentDefSet(const CComponentDefSet&) = delete;
    CComponentDefSet& operator=(const CComponentDefSet&) = delete;
    virtual ~CComponentDefSet() { Clear(); }

    // One definition per unnamed child of the block. The first child that
    // makes no definition, belongs to another family or repeats a key ends
    // the load with false; what was added stays (sorted) for the caller to
    // discard.
    bool Load(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& block, const std::string& archetypeName);
    // Shares the base's definitions of every key this set lacks (one more
    // reference each); a key defined here keeps its own definition. False
    // without a base.
    bool InheritFrom(const CComponentDefSet* base);
    // Stable, by the order key of each definition's key type.
    void SortByOrderKey();

    // Counted acquisition of every definition, all of them even after a
    // failure; true only when all succeed.
    bool AcquireResources();
    // Last to first.
    void ReleaseResources();

    IComponentDef* GetDef(EComponentType key) const;
    // The definition under the wanted type; failing that, what the one under
    // the container type finds (a compound answers from its sub-definitions).
    const IComponentDef* FindDef(EComponentType containerType, EComponentType wantedType) const;

    // At least one definition answers true.
    bool HasClientPart() const;
    bool HasServerPart() const;
    bool HasChangedOnDisk() const;
    // Every definition answers true; an empty set does.
    bool IsClientOnly() const;

    EComponentType GetRequiredBaseType() const { return requiredBaseType; }
    bool IsTopLevel() const { return requiredBaseType == COMPONENT_NULL; }
    // The type a definition is filed under in this set.
    EComponentType KeyOf(const IComponentDef& def) const;
    // In order-key order.
    const std::vector<IComponentDef*>& GetDefs() const { return defs; }

    // Releases every definition, last to first.
    void Clear();

private:
    EComponentType requiredBaseType;
    std::map<EComponentType, IComponentDef*> defsByKey;
    std::vector<IComponentDef*> defs; // one reference held on each
};
