/*
 * Spells each player state case by its name.
 */
#include "audio/player_state.h"

std::string_view PlayerState::name() const {
    switch (case_) {
    case Case::failed:
        return "failed";
    case Case::idle:
        return "idle";
    case Case::loading:
        return "loading";
    case Case::playing:
        return "playing";
    case Case::paused:
        return "paused";
    }
    // Reached only by a value outside the five cases, and gives an empty view.
    return {};
}
