/*
 * Backs AudioPlayerError's std::error_code support with a single category object. make_error_code
 * pairs the enum's integer with that category, and the category builds its message text from the
 * code alone.
 */
#include "audio/audio_player_error.h"

#include <string>

namespace {

class AudioPlayerErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "AudioPlayerError"; }
    std::string message(int code) const override {
        // For example, code 2 yields text ending in "(AudioPlayerError error 2.)". Any int is
        // accepted, not only the three kinds.
        return "The operation couldn’t be completed. (AudioPlayerError error " + std::to_string(code) + ".)";
    }
};

} // namespace

const std::error_category& audioPlayerErrorCategory() {
    // The function-local static is built once, on the first call, and C++ makes that first
    // construction thread-safe. Every error_code must share this one object, because categories
    // compare by address.
    static const AudioPlayerErrorCategory category;
    return category;
}

std::error_code make_error_code(AudioPlayerError error) {
    return {static_cast<int>(error), audioPlayerErrorCategory()};
}
