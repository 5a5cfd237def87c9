#include "platform/FolderMoveRules.h"

namespace korvane::platform {

TMoveRuling JudgeFolderMove(const TFolderPlace& source, const TFolderPlace& target,
                            const TFolderPlace& home,
                            const std::vector<TStandardFolderPlace>& others) {
    const bool homeKnown = home.Exists && !home.Chain.empty();
    if (source.Exists && !source.Chain.empty()) {
        const auto& self = source.Chain.front();
        if (homeKnown && home.Chain.front() == self) {
            return {TMoveRefusal::SourceIsHome, {}};
        }
        if (homeKnown && home.IsWithin(self)) {
            return {TMoveRefusal::SourceHoldsHome, {}};
        }
        for (const auto& other : others) {
            if (other.Place.IsSameAs(source)) {
                return {TMoveRefusal::SourceIsOtherFolder, other.Name};
            }
        }
        for (const auto& other : others) {
            if (other.Place.Exists && other.Place.IsWithin(self)) {
                return {TMoveRefusal::SourceHoldsOtherFolder, other.Name};
            }
        }
        if (target.IsWithin(self) && !target.IsSameAs(source)) {
            return {TMoveRefusal::TargetInsideSource, {}};
        }
    }
    for (const auto& other : others) {
        if (target.IsSameAs(other.Place)) {
            return {TMoveRefusal::TargetIsOtherFolder, other.Name};
        }
    }
    for (const auto& other : others) {
        const auto& place = other.Place;
        if (!place.Exists || place.Chain.empty() ||
            (homeKnown && home.IsWithin(place.Chain.front()))) {
            continue;
        }
        if (target.IsWithin(place.Chain.front())) {
            return {TMoveRefusal::TargetInsideOtherFolder, other.Name};
        }
    }
    return {};
}

std::string MoveRefusalText(const TMoveRuling& ruling) {
    switch (ruling.Refusal) {
    case TMoveRefusal::None:
        return {};
    case TMoveRefusal::SourceIsHome:
        return "The folder is the home folder: moving it would move every file of the user.";
    case TMoveRefusal::SourceHoldsHome:
        return "The folder holds the home folder: moving it would move every file of the user.";
    case TMoveRefusal::SourceIsOtherFolder:
        return "The folder is also the standard folder " + ruling.Other +
               ", which would move along.";
    case TMoveRefusal::SourceHoldsOtherFolder:
        return "The folder holds the standard folder " + ruling.Other + ", which would move along.";
    case TMoveRefusal::TargetInsideSource:
        return "The new location lies inside the folder that moves.";
    case TMoveRefusal::TargetIsOtherFolder:
        return "The new location is the standard folder " + ruling.Other + ".";
    case TMoveRefusal::TargetInsideOtherFolder:
        return "The new location lies inside the standard folder " + ruling.Other +
               ", whose next move would take these files along.";
    }
    return {};
}

} // namespace korvane::platform
