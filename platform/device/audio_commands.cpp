// The device's audio side: the JavaScript side mounting and driving audio player views through the runtime,
// the operating system's audio and background events, and the media settings.

#include "platform/device/command_table.h"
#include "platform/device/context.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/audio_session.h"
#include "platform/media/backend.h"
#include "platform/media/file_backend.h"
#include "platform/runtime/bridge.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/application_notifications.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/progress_view.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace device {

namespace {

constexpr const char* playerComponent = "AudioPlayerView";
constexpr const char* sourceURLProperty = "sourceURL";
constexpr const char* stopOthersName = "StopOtherAudioPlayers";
constexpr const char* loadingFailedName = "AudioLoadingFailed";

// Searches depth-first, testing each subview before descending into it, and returns the first
// match. The view passed in is never tested itself.
template <class T> std::shared_ptr<T> findSubview(const ui::View& view) {
    for (const auto& subview : view.subviews()) {
        if (auto found = std::dynamic_pointer_cast<T>(subview))
            return found;
        if (auto nested = findSubview<T>(*subview))
            return nested;
    }
    return nullptr;
}

// Also sets owner to the subview that carries the recognizer, since the gesture is simulated in
// that view's coordinates. Recognizers on the starting view itself are not searched.
template <class T> std::shared_ptr<T> findRecognizer(const ui::View& view, std::shared_ptr<ui::View>& owner) {
    for (const auto& subview : view.subviews()) {
        for (const auto& recognizer : subview->gestureRecognizers())
            if (auto found = std::dynamic_pointer_cast<T>(recognizer)) {
                owner = subview;
                return found;
            }
        if (auto nested = findRecognizer<T>(*subview, owner))
            return nested;
    }
    return nullptr;
}

// Fixed three decimals, for example 0.5 gives "0.500", so progress prints the same way on every
// run.
std::string threeDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// What the JavaScript side has mounted, by the ids the scenario gives them.
class MountedPlayers {
  public:
    // The duplicate check comes before the capacity check, so remounting a known id at full
    // capacity reports the duplicate. A view is stored only after the runtime has created it.
    void mount(Context& context, const std::string& id) {
        if (views_.contains(id))
            context.fail("player id already mounted");
        if (views_.size() == maxMountedPlayers)
            context.fail("more than " + std::to_string(maxMountedPlayers) +
                         " players mounted at once, the device's bound");
        auto view = context.bridge().createView(playerComponent);
        if (!view)
            context.fail(std::string("the runtime has no component ") + playerComponent);
        views_.emplace(id, std::move(view));
    }

    // Returns a reference into the map, so unmount can move the pointer out; a failed lookup ends
    // the scenario.
    std::shared_ptr<ui::View>& view(Context& context, const std::string& id) {
        auto found = views_.find(id);
        if (found == views_.end())
            context.fail("unknown player id (not mounted)");
        return found->second;
    }

    // The pointer is moved out and the entry erased before the view is released. While the view's
    // teardown runs, idOf no longer finds its id.
    void unmount(Context& context, const std::string& id) {
        auto view = std::move(this->view(context, id));
        views_.erase(id);
        view.reset(); // the runtime held the last reference
    }

    // Matches by object identity with a linear scan. A sender that is not a mounted view, or none
    // at all, prints as "none".
    std::string idOf(const foundation::Object* object) const {
        for (const auto& [id, view] : views_)
            if (view.get() == object)
                return id;
        return "none";
    }

    void clear() { views_.clear(); }

