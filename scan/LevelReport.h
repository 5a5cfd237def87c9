#pragma once

#include "scan/ResultsModel.h"

#include <string>

namespace korvane {

// The folder shown by the model as text, the way the results page shows it: the folder label and
// used figure, then one line per slice in order (label, size text, colour as #RRGGBB, the
// "Smaller objects..." remainder last when there is one), the subfolders the remainder holds,
// then the biggest files.
std::string LevelReport(const TResultsModel& model);

} // namespace korvane
