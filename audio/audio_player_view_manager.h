// Makes audio player views for the JavaScript component `AudioPlayerView` and declares its one property,
// `sourceURL`. Created by the runtime on the main queue; makes views on the main thread. Holds no state.
#pragma once

#include "platform/runtime/view_manager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioPlayerViewManager final : public runtime::ViewManager {
  public:
    static constexpr const char* className = "AudioPlayerViewManager";
    static std::string moduleName() { return ""; }
    static bool requiresMainQueueSetup() { return true; }
    static std::vector<runtime::ViewPropertyRecord> viewProperties();

    std::shared_ptr<ui::View> view() override;
    std::optional<runtime::Value> constantsToExport() override;
};
