/*
 * Supplies the error category behind TPathError codes, with a fixed name and an English message
 * for each code.
 */
#include "platform/PathErrors.h"

namespace korvane::platform {

namespace {

class TPathErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "korvane.path"; }

    std::string message(int code) const override {
        // A number outside the enumeration reaches no case and gets the generic text below.
        switch (static_cast<TPathError>(code)) {
        case TPathError::DotComponent:
            return "The path has a \".\" or \"..\" component";
        case TPathError::ThroughLink:
            return "The path leads through a link";
        case TPathError::MountPoint:
            return "It is a mount point or on another file system";
        case TPathError::FileSystemRoot:
            return "It is the root of a file system";
        case TPathError::Changed:
            return "It has changed since it was listed";
        case TPathError::NotAFolder:
            return "Not a folder";
        case TPathError::NotARegularFile:
            return "Not a regular file";
        case TPathError::MountUnknown:
            return "The system cannot tell whether it is a mount point";
        case TPathError::HoldsMountPoint:
            return "It holds a mount point";
        case TPathError::NoTrash:
            return "There is no trash on this drive";
        case TPathError::TrashNotOwned:
            return "The trash folder of this drive is a link or not the user's own";
        }
        return "Unknown path error";
    }
};

} // namespace

const std::error_category& PathErrorCategory() {
    // A single function-local instance is built once, even with several threads. std::error_code
    // compares categories by address, so every TPathError must come from this one object.
    static const TPathErrorCategory category;
    return category;
}

} // namespace korvane::platform
