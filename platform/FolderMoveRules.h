#pragma once

#include "platform/FolderPlace.h"

#include <string>
#include <vector>

// Which moves of a standard folder are refused, whatever system does the moving. Folders are
// compared by what they are on the volume, never by their path's text: a home reached through a
// link, a trailing delimiter or ".." is still the home.
namespace korvane::platform {

struct TStandardFolderPlace {
    std::string Name; // as the user knows it, for the refusal's text
    TFolderPlace Place;
};

enum class TMoveRefusal {
    None,
    SourceIsHome,            // moving it would move every file of the user
    SourceHoldsHome,         // the same, from further up
    SourceIsOtherFolder,     // it is also another standard folder
    SourceHoldsOtherFolder,  // another standard folder would go along
    TargetInsideSource,      // the move would take the target along into itself
    TargetIsOtherFolder,     // two standard folders would share one place
    TargetInsideOtherFolder, // a later move of either would take the other's files
};

struct TMoveRuling {
    TMoveRefusal Refusal = TMoveRefusal::None;
    std::string Other; // the standard folder the refusal concerns
};

// The refusals for moving `source` to `target`; `others` are the other standard folders, the one
// that moves left out. A target that is the source itself is no refusal: nothing moves. A standard
// folder that is the home or holds it (XDG's way to switch one off) rules out no target below it.
TMoveRuling JudgeFolderMove(const TFolderPlace& source, const TFolderPlace& target,
                            const TFolderPlace& home,
                            const std::vector<TStandardFolderPlace>& others);

// The ruling in the user's words (English; the page translates nothing the system says).
std::string MoveRefusalText(const TMoveRuling& ruling);

} // namespace korvane::platform
