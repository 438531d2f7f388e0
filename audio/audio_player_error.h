// Why an audio player view could not set up or play its source: three error kinds with the codes 0 to 2,
// usable as std::error_code. A plain value; any thread.
#pragma once

#include <system_error>

enum class AudioPlayerError {
    audioSessionSetupFailed = 0,
    playerSetupFailed = 1,
    playbackFailed = 2,
};

template <> struct std::is_error_code_enum<AudioPlayerError> : std::true_type {};

// The kind's category: named "AudioPlayerError"; its message is the generic sentence naming the kind and the
// code, as the view announces it.
const std::error_category& audioPlayerErrorCategory();
std::error_code make_error_code(AudioPlayerError error);
