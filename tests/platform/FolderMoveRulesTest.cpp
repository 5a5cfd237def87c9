/*
 * Checks JudgeFolderMove, which decides whether a standard folder may be moved to a target. It is
 * given the home and the other standard folders, and it names the refusal and the folder the
 * refusal concerns. Each place is a chain of item identities from the folder itself up to the
 * root, so existing folders are compared by identity, not by path text. A place not made yet is
 * given by the chain of the folder above it, or, in the Missing helper, also by its resolved path.
 * The loop also checks that MoveRefusalText is empty exactly when the move is allowed.
 */
#include "platform/FolderMoveRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::platform {
namespace {

// A home at /var/home/ada (reached as /home/ada too: the rules see no path text), with Documents
// and Pictures in it, and a folder /srv beside.
const TItemIdentity kRoot{1, 2};
const TItemIdentity kVar{1, 10};
const TItemIdentity kHome{1, 11};
const TItemIdentity kDocuments{1, 12};
const TItemIdentity kPictures{1, 13};
const TItemIdentity kDocumentsTrip{1, 14};
// kSrv alone differs in its first number, so /srv shares no identity with the home's chain.
const TItemIdentity kSrv{2, 20};

// Leaves the place's path text empty, so these places are judged by their chains alone.
TFolderPlace Place(std::vector<TItemIdentity> chain, bool exists = true) {
    return {{}, std::move(chain), exists};
}

const TFolderPlace kHomePlace = Place({kHome, kVar, kRoot});
const TFolderPlace kDocumentsPlace = Place({kDocuments, kHome, kVar, kRoot});
const TFolderPlace kPicturesPlace = Place({kPictures, kHome, kVar, kRoot});
// Somewhere not made yet: placed by the folder above it.
const TFolderPlace kNewInSrv = Place({kSrv, kRoot}, false);
// Same chain as kHomePlace but not existing: this is a new folder directly in the home, not the
// home itself.
const TFolderPlace kNewInHome = Place({kHome, kVar, kRoot}, false);
const TFolderPlace kNewInPictures = Place({kPictures, kHome, kVar, kRoot}, false);
const TFolderPlace kNewInDocuments = Place({kDocuments, kHome, kVar, kRoot}, false);
const TFolderPlace kDocumentsTripPlace = Place({kDocumentsTrip, kDocuments, kHome, kVar, kRoot});

// Standard folders and targets that do not exist yet are placed by their resolved paths.
TFolderPlace Missing(const char* resolved) {
    // Every missing place here hangs under the home's chain, so only the path text tells them
    // apart.
    return {resolved, {kHome, kVar, kRoot}, false};
}

TEST(FolderMoveRulesTest, FoldersAreJudgedByWhatTheyAreNotByTheirNames) {
    struct TCase {
        const char* What;
        TFolderPlace Source;
        TFolderPlace Target;
        std::vector<TStandardFolderPlace> Others;
        TMoveRuling Expected;
    };
    const std::vector<TStandardFolderPlace> documents{{"Documents", kDocumentsPlace}};
    const std::vector<TStandardFolderPlace> documentsInPictures{
        {"Documents", Place({kDocuments, kPictures, kHome, kVar, kRoot})}};
    // Desktop resolves to the home itself.
    const std::vector<TStandardFolderPlace> desktopIsHome{{"Desktop", kHomePlace},
                                                          {"Documents", kDocumentsPlace}};
    // Path text is compared by whole components: a trailing slash still names Documents, but
    // Documents2 sits beside it, not inside it.
    const TCase cases[] = {
        {"an ordinary move", kPicturesPlace, kNewInSrv, documents, {}},
        {"into a new folder of the home", kPicturesPlace, kNewInHome, desktopIsHome, {}},
        {"to where it is already", kPicturesPlace, kPicturesPlace, documents, {}},
        {"the home under another name",
         kHomePlace,
         kNewInSrv,
         {},
         {TMoveRefusal::SourceIsHome, {}}},
        {"the home, into itself", kHomePlace, kNewInHome, {}, {TMoveRefusal::SourceIsHome, {}}},
        {"a folder holding the home",
         Place({kVar, kRoot}),
         kNewInSrv,
         {},
         {TMoveRefusal::SourceHoldsHome, {}}},
        {"a folder that is also another standard folder",
         kDocumentsPlace,
         kNewInSrv,
         {{"Templates", kDocumentsPlace}},
         {TMoveRefusal::SourceIsOtherFolder, "Templates"}},
        {"a folder holding another standard folder",
         kPicturesPlace,
         kNewInSrv,
         documentsInPictures,
         {TMoveRefusal::SourceHoldsOtherFolder, "Documents"}},
        {"into a new folder inside itself",
         kPicturesPlace,
         kNewInPictures,
         documents,
         {TMoveRefusal::TargetInsideSource, {}}},
        {"onto another standard folder",
         kPicturesPlace,
         kDocumentsPlace,
         documents,
         {TMoveRefusal::TargetIsOtherFolder, "Documents"}},
        {"into a folder of another standard folder",
         kPicturesPlace,
         kDocumentsTripPlace,
         documents,
         {TMoveRefusal::TargetInsideOtherFolder, "Documents"}},
        {"into a new folder of another standard folder",
         kPicturesPlace,
         kNewInDocuments,
         desktopIsHome,
         {TMoveRefusal::TargetInsideOtherFolder, "Documents"}},
        {"onto a standard folder not made yet",
         kPicturesPlace,
         Missing("/var/home/ada/Documents/"),
         {{"Documents", Missing("/var/home/ada/Documents")}},
         {TMoveRefusal::TargetIsOtherFolder, "Documents"}},
        {"into a standard folder not made yet",
         kPicturesPlace,
         Missing("/var/home/ada/Documents/x"),
         {{"Documents", Missing("/var/home/ada/Documents")}},
         {TMoveRefusal::TargetInsideOtherFolder, "Documents"}},
        {"beside a standard folder not made yet, with a name it begins",
         kPicturesPlace,
         Missing("/var/home/ada/Documents2"),
         {{"Documents", Missing("/var/home/ada/Documents")}},
         {}},
        {"onto a standard folder that is the home",
         kPicturesPlace,
         kHomePlace,
         desktopIsHome,
         {TMoveRefusal::TargetIsOtherFolder, "Desktop"}},
    };
    for (const auto& c : cases) {
        // The home is always kHomePlace; only the source, the target and the other folders change
        // from case to case.
        const auto ruling = JudgeFolderMove(c.Source, c.Target, kHomePlace, c.Others);
        EXPECT_EQ(ruling.Refusal, c.Expected.Refusal) << c.What;
        EXPECT_EQ(ruling.Other, c.Expected.Other) << c.What;
        // Every refusal must have a text, and an allowed move must have none.
        EXPECT_EQ(MoveRefusalText(ruling).empty(), c.Expected.Refusal == TMoveRefusal::None)
            << c.What;
    }
}

} // namespace
} // namespace korvane::platform
