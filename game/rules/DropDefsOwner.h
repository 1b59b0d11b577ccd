#pragma once
// What both worlds derive from: the holder of their drop tables, which the
// archetype manager hands to the definitions that drop things.

class CArchetypeManager;
class CDropManagerDef;

class CDropDefsOwner {
public:
    CDropDefsOwner() = default;
    CDropDefsOwner(const CDropDefsOwner&) = delete;
    CDropDefsOwner& operator=(const CDropDefsOwner&) = delete;
    virtual ~CDropDefsOwner();

    // Makes and loads the tables (a missing file gives empty ones); false
    // only when they cannot be made.
    bool Load(CArchetypeManager* manager);
    void Unload();
    bool IsLoaded() const { return loaded; }
    CDropManagerDef* GetDropDefs() { return dropDefs; }
    const CDropManagerDef* GetDropDefs() const { return dropDefs; }

private:
    bool loaded = false;
    CDropManagerDef* dropDefs = nullptr; // owned
};
