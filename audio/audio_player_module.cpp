/*
 * Registers AudioPlayerModule with the runtime and exports stopAll. Each call to stopAll queues
 * one StopOtherAudioPlayers post on the main queue.
 */
#include "audio/audio_player_module.h"

#include "audio/audio_player_notifications.h"
#include "platform/foundation/main_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/runtime/module_registry.h"

const bool registered = runtime::registerModule<AudioPlayerModule>();

std::vector<runtime::MethodRecord> AudioPlayerModule::exportedMethods() {
    // Only nativeName and invoke are set. The lambda ignores the arguments and the callback, so
    // JavaScript gets no answer back.
    runtime::MethodRecord stopAll;
    stopAll.nativeName = "stopAll";
    stopAll.invoke = [](runtime::Module& module, const std::vector<runtime::Value>&,
                        const runtime::Callback&) { static_cast<AudioPlayerModule&>(module).stopAll(); };
    return {stopAll};
}

void AudioPlayerModule::stopAll() {
    foundation::MainQueue::main().post([] {
        // The null sender means no view is the poster, so no view is spared.
        foundation::NotificationCenter::defaultCenter().post(StopOtherAudioPlayers, nullptr, std::nullopt);
    });
}
