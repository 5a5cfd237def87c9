#include "platform/Display.h"

namespace korvane {

bool HasGraphicalDisplay() {
    return true;
}

} // namespace korvane
