// Two line sinks: the console, where the system writes its own lines, and the trace, where each platform
// stand-in records every call it receives as "component: what happened". Thread-safe.
#pragma once

#include <functional>
#include <string>

namespace foundation {

using LineSink = std::function<void(const std::string& line)>;

class Console {
  public:
    static void write(const std::string& line);
    // Where lines go (standard output until set).
    static void setSink(LineSink sink);
};

class Trace {
  public:
    static void record(const std::string& component, const std::string& what);
    // Where records go (nowhere until set).
    static void setSink(LineSink sink);
};

} // namespace foundation
