// Runs a program's benchmarks several times each, in random order, and keeps what their runs came to: the
// least CPU time per iteration, which load on a shared machine can raise in some runs but a real slowdown
// raises in all, and the statistics Google Benchmark computes over the runs, counters included. Main thread
// of the benchmark program.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class Recorder : public benchmark::ConsoleReporter {
  public:
    // Runs every registered benchmark that the command line selects. Repetitions, interleaving and showing
    // only the statistics are defaults that the command line can override.
    void runAll(int argc, char** argv) {
        std::vector<char*> arguments{argv[0], repetitions, interleaving, aggregatesOnly};
        arguments.insert(arguments.end(), argv + 1, argv + argc);
        int count = static_cast<int>(arguments.size());
        benchmark::Initialize(&count, arguments.data());
        benchmark::RunSpecifiedBenchmarks(this);
        benchmark::Shutdown();
    }

    // Adds the "least" statistic to a benchmark's statistics.
    static void addLeast(benchmark::internal::Benchmark* benchmark) {
        benchmark->ComputeStatistics(least, [](const std::vector<double>& values) {
            return *std::min_element(values.begin(), values.end());
        });
    }

    // The least CPU time per iteration of the benchmark, in seconds; nothing when it did not run or failed.
    std::optional<double> leastSeconds(const std::string& name) const {
        const auto* run = find(name, least);
        return run ? std::optional(run->cpu_accumulated_time / static_cast<double>(run->iterations))
                   : std::nullopt;
    }
    // A counter's value under `statistic` ("median", "least", ...) over the benchmark's runs, or its one
    // run's value when it ran once; nothing when it did not run or failed.
    std::optional<double> counter(const std::string& name, const std::string& statistic,
                                  const std::string& counter) const {
        const auto* run = find(name, statistic);
        if (!run || !run->counters.count(counter))
            return std::nullopt;
        return run->counters.at(counter).value;
    }
    bool anyFailed() const { return !failed_.empty(); }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (run.error_occurred)
                failed_.insert(name);
            else
                runs_[{name, run.run_type == Run::RT_Aggregate ? run.aggregate_name : ""}] = run;
        }
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    static constexpr const char* least = "least";
    static inline char repetitions[] = "--benchmark_repetitions=5";
    static inline char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static inline char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";

    // The statistic's run, or the benchmark's one run when it ran once.
    const Run* find(const std::string& name, const std::string& statistic) const {
        if (failed_.count(name))
            return nullptr;
        for (const auto& key : {std::pair(name, statistic), std::pair(name, std::string())}) {
            const auto found = runs_.find(key);
            if (found != runs_.end())
                return &found->second;
        }
        return nullptr;
    }

    std::map<std::pair<std::string, std::string>, Run> runs_;
    std::set<std::string> failed_;
};

} // namespace bench
