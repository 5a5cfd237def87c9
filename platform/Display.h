#pragma once

namespace korvane::platform {

// True when a window can be shown: always on Windows; on Linux when an X11 or Wayland display is
// named, or when Qt was pointed at a platform of its own (QT_QPA_PLATFORM, e.g. "offscreen").
bool HasGraphicalDisplay();

} // namespace korvane::platform
