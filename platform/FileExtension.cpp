/*
 * Finds a name's extension as a view into the name itself, so the view lasts only as long as the
 * name's storage. Also folds the extension into a type key.
 */
#include "platform/FileExtension.h"

namespace korvane::platform {

TNativeStringView ExtensionOf(TNativeStringView name) {
    const auto dot = name.rfind(TNativeChar('.'));
    // "a.tar.gz" gives "gz". ".profile" has its dot at 0 and "name." has its dot at the end; both
    // give empty.
    if (dot == TNativeStringView::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return name.substr(dot + 1);
}

void FoldExtension([[maybe_unused]] TNativeString& extension) {
#ifdef _WIN32
    for (auto& unit : extension) {
        if (unit >= L'A' && unit <= L'Z') {
            unit = static_cast<TNativeChar>(unit - L'A' + L'a');
        }
    }
#endif
}

} // namespace korvane::platform
