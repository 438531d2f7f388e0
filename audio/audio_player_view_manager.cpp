/*
 * Registers the manager when static data initialise, makes each view with a default rectangle,
 * exports an empty constants object and passes `sourceURL` to the view's setter.
 */
#include "audio/audio_player_view_manager.h"

#include "audio/audio_player_view.h"
#include "platform/runtime/module_registry.h"

const bool registered = runtime::registerModule<AudioPlayerViewManager>();

std::vector<runtime::ViewPropertyRecord> AudioPlayerViewManager::viewProperties() {
    return {{"sourceURL", {"NSString"}, [](ui::View& view, const std::optional<std::string>& sourceURL) {
                 // A view of any other type ignores the property.
                 if (auto* player = dynamic_cast<AudioPlayerView*>(&view))
                     player->setSourceURL(sourceURL);
             }}};
}

std::shared_ptr<ui::View> AudioPlayerViewManager::view() {
    return AudioPlayerView::create(ui::Rect{});
}

std::optional<runtime::Value> AudioPlayerViewManager::constantsToExport() {
    return runtime::Value::object();
}
