#pragma once
// The registry's records are written in the engine's expression-building
// vocabulary (core/expression/notation.hpp); this name is kept for the
// callers that have not moved to it yet.

#include "core/expression/notation.hpp"

namespace zentrope {
namespace registry_notation = notation;
}  // namespace zentrope
