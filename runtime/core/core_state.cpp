#include "runtime/core/core_state.h"

#include <memory>

CoreState core;

// Rebuilt from the members' own initializers, so that each default is
// written once, beside its member.
void CoreState::reset()
{
    std::destroy_at(this);
    std::construct_at(this);
}
