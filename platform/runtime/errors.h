// The runtime's error-object function: the dictionary handed to JavaScript callbacks as their first element.
// Any thread.
#pragma once

#include "platform/foundation/value.h"

#include <string>

namespace runtime {

// An error object with exactly one key, "message".
inline foundation::Value makeError(const std::string& message) {
    return foundation::Value{{"message", message}};
}

} // namespace runtime
