/*
 * Copies a method's passes in order, optionally adding a final zero pass.
 */
#include "PassPatterns.h"

namespace srm {

std::vector<Pass> passesFor(Method method, bool finalZeroPass)
{
    std::vector<Pass> passes(method->passes.begin(), method->passes.end());
    // Appended last, so zeros are written last.
    if (finalZeroPass)
        passes.push_back(base::pass::byte(0x00));
    return passes;
}

} // namespace srm
