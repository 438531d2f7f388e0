// Names of the in-process notifications by which audio player views and the stop-all module meet. Any thread.
#pragma once

// Posted by a view that starts playing (itself the sender) and by the stop-all module (no sender); every
// other view pauses.
inline constexpr char StopOtherAudioPlayers[] = "StopOtherAudioPlayers";
// Posted by a view each time it shows a failed load; user info "error" holds the failure's description.
inline constexpr char AudioLoadingFailed[] = "AudioLoadingFailed";
