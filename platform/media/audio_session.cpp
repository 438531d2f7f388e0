/*
 * Keeps one shared session whose category, mode, options, active flag and injected failures sit
 * behind one mutex. Each setter checks the failure bits and, for deactivation, the player count
 * under that lock, then changes state only on success. It traces the attempt after unlocking.
 * Notifications go through the default centre with no session lock held.
 */
#include "platform/media/audio_session.h"

#include "platform/foundation/console.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/player.h"

namespace media {

namespace {

// Every error this session returns carries this domain; codes 1 to 4 tell the calls apart.
constexpr char errorDomain[] = "media.AudioSession";

struct Shared {
    std::mutex mutex;
    std::shared_ptr<AudioSession> session;
};

Shared& shared() {
    // Never deleted, so the shared session stays reachable during exit.
    static Shared* instance = new Shared;
    return *instance;
}

void trace(const std::string& what, const std::optional<Error>& error) {
    foundation::Trace::record("audio-session", error ? what + " -> error " + error->description() : what);
}

} // namespace

std::shared_ptr<AudioSession> AudioSession::sharedInstance() {
    auto& instance = shared();
    std::lock_guard lock(instance.mutex);
    // Created on first use. After resetSharedInstance the next call makes a new one, while callers
    // still holding the old pointer keep the old session.
    if (!instance.session)
        instance.session = std::make_shared<AudioSession>();
    return instance.session;
}

void AudioSession::resetSharedInstance() {
    auto& instance = shared();
    std::lock_guard lock(instance.mutex);
    instance.session = nullptr;
}

std::optional<Error> AudioSession::setCategory(const std::string& category, const std::string& mode,
                                               Options options) {
    std::optional<Error> error;
    {
        std::lock_guard lock(mutex_);
        // The check and the change share one lock, so a failed call leaves category, mode and
        // options all unchanged.
        if (fails(Failure::category)) {
            error = Error(errorDomain, 1, "The audio session category could not be set.");
        } else {
            category_ = category;
            mode_ = mode;
            options_ = options;
        }
    }
    // Traced after unlocking, and also for failed calls, with the error appended.
    trace("category " + category + " mode=" + mode + " options=" + std::to_string(options), error);
    return error;
}

std::optional<Error> AudioSession::setActive(bool active, Options options) {
    std::optional<Error> error;
    {
        std::lock_guard lock(mutex_);
        // Injected failures are checked first; only deactivation also consults the players, whose
        // count is read with this session's mutex held.
        if (active && fails(Failure::activate))
            error = Error(errorDomain, 2, "The audio session could not be activated.");
        else if (!active && fails(Failure::deactivate))
            error = Error(errorDomain, 3, "The audio session could not be deactivated.");
        else if (!active && Player::playingCount() > 0)
            error =
                Error(errorDomain, 4, "The audio session could not be deactivated while audio is playing.");
        else
            active_ = active;
    }
    trace((active ? "activate options=" : "deactivate options=") + std::to_string(options), error);
    return error;
}

std::string AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

std::string AudioSession::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

AudioSession::Options AudioSession::categoryOptions() const {
    std::lock_guard lock(mutex_);
    return options_;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

void AudioSession::setFailure(Failure failure) {
    std::lock_guard lock(mutex_);
    // Each kind sets its own bit and earlier bits stay set. setFailure(activate) then
    // setFailure(category) gives 2 | 8 = 10; Failure::none clears them all.
    failures_ = failure == Failure::none ? 0 : failures_ | (1u << static_cast<unsigned>(failure));
}

void AudioSession::postInterruption(std::optional<foundation::Value> userInfo) {
    post(AVAudioSessionInterruptionNotification, std::move(userInfo));
}

void AudioSession::postRouteChange(std::optional<foundation::Value> userInfo) {
    post(AVAudioSessionRouteChangeNotification, std::move(userInfo));
}

void AudioSession::post(const std::string& name, std::optional<foundation::Value> userInfo) {
    foundation::Trace::record("audio-session",
                              "post " + name + " " + (userInfo ? foundation::toJson(*userInfo) : "none"));
    // Posted with no session lock held, so observers may call back into the session.
    foundation::NotificationCenter::defaultCenter().post(name, sharedSelf(this), std::move(userInfo));
}

} // namespace media
