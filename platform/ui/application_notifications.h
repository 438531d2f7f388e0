// Names of the notifications the application posts on the default notification centre. Any thread.
#pragma once

namespace ui {

inline constexpr char UIApplicationDidEnterBackgroundNotification[] =
    "UIApplicationDidEnterBackgroundNotification";

} // namespace ui
