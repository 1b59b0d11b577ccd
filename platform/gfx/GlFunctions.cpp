/*
 * Fills the GL function pointers by name and answers extension queries through them. Load has to
 * succeed first, because HasExtension calls two of the pointers it sets.
 */
#include "platform/gfx/GlFunctions.h"

#include <cstring>

namespace Platform::Gfx {

bool SGlFunctions::Load(GlProcLoader loader, GlProcFilter filter, const char** missing)
{
// Runs once per list entry. The filter sees only addresses that were found, and its result is what
// gets stored and tested, so a filter returning null also fails the load.
#define FJT_GL_LOAD(type, name)                                        \
    {                                                                  \
        void* proc = loader("gl" #name);                               \
        if (proc && filter)                                            \
            proc = filter("gl" #name, proc);                           \
        name = reinterpret_cast<type>(proc);                           \
    }                                                                  \
    if (!name) {                                                       \
        if (missing)                                                   \
            *missing = "gl" #name;                                     \
        return false;                                                  \
    }
    FJT_GL_FUNCTIONS(FJT_GL_LOAD)
#undef FJT_GL_LOAD
    return true;
}

bool SGlFunctions::HasExtension(const char* name) const
{
    GLint count = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        // The whole name has to match; a shared prefix is not enough.
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

} // namespace Platform::Gfx
