#include "platform/WindowFrame.h"

namespace korvane {

void UseDarkTitleBar(void*) {}

} // namespace korvane
