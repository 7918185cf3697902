// VANTREL_TRACE=backend: a backend that writes each call the window manager makes
// of it, with its arguments and result, before handing it on.
#pragma once

#include <memory>

#include "backend/backend.h"

namespace platform {

std::unique_ptr<Backend> tracedBackend(std::unique_ptr<Backend> inner);

}  // namespace platform
