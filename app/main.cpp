// The process's entry point: runs the application main loop with AppDelegate as the application delegate.
#include "app/app_delegate.h"
#include "platform/ui/application.h"

#include <optional>

int main(int argc, char** argv) {
    return ui::applicationMain(argc, argv, std::nullopt, AppDelegate::className());
}
