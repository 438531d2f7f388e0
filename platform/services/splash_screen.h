// The splash-screen component: shown at launch. Main thread.
#pragma once

namespace services {

class SplashScreen {
  public:
    static void show();
};

} // namespace services
