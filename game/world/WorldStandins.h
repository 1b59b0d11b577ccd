#pragma once
// Stand-in for the drop definitions until the drop tables are read: the
// holder that both worlds derive from, with a loaded flag and an empty table.
// The drops issue replaces both classes.

class CArchetypeManager;

class CDropManagerDef {
public:
    bool IsEmpty() const { return true; }
};

class CDropDefsOwner {
public:
    CDropDefsOwner() = default;
    CDropDefsOwner(const CDropDefsOwner&) = delete;
    CDropDefsOwner& operator=(const CDropDefsOwner&) = delete;
    virtual ~CDropDefsOwner() { Unload(); }

    bool Load(CArchetypeManager* manager);
    void Unload();
    bool IsLoaded() const { return loaded; }
    const CDropManagerDef* GetDropDefs() const { return dropDefs; }

private:
    bool loaded = false;
    CDropManagerDef* dropDefs = nullptr; // owned
};
