#pragma once
// Shell: only the member the component bases use so far; the entity manager
// itself is completed in place.

class CWorld;

class CEntityManager {
public:
    // The world that owns the manager.
    CWorld* GetWorld() const { return world; }

private:
    CWorld* world = nullptr; // not owned
};
