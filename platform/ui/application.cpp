#include "platform/ui/application.h"

#include <map>
#include <mutex>

namespace ui {

namespace {

std::shared_ptr<Application>& installed() {
    static auto* application = new std::shared_ptr<Application>(std::make_shared<Application>());
    return *application;
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, ApplicationDelegateRegistry::Factory> factories;
};

Registry& registry() {
    static auto* classes = new Registry; // filled by static initialisers of other files
    return *classes;
}

} // namespace

std::shared_ptr<Application> Application::shared() {
    return installed();
}

void Application::setShared(std::shared_ptr<Application> application) {
    installed() = application ? std::move(application) : std::make_shared<Application>();
}

bool ApplicationDelegateRegistry::registerClass(std::string className, Factory factory) {
    std::lock_guard lock(registry().mutex);
    registry().factories[std::move(className)] = std::move(factory);
    return true;
}

std::shared_ptr<ApplicationDelegate> ApplicationDelegateRegistry::create(const std::string& className) {
    Factory factory;
    {
        std::lock_guard lock(registry().mutex);
        auto found = registry().factories.find(className);
        if (found == registry().factories.end())
            return nullptr;
        factory = found->second;
    }
    return factory();
}

} // namespace ui
