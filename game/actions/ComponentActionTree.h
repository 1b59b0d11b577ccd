#pragma once
// BRAIN_ACTION_TREE: a brain run by an action tree read from the file that
// ACTION_TREE names (the key is required), with an optional alternative tree
// (ALT_ACTION_TREE) that a world event, a radius or the listed archetypes
// switch to. The files' times are kept for the hot reload.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CActionTreeNodeDef;

class CComponentActionTreeDef : public CComponentBrainDef {
public:
    explicit CComponentActionTreeDef(CArchetypeManager* manager);
    ~CComponentActionTreeDef() override;

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_ACTION_TREE; }
    // Either tree file's time on disk differs from the one read at load.
    bool HasChangedOnDisk() const override;
    // The brain base's, then both trees' resources.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const CActionTreeNodeDef* GetRoot() const { return root.get(); }
    const CActionTreeNodeDef* GetAltRoot() const { return altRoot.get(); }
    const std::string& GetPath() const { return path; }
    const std::string& GetAltPath() const { return altPath; }
    std::int32_t GetChangeEvent() const { return changeEvent; }
    const std::vector<std::string>& GetChangeArchetypes() const { return changeArchetypes; }
    float GetChangeRadius() const { return changeRadius; }

private:
    // The tree of the file, built into the slot; false when either fails.
    bool LoadTree(const std::string& file, std::unique_ptr<CActionTreeNodeDef>& slot);

    std::unique_ptr<CActionTreeNodeDef> root;
    std::unique_ptr<CActionTreeNodeDef> altRoot;
    std::string path;
    std::string altPath;
    std::uint64_t fileTime = 0;
    std::uint64_t altFileTime = 0;
    std::int32_t changeEvent = 1; // NONE
    std::vector<std::string> changeArchetypes;
    float changeRadius = -1.0f;

    static std::span<const ComponentKeys::SKey<CComponentActionTreeDef>> Keys();
};
