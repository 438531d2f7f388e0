// Native module with one method, `stopAll`, which pauses every audio player view by posting
// `StopOtherAudioPlayers` with no sender on the main queue. Called on a queue of its own; holds no state.
#pragma once

#include "platform/runtime/module.h"

#include <string>
#include <vector>

class AudioPlayerModule final : public runtime::Module {
  public:
    static constexpr const char* className = "AudioPlayerModule";
    static std::string moduleName() { return ""; }
    static bool requiresMainQueueSetup() { return true; }
    static std::vector<runtime::MethodRecord> exportedMethods();

    // Returns at once; the post follows on the main queue.
    void stopAll();
};
