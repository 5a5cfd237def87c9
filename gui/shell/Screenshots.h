#pragma once

#include <string_view>

namespace korvane {

// Renders every page and dialog in English and in each language of the "Languages" folder beside
// the program, offscreen, to PNG files in folder (created when missing): <name>-<code>.png.
// The results page and the delete dialog show a small tree made in a temporary folder and removed
// at the end. Touches neither the settings nor the log.
int RunScreenshots(int& argc, char** argv, std::string_view folder);

} // namespace korvane
