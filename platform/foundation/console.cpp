/*
 * Keeps two sinks for the process's life, each a function behind its own mutex: the console writes
 * to std::cout by default, and the trace drops records until a sink is set.
 */
#include "platform/foundation/console.h"

#include <iostream>
#include <mutex>

namespace foundation {

namespace {

struct Sink {
    std::mutex mutex;
    LineSink sink;

    // The lock is held while the sink runs, so lines from different threads never interleave; a
    // sink that writes to the same Sink again would lock the mutex twice.
    void write(const std::string& line) {
        std::lock_guard lock(mutex);
        if (sink)
            sink(line);
    }
    void set(LineSink newSink) {
        std::lock_guard lock(mutex);
        sink = std::move(newSink);
    }
};

Sink& consoleSink() {
    static Sink* sink =
        new Sink{{}, [](const std::string& line) { std::cout << line << '\n'
                                                             << std::flush; }};
    return *sink;
}

Sink& traceSink() {
    static Sink* sink = new Sink;
    return *sink;
}

} // namespace

void Console::write(const std::string& line) {
    consoleSink().write(line);
}
void Console::setSink(LineSink sink) {
    consoleSink().set(std::move(sink));
}

void Trace::record(const std::string& component, const std::string& what) {
    // Joins the parts as, e.g., "bundle: resource Info.plist -> found".
    traceSink().write(component + ": " + what);
}
void Trace::setSink(LineSink sink) {
    traceSink().set(std::move(sink));
}

} // namespace foundation
