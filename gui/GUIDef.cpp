/*
 * Holds one layout's definition tree. LoadFromPath parses the file and passes it to
 * LoadFromDefinition; both unload first, so a failed load leaves no old tree behind.
 */
#include "gui/GUIDef.h"

#include "gui/ControlDef.h"
#include "gui/ControlFactory.h"
#include "gui/GUIManager.h"

namespace GUI {

CGUIDef::CGUIDef(std::int32_t param, CGUIManager* manager) : IManagedGUIResource(param, manager), guiManager(manager)
{
}

CGUIDef::~CGUIDef() { Unload(); }

bool CGUIDef::LoadFromPath(const char* path)
{
    Unload();
    DefinitionBlock::CDefNodeRef file;
    if (!path || !file.LoadDefFile(path, -1, false)) {
        SetName(path);
        return false;
    }
    return LoadFromDefinition(file, path);
}

bool CGUIDef::LoadFromDefinition(const DefinitionBlock::CDefNodeRef& file, const char* path)
{
    Unload();
    root = ReadControlDefTree(guiManager, file);
    SetName(path);
    return root != nullptr;
}

void CGUIDef::Unload()
{
    if (root) {
        root->Release();
        root = nullptr;
    }
    // Calls the base version by name: this class's own ReleaseData calls Unload and would recurse
    // without end.
    IManagedGUIResource::ReleaseData();
}

} // namespace GUI
