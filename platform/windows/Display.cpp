#include "platform/Display.h"

namespace korvane::platform {

// On Windows a graphical display is always taken to be present.
bool HasGraphicalDisplay() {
    return true;
}

} // namespace korvane::platform
