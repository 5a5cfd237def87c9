#pragma once

#include "base/NativeString.h"

namespace korvane::platform {

// A file name's extension: what follows its last dot, unless that dot starts the name
// (".profile" has none) or ends it; empty when there is none.
TNativeStringView ExtensionOf(TNativeStringView name);

// Makes an extension the key of its file type: folded to lower case on Windows, where case does
// not tell names apart (the letters of extensions in use are ASCII); unchanged elsewhere.
void FoldExtension(TNativeString& extension);

} // namespace korvane::platform
