#pragma once

#include "core/Profiler.h"

#include <string>

// The child of node with the name, or null (also for a null node).
inline const SProfileNode* Child(const SProfileNode* node, const std::string& name)
{
    if (!node)
        return nullptr;
    for (const SProfileNode* child : node->children) {
        if (name == child->name)
            return child;
    }
    return nullptr;
}
