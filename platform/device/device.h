// The simulated device: reads the command line and a scenario, plays the operating system and the JavaScript
// side line by line, and prints the transcript. Runs on the thread that calls run(), which becomes the main
// thread.
#pragma once

#include <string>

namespace device {

// The application main loop as the device runs it; returns the process's exit status.
int run(int argc, char** argv, const std::string& delegateClassName);

} // namespace device
