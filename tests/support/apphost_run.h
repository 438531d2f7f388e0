// Runs the executable's entry point in this process. The device owns the process's platform while it runs and
// can run once, so each run is made in a child (a death test). Test thread.
#pragma once

#include <string>
#include <vector>

namespace test {

// Runs apphost with these arguments after the program's name; answers its exit status.
int runApphost(std::vector<std::string> args);

} // namespace test
