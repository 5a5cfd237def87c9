/*
 * Uses the message that the error's own category gives for its value.
 */
#include "platform/PathErrors.h"

namespace korvane::platform {

std::string ErrorText(const std::error_code& error) {
    return error.message();
}

} // namespace korvane::platform
