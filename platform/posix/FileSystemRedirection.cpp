/*
 * Both calls do nothing on POSIX systems; nothing needs switching.
 */
#include "platform/FileSystemRedirection.h"

namespace korvane::platform {

void DisableRedirection() {}

void RestoreRedirection() {}

} // namespace korvane::platform
