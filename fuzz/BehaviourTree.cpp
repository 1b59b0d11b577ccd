// A behaviour-tree file of any shape: the bytes are the file, written to the
// data root the actor's BRAIN_BEHAVIOUR_TREE reads (with a patrol as its
// default idle, an activate radius of 10 and a defense radius of 25). When
// the tree loads, the actor runs 60 world steps beside a foe walking round
// it, in and out of both radii. A tree that does not load leaves the actor
// unmade. Nothing crashes, overruns or leaks.

#include "fuzz/BrainWorld.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr int kSteps = 60;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBrain::Mount("behaviour-tree", R"(    { *COMPONENT "BRAIN_BEHAVIOUR_TREE" *PARAMS { *BEHAVIOUR_TREE "AI/Fuzz.bt" *DEFAULT_IDLE "PATROL"
        *ACTIVATE_RADIUS 10 *DEFENSE_RADIUS 25 *INITIAL_DELAY 0.1 } })");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    FuzzBrain::Run("AI/Fuzz.bt", std::string(reinterpret_cast<const char*>(data), size), kSteps);
    return 0;
}
