/*
 * Holds the process-wide application and passes the registration and creation of delegate classes
 * to the shared class registry, keyed by class name.
 */
#include "platform/ui/application.h"

#include "platform/foundation/class_registry.h"

namespace ui {

namespace {

std::shared_ptr<Application>& installed() {
    // Held on the heap and never destroyed, and it starts with a default application, so shared()
    // never answers null.
    static auto* application = new std::shared_ptr<Application>(std::make_shared<Application>());
    return *application;
}

} // namespace

std::shared_ptr<Application> Application::shared() {
    return installed();
}

void Application::setShared(std::shared_ptr<Application> application) {
    // Installing null puts in a fresh default application rather than leaving the slot empty.
    installed() = application ? std::move(application) : std::make_shared<Application>();
}

bool ApplicationDelegateRegistry::registerClass(std::string className, Factory factory) {
    foundation::ClassRegistry<ApplicationDelegate>::shared().add(std::move(className), std::move(factory));
    return true;
}

std::shared_ptr<ApplicationDelegate> ApplicationDelegateRegistry::create(const std::string& className) {
    return foundation::ClassRegistry<ApplicationDelegate>::shared().create(className);
}

} // namespace ui
