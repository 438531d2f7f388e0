/*
 * Supplies a list of view property names, built once on first call and shared by every caller.
 */
#include "platform/runtime/view_manager.h"

namespace runtime {

const std::vector<std::string>& commonViewPropertyNames() {
    static const std::vector<std::string> names{"style", "testID", "accessibilityLabel"};
    return names;
}

} // namespace runtime
