/*
 * Derives a method's JavaScript name and its argument count from the native name.
 */
#include "platform/runtime/module.h"

#include <algorithm>

namespace runtime {

std::string MethodRecord::effectiveJsName() const {
    // With no jsName, takes the native name up to its first colon, so "findLogin:callback:" gives
    // "findLogin"; with no colon, the whole name is used.
    return jsName.empty() ? nativeName.substr(0, nativeName.find(':')) : jsName;
}

std::size_t MethodRecord::argumentCount() const {
    return static_cast<std::size_t>(std::count(nativeName.begin(), nativeName.end(), ':'));
}

} // namespace runtime