  private:
    // Ordered by id, so clear and idOf visit players in id order.
    std::map<std::string, std::shared_ptr<ui::View>> views_;
};

std::string showLine(const std::string& id, const ui::View& view) {
    const foundation::Value properties = view.debugProperties();
    auto button = findSubview<ui::Button>(view);
    auto spinner = findSubview<ui::ActivityIndicatorView>(view);
    auto bar = findSubview<ui::ProgressView>(view);
    std::string image = "none";
    if (button) {
        if (auto current = button->imageForState(ui::ControlState::normal))
            image = current->name();
        if (button->isHidden())
            image += " (hidden)";
    }
    auto field = [&](const char* key) {
        return properties.is_object() ? properties.value(key, foundation::Value()) : foundation::Value();
    };
    return id + " state=" + (field("state").is_string() ? field("state").get<std::string>() : "?") +
           " playing=" + (field("playing") == true ? "true" : "false") + " button=" + image +
           " spinner=" + (spinner && spinner->isAnimating() ? "on" : "off") +
           " progress=" + threeDecimals(bar ? bar->progress() : 0.0) +
           " retries=" + foundation::toJson(field("retries"));
}

// Maps one of six lowercase words to a recognizer state; anything else fails the scenario.
ui::GestureRecognizerState dragState(Context& context, const std::string& name) {
    static const std::map<std::string, ui::GestureRecognizerState> states{
        {"began", ui::GestureRecognizerState::began},   {"changed", ui::GestureRecognizerState::changed},
        {"ended", ui::GestureRecognizerState::ended},   {"cancelled", ui::GestureRecognizerState::cancelled},
        {"failed", ui::GestureRecognizerState::failed}, {"possible", ui::GestureRecognizerState::possible}};
    auto found = states.find(name);
    if (found == states.end())
        context.fail("unknown drag state (began, changed, ended, cancelled, failed or possible)");
    return found->second;
}

// A user info from a raw JSON argument: an object, or null for none.
std::optional<foundation::Value> rawUserInfo(Context& context, const Arguments& args) {
    // Reads everything after the kind word as JSON, so a JSON null yields no user info at all.
    auto value = args.json(1, "user info");
    if (value->is_null())
        return std::nullopt;
    if (!value->is_object())
        context.fail("user info must be a JSON object or null");
    return value.release();
}

// A scenario error when an argument of `size` bytes is longer than the device's `limit` (in KiB) for `what`.
void expectWithin(Context& context, std::size_t size, std::size_t limit, const std::string& what) {
    // The limit is in bytes and is shown in KiB by shifting right by 10, so a limit of 2048 reads
    // "2 KiB".
    if (size > limit)
        context.fail(what + " is longer than " + std::to_string(limit >> 10) +
                     " KiB, the device's limit for a " + what);
}

// The player id that a command names first.
std::string playerId(Context& context, const Arguments& args) {
    // Every player command checks the id's length before looking it up.
    std::string id = args.word(0, "player id");
    expectWithin(context, id.size(), maxPlayerIdBytes, "player id");
    return id;
}

// Reads a signed 64-bit value and rejects negatives, so the result ranges from 0 to INT64_MAX.
std::uint64_t unsignedNumber(Context& context, const Arguments& args, std::size_t i, const char* what) {
    const std::int64_t value = args.integer(i, what);
    if (value < 0)
        context.fail(std::string(what) + " must not be negative");
    return static_cast<std::uint64_t>(value);
}

} // namespace

