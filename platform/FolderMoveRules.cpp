/*
 * Decides whether a standard folder may move, checking refusals in a fixed order and returning the
 * first that applies, with the other folder it concerns; MoveRefusalText then words that ruling.
 * The source checks compare volume identities and run only when the source exists; the target
 * checks compare identities, and compare paths only where both places are missing.
 */
#include "platform/FolderMoveRules.h"

#include <algorithm>

namespace korvane::platform {
namespace {

// A standard folder that does not exist yet has no identity to compare; its resolved path does,
// since both paths were resolved up to the nearest folder that exists. Nothing can exist below
// it, so only a target that does not exist either can lie there.
enum class TPathRelation { Apart, Same, Below };

// Compares two missing places component by component; a place that exists on either side, or an
// empty path, is never related this way. Example: other /home/u/Music/ and target /home/u/Music
// give Same, and target /home/u/Music/Rock gives Below.
TPathRelation RelateMissingPlaces(const TFolderPlace& target, const TFolderPlace& other) {
    if (other.Exists || target.Exists || other.Resolved.empty()) {
        return TPathRelation::Apart;
    }
    auto targetPart = target.Resolved.begin();
    for (const auto& part : other.Resolved) {
        if (part.empty()) {
            continue; // a trailing delimiter
        }
        if (targetPart == target.Resolved.end() || *targetPart != part) {
            return TPathRelation::Apart;
        }
        ++targetPart;
    }
    // Only non-empty parts beyond the match make Below, so a target with a trailing delimiter
    // still counts as Same.
    const bool more = std::any_of(targetPart, target.Resolved.end(),
                                  [](const auto& part) { return !part.empty(); });
    return more ? TPathRelation::Below : TPathRelation::Same;
}

} // namespace

TMoveRuling JudgeFolderMove(const TFolderPlace& source, const TFolderPlace& target,
                            const TFolderPlace& home,
                            const std::vector<TStandardFolderPlace>& others) {
    const bool homeKnown = home.Exists && !home.Chain.empty();
    // A source that does not exist has no identity to guard, so only the target checks further
    // down apply to it.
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
        // The source's own identity is in its chain, so a move onto itself would match IsWithin;
        // it is let through here.
        if (target.IsWithin(self) && !target.IsSameAs(source)) {
            return {TMoveRefusal::TargetInsideSource, {}};
        }
    }
    // Every Same comparison runs before any Below one, so a target that is one standard folder is
    // refused as such even when it also lies below another.
    for (const auto& other : others) {
        if (target.IsSameAs(other.Place) ||
            RelateMissingPlaces(target, other.Place) == TPathRelation::Same) {
            return {TMoveRefusal::TargetIsOtherFolder, other.Name};
        }
    }
    for (const auto& other : others) {
        if (RelateMissingPlaces(target, other.Place) == TPathRelation::Below) {
            return {TMoveRefusal::TargetInsideOtherFolder, other.Name};
        }
    }
    for (const auto& other : others) {
        const auto& place = other.Place;
        // Skips a standard folder that is missing, or that the home lies in (the home itself or a
        // folder above it): a target below it stays allowed.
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

// None maps to an empty string; each other refusal names the folder from ruling.Other where it
// concerns one.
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
