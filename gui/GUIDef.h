#pragma once
// The .gui layout resource (kind 24): a definition tree read from a text
// layout file, kept and shared by the GUI manager's resource table.

#include "core/defs/DefNode.h"
#include "core/files/Resource.h"

#include <cstdint>

namespace GUI {

class CControlDef;
class CGUIManager;

// What every GUI resource is: a managed resource read as text.
class IManagedGUIResource : public IManagedResource {
public:
    using IManagedResource::IManagedResource;
    std::int32_t GetKind() const override = 0;
    bool Parse() override = 0;
};

class CGUIDef : public IManagedGUIResource {
public:
    explicit CGUIDef(std::int32_t param = 0, CGUIManager* manager = nullptr);
    ~CGUIDef() override;

    // Layouts are text: parses the file and reads its definition tree.
    bool LoadFromPath(const char* path) override;
    // The same from a file already parsed; path names the layout.
    bool LoadFromDefinition(const DefinitionBlock::CDefNodeRef& root, const char* path);
    std::int32_t GetKind() const override { return kResourceGui; }
    void ReleaseData() override { Unload(); }
    void Unload();
    // Nothing is compiled for layouts.
    bool Parse() override { return true; }
    bool IsReady() const override { return root != nullptr; }

    // Null until loaded.
    CControlDef* GetRootDef() const { return root; }
    CGUIManager* GetGUIManager() const { return guiManager; }

private:
    CGUIManager* guiManager;
    CControlDef* root = nullptr;
};

} // namespace GUI
