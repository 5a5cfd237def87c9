#pragma once

namespace korvane::platform {

// Asks the system to draw the title bar of a native window dark (Windows 10 and later). Other
// systems leave the title bar to the desktop's theme.
void UseDarkTitleBar(void* nativeWindow);

} // namespace korvane::platform
