#pragma once
// A resource manager of test resources that load by name alone, and counters
// of their loads and destructions.

#include "engine/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>

namespace ResourcesTest {

inline int destroyed = 0;
inline int loads = 0;

// Loads unless its name says "missing"; is not ready when it says "unready".
class CTestResource : public IManagedResource {
public:
    explicit CTestResource(int param) : IManagedResource(param) {}
    ~CTestResource() override { ++destroyed; }
    bool IsReady() const override { return GetName().find("unready") == std::string::npos; }
    std::int32_t GetKind() const override { return 7; }
    bool Parse() override { return true; }
    // No file behind it: the name decides.
    bool LoadFromPath(const char* path) override
    {
        SetName(path);
        ++loads;
        return GetName().find("missing") == std::string::npos;
    }
};

class CTestManager : public CResourceManager<CTestResource, 7> {
public:
    CTestResource* CreateResource(int param) override { return failCreate ? nullptr : new CTestResource(param); }
    bool failCreate = false;
};

class ResourceManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        destroyed = 0;
        loads = 0;
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        // Release what the test still holds, so nothing leaks past Shutdown.
        for (std::size_t i = 0; i < manager.GetTableSize(); ++i)
            while (manager.GetSlotResource(i))
                manager.Release(static_cast<int>(i));
    }
    CTestManager manager;
};

} // namespace ResourcesTest
