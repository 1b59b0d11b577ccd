#pragma once
// Shell: only the member the component bases use so far; the entity itself
// (components, state, contacts, events) is completed in place.

class CEntityManager;

class CEntity {
public:
    // The manager that owns the entity; components reach the world through it.
    CEntityManager* GetEntityManager() const { return entityManager; }

private:
    CEntityManager* entityManager = nullptr; // not owned
};
