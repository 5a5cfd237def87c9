#pragma once

#include <QString>

#include <filesystem>
#include <optional>

class QWidget;

namespace korvane {

// The item chosen in the picker's contents box.
enum TContentsOption : unsigned { coNone = 0, coKeep = 1, coMove = 2 };

// The folder picker of a relocation: folders only, with a box beside them that asks whether the
// contents stay ("Keep in the old location", the default) or move along. On confirmation,
// option is set to the box's item; on cancel it is left as it was and nothing comes back.
std::optional<std::filesystem::path> PickNewFolderLocation(const QString& displayName,
                                                           unsigned& option, QWidget* parent);

} // namespace korvane
