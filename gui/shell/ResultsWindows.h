#pragma once

namespace korvane {

class TfrResultsFrame;

// Opens the duplicate search and the file-type count of the folder the results page shows when
// the page asks, each handing what the user picks to the page's bin. Pages never see one another,
// so the shell joins them.
void ConnectResultsWindows(TfrResultsFrame* page);

} // namespace korvane