// players and backend are shared by the lambdas below and live as long as the table's commands.
// The observers are registered with players.get() as their token, which is what the shutdown hook
// removes.
void registerAudioCommands(CommandTable& table) {
    auto players = std::make_shared<MountedPlayers>();
    auto backend = std::make_shared<media::FileBackend>();

    table.addStartup([players, backend](Context&) {
        media::Backend::install(backend);
        auto& center = foundation::NotificationCenter::defaultCenter();
        center.addObserver(players.get(), stopOthersName, nullptr,
                           [players](const foundation::Notification& n) {
                               Context::print(std::string("notify ") + stopOthersName +
                                              " sender=" + players->idOf(n.object.get()));
                           });
        center.addObserver(players.get(), loadingFailedName, nullptr, [](const foundation::Notification& n) {
            const auto& info = n.userInfo;
            // Prints the error only when the user info is an object whose "error" member is a
            // string; otherwise it prints "none".
            const bool hasText =
                info && info->is_object() && info->contains("error") && (*info)["error"].is_string();
            Context::print(std::string("notify ") + loadingFailedName +
                           " error=" + (hasText ? (*info)["error"].get<std::string>() : "none"));
        });
    });
    // Players are cleared while the observers are still registered, so notifications posted as the
    // views tear down still print.
    table.addShutdown([players](Context&) {
        players->clear();
        foundation::NotificationCenter::defaultCenter().removeObserver(players.get());
    });

    table.add("mount", [players](Context& context, const Arguments& args) {
        args.expectCount(1);
        players->mount(context, playerId(context, args));
    });
    table.add("unmount", [players](Context& context, const Arguments& args) {
        args.expectCount(1);
        players->unmount(context, playerId(context, args));
    });
    // The value must be a JSON string or null. A string sourceURL is also held to the source URL
    // limit. The runtime's refusal to set the property fails the scenario.
    table.add("prop", [players](Context& context, const Arguments& args) {
        auto& view = players->view(context, playerId(context, args));
        const std::string property = args.word(1, "property name");
        const auto value = args.json(2, "property value");
        if (!value->is_string() && !value->is_null())
            context.fail("property value must be a JSON string or null");
        if (property == sourceURLProperty && value->is_string())
            expectWithin(context, value->get_ref<const std::string&>().size(), maxSourceURLBytes,
                         "source URL");
        if (!context.bridge().setViewProperty(playerComponent, *view, property, *value))
            context.fail(std::string(playerComponent) + " has no property of that name");
    });
    // Places the view at the origin with the given size, then lays it out at once so show sees the
    // new layout.
    table.add("layout", [players](Context& context, const Arguments& args) {
        args.expectCount(3);
        auto& view = players->view(context, playerId(context, args));
        const double width = args.number(1, "width"), height = args.number(2, "height");
        if (width < 0 || height < 0)
            context.fail("width and height must not be negative");
        view->setFrame(ui::Rect{{0, 0}, {width, height}});
        view->layoutIfNeeded();
    });
    // Does nothing when the player has no button.
    table.add("tap", [players](Context& context, const Arguments& args) {
        args.expectCount(1);
        if (auto button = findSubview<ui::Button>(*players->view(context, playerId(context, args))))
            button->tap();
    });
    table.add("show", [players](Context& context, const Arguments& args) {
        args.expectCount(1);
        const std::string id = playerId(context, args);
        Context::print(showLine(id, *players->view(context, id)));
    });
    // Taps at the given x and halfway down the view that owns the tap recognizer, in that view's
    // coordinates. Does nothing when no tap recognizer is found.
    table.add("seek-tap", [players](Context& context, const Arguments& args) {
        args.expectCount(2);
        auto& view = players->view(context, playerId(context, args));
        const double x = args.number(1, "x");
        std::shared_ptr<ui::View> area;
        if (auto tap = findRecognizer<ui::TapGestureRecognizer>(*view, area))
            tap->simulateTap(*area, ui::Point{x, area->bounds().height() / 2});
    });
    // Feeds one touch in the given state at x and half height to the first pan recognizer found. A
    // drag is scripted as a began line, changed lines, and an ended or cancelled line.
    table.add("drag", [players](Context& context, const Arguments& args) {
        args.expectCount(3);
        auto& view = players->view(context, playerId(context, args));
        const auto state = dragState(context, args.word(1, "drag state"));
        const double x = args.number(2, "x");
        std::shared_ptr<ui::View> area;
        if (auto pan = findRecognizer<ui::PanGestureRecognizer>(*view, area))
            pan->simulateTouch(*area, ui::Point{x, area->bounds().height() / 2}, state);
    });

    table.add("background", [](Context&, const Arguments& args) {
        args.expectCount(0);
        foundation::NotificationCenter::defaultCenter().post(ui::UIApplicationDidEnterBackgroundNotification);
    });
    // "began" takes no more words and sends type 1. "ended" sends type 0, with options only when a
    // second word is given. "raw" sends the JSON as written, and null posts no user info.
    table.add("interruption", [](Context& context, const Arguments& args) {
        const std::string kind = args.word(0, "interruption kind (began, ended or raw)");
        std::optional<foundation::Value> userInfo;
        if (kind == "began") {
            args.expectCount(1);
            userInfo = foundation::Value{{media::AVAudioSessionInterruptionTypeKey, std::uint64_t{1}}};
        } else if (kind == "ended") {
            if (args.count() > 2)
                context.fail("expects at most 2 arguments, got " + std::to_string(args.count()));
            userInfo = foundation::Value{{media::AVAudioSessionInterruptionTypeKey, std::uint64_t{0}}};
            if (args.count() == 2)
                (*userInfo)[media::AVAudioSessionInterruptionOptionKey] =
                    unsignedNumber(context, args, 1, "options");
        } else if (kind == "raw") {
            userInfo = rawUserInfo(context, args);
        } else {
            context.fail("unknown interruption kind (began, ended or raw)");
        }
        media::AudioSession::sharedInstance()->postInterruption(std::move(userInfo));
    });
    // Any first word other than "raw" must be the only word and is read as a non-negative reason
    // number.
    table.add("route-change", [](Context& context, const Arguments& args) {
        const std::string first = args.word(0, "route-change reason");
        std::optional<foundation::Value> userInfo;
        if (first == "raw") {
            userInfo = rawUserInfo(context, args);
        } else {
            args.expectCount(1);
            userInfo = foundation::Value{
                {media::AVAudioSessionRouteChangeReasonKey, unsignedNumber(context, args, 0, "reason")}};
        }
        media::AudioSession::sharedInstance()->postRouteChange(std::move(userInfo));
    });

    // The second word is "fail", "indefinite", or else a duration in seconds that seconds() reads
    // from that same word. Each declaration sets the outcome for one URL of the file backend.
    table.addSetting("media", [backend](Context& context, const Arguments& args) {
        args.expectCount(2);
        const std::string url = args.word(0, "source URL");
        expectWithin(context, url.size(), maxSourceURLBytes, "source URL");
        const std::string how = args.word(1, "seconds, fail or indefinite");
        if (how == "fail")
            backend->declare(url, media::SourceOutcome::failed());
        else if (how == "indefinite")
            backend->declare(url, media::SourceOutcome::ready(media::Time::indefinite()));
        else
            backend->declare(url, media::SourceOutcome::ready(
                                      media::Time::fromSeconds(args.seconds(1, "media duration"), 600)));
    });
    table.addSetting("media-latency", [backend](Context&, const Arguments& args) {
        args.expectCount(1);
        backend->setLatency(foundation::seconds(args.seconds(0, "media-latency")));
    });
    // Applied to whatever Backend::current() returns when the line runs.
    table.addSetting("seek", [](Context& context, const Arguments& args) {
        args.expectCount(1);
        const std::string how = args.word(0, "finished or unfinished");
        if (how != "finished" && how != "unfinished")
            context.fail("seek takes finished or unfinished");
        media::Backend::current()->setSeeksFinish(how == "finished");
    });
    // The first word must be exactly "fail". The second picks which audio session call fails, and
    // "none" makes none of them fail.
    table.addSetting("audio-session", [](Context& context, const Arguments& args) {
        args.expectCount(2);
        if (args.word(0, "fail") != "fail")
            context.fail("audio-session takes: fail activate|deactivate|category|none");
        static const std::map<std::string, media::AudioSession::Failure> failures{
            {"activate", media::AudioSession::Failure::activate},
            {"deactivate", media::AudioSession::Failure::deactivate},
            {"category", media::AudioSession::Failure::category},
            {"none", media::AudioSession::Failure::none}};
        auto found = failures.find(args.word(1, "call kind"));
        if (found == failures.end())
            context.fail("unknown audio-session call kind (activate, deactivate, category or none)");
        media::AudioSession::sharedInstance()->setFailure(found->second);
    });
}

} // namespace device
