/*
 * Records what the factory and the base classes do with a definition and its component, so tests
 * can compare the order of calls. Load reads the failure switches from PARAMS into CTestDef, and
 * CTestComponent reads failInit back from there during Init. The scoped classes register a
 * constructor for one type and restore the earlier one when they end. The log grows until a test
 * clears it.
 */
#pragma once
// Small definition and component classes that the factory tests register in
// place of the game's own, with one call log that both write to.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ComponentTest {

// A static inside an inline function gives one log to all test files that include this header.
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A definition of any type with one key of its own; PARAMS can ask it to fail
// its Load, its Init (through its component) or its resource acquisition.
class CTestDef : public IComponentDef {
public:
    CTestDef(CArchetypeManager* manager, EComponentType type, EComponentType baseType)
        : IComponentDef(manager), type(type), baseType(baseType)
    {
    }
    ~CTestDef() override { Log().push_back("~def"); }

    // The switches are read even if the base Load failed. SetLoaded then replaces the state the
    // base call left, so FAIL_LOAD 1 gives a definition that is not loaded although its text was
    // fine.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        bool ok = IComponentDef::Load(params, archetypeName);
        speed = params.GetFloat("SPEED", 2.5f);
        failInit = params.GetBool("FAIL_INIT", false);
        ok = ok && !params.GetBool("FAIL_LOAD", false);
        SetLoaded(ok);
        return ok;
    }
    // Resets speed only; failInit and the two counters keep their values.
    void Clear() override
    {
        Log().push_back("Clear");
        speed = 2.5f;
        IComponentDef::Clear();
    }
    // Logged before the base call, so whatever that call sets off appears later in the log.
    std::int32_t Release() override
    {
        Log().push_back("Release");
        return IComponentDef::Release();
    }
    EComponentType GetType() const override { return type; }
    EComponentType GetBaseType() const override { return baseType; }
    // Failed attempts count too. With answers {false, true} the calls give false, true, false and
    // so on. The test for an empty list comes first and keeps the modulo from dividing by zero.
    bool AcquireResources() override
    {
        const std::size_t attempt = static_cast<std::size_t>(acquisitions++);
        return acquireResults.empty() || acquireResults[attempt % acquireResults.size()];
    }
    void ReleaseResources() override { ++releases; }

    EComponentType type;
    EComponentType baseType;
    float speed = 2.5f;
    bool failInit = false;
    int acquisitions = 0;
    int releases = 0;
    // Answers of successive AcquireResources calls, repeated; empty: all true.
    std::vector<bool> acquireResults;
};

// A registered constructor receives only the manager, so the types are fixed as template
// arguments. The caller owns the result.
template <EComponentType Type, EComponentType Base = Type>
IComponentDef* MakeTestDef(CArchetypeManager* manager)
{
    return new CTestDef(manager, Type, Base);
}

// Works only with a CTestDef, because Init casts the definition to it without a check.
class CTestComponent : public IComponent {
public:
    CTestComponent(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) { ++Live(); }
    ~CTestComponent() override
    {
        // Called here because the base destructor can no longer reach this override. It runs
        // whether or not Init succeeded, so each destruction logs a Deinit.
        CTestComponent::Deinit();
        Log().push_back("~component");
        --Live();
    }

    static int& Live()
    {
        static int live = 0;
        return live;
    }

    EComponentType GetType() const override { return GetDef()->GetType(); }
    EComponentType GetBaseType() const override { return GetDef()->GetBaseType(); }
    // The base Init runs first and its Deinit call is logged before "Init". SetInitialised then
    // overrides the base result when failInit is set.
    bool Init() override
    {
        const bool ok = IComponent::Init();
        Log().push_back("Init");
        const bool failInit = static_cast<const CTestDef*>(GetDef())->failInit;
        SetInitialised(ok && !failInit);
        return ok && !failInit;
    }
    void Deinit() override
    {
        Log().push_back("Deinit");
        IComponent::Deinit();
    }
    void ApplyParams(const CComponentParams& params) override { Log().push_back("own " + Tag(params)); }
    void ApplyBaseParams(const CComponentParams& params) override { Log().push_back("base " + Tag(params)); }
    void OnPositionChanged(const CVector3& position) override { positions.push_back(position); }

    std::vector<CVector3> positions;

private:
    // The cast to int turns 34.0 into "34"; to_string on the float would give "34.000000". A set
    // without TAG gives "empty".
    static std::string Tag(const CComponentParams& params)
    {
        float tag = 0.0f;
        return params.GetFloat("TAG", tag) ? std::to_string(static_cast<int>(tag)) : "empty";
    }
};

inline IComponent* MakeTestComponent(CEntity* entity, const IComponentDef* def)
{
    return new CTestComponent(entity, def);
}

// Registers a definition class for the test's length and puts back what was there.
class CScopedDefClass {
public:
    // The setter returns the constructor it replaces, so registering and remembering are one step.
    // Scopes for the same type must end in reverse order, or an older constructor is overwritten
    // by a newer one.
    CScopedDefClass(EComponentType type, FComponentDefConstructor constructor)
        : type(type), previous(SetComponentDefConstructor(type, constructor))
    {
    }
    ~CScopedDefClass() { SetComponentDefConstructor(type, previous); }
    // A copy would restore the earlier constructor a second time, possibly over a later
    // registration.
    CScopedDefClass(const CScopedDefClass&) = delete;
    CScopedDefClass& operator=(const CScopedDefClass&) = delete;

private:
    EComponentType type;
    FComponentDefConstructor previous;
};

// Does for component constructors what CScopedDefClass does for definitions; the two registrations
// are independent.
class CScopedComponentClass {
public:
    CScopedComponentClass(EComponentType type, FComponentConstructor constructor)
        : type(type), previous(SetComponentConstructor(type, constructor))
    {
    }
    ~CScopedComponentClass() { SetComponentConstructor(type, previous); }
    CScopedComponentClass(const CScopedComponentClass&) = delete;
    CScopedComponentClass& operator=(const CScopedComponentClass&) = delete;

private:
    EComponentType type;
    FComponentConstructor previous;
};

// The text parsed as one definition block.
inline DefinitionBlock::CDefNodeRef ParseBlock(const std::string& text)
{
    // A failed parse marks the test as failed but still returns the reference, since ASSERT cannot
    // be used in a function with a result.
    DefinitionBlock::CDefNodeRef ref;
    EXPECT_TRUE(ref.LoadDefFromMemory("test.def", text.data(), text.size(), -1)) << text;
    return ref;
}

} // namespace ComponentTest
