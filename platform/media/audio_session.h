// The application's one audio session: category, mode, options and active state, with failures that the
// device or a test can inject, and the interruption and route-change notifications it posts. Thread-safe.
#pragma once

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/media/error.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace media {

inline constexpr char AVAudioSessionCategoryPlayback[] = "AVAudioSessionCategoryPlayback";
inline constexpr char AVAudioSessionCategoryAmbient[] = "AVAudioSessionCategoryAmbient";
inline constexpr char AVAudioSessionModeDefault[] = "AVAudioSessionModeDefault";

inline constexpr char AVAudioSessionInterruptionNotification[] = "AVAudioSessionInterruptionNotification";
inline constexpr char AVAudioSessionRouteChangeNotification[] = "AVAudioSessionRouteChangeNotification";
inline constexpr char AVAudioSessionInterruptionTypeKey[] = "AVAudioSessionInterruptionTypeKey";
inline constexpr char AVAudioSessionInterruptionOptionKey[] = "AVAudioSessionInterruptionOptionKey";
inline constexpr char AVAudioSessionRouteChangeReasonKey[] = "AVAudioSessionRouteChangeReasonKey";

class AudioSession final : public foundation::Object {
  public:
    using Options = std::uint64_t;
    // Which calls fail until told otherwise.
    enum class Failure { none, activate, deactivate, category };

    // The process's session; resetSharedInstance() gives the next caller a fresh one (tests).
    static std::shared_ptr<AudioSession> sharedInstance();
    static void resetSharedInstance();

    // Each returns the error, or nothing on success; a failed call changes nothing.
    std::optional<Error> setCategory(const std::string& category, const std::string& mode, Options options);
    // Deactivation is refused while any media::Player is playing.
    std::optional<Error> setActive(bool active, Options options);

    std::string category() const;
    std::string mode() const;
    Options categoryOptions() const;
    bool isActive() const;

    // From now on calls of that kind fail too; Failure::none makes every call succeed again.
    void setFailure(Failure failure);

    // Posts the notification through the default centre on the calling thread, the session as sender.
    void postInterruption(std::optional<foundation::Value> userInfo);
    void postRouteChange(std::optional<foundation::Value> userInfo);

  private:
    bool fails(Failure kind) const { return failures_ & (1u << static_cast<unsigned>(kind)); }
    void post(const std::string& name, std::optional<foundation::Value> userInfo);

    mutable std::mutex mutex_;
    std::string category_ = AVAudioSessionCategoryAmbient;
    std::string mode_ = AVAudioSessionModeDefault;
    Options options_ = 0;
    bool active_ = false;
    unsigned failures_ = 0; // a bit per Failure kind
};

} // namespace media
