#pragma once
// Rows whose figures move with the state the rows before them leave in the process (the allocator's thresholds and
// free lists, the worker pool's threads, oneTBB's workers) each run in a fresh process of this program, so that their
// place in the suite does not change them. The row, registered as usual with Apply(OwnProcessRow), runs one
// iteration here: it starts this program again with the marker set in its environment and a filter of its own name,
// reads the row's figures from that process's JSON output and reports them as its own (its time per iteration as
// the iteration's manual time, every counter as a counter). In the process with the marker the row registers and
// runs as it is written. A row may also hand its process entries for its environment (a library that reads its
// settings once, as it loads, takes them only so) and lines the process must print among its output (that
// library's own word that it took them); the row fails when one is missing.
#include <benchmark/benchmark.h>

#include "bench/internal/smoke_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace nOwnProcess {

inline constexpr const char* kMarker = "CORVANA_BENCH_OWN_PROCESS";

// True in the fresh process a row runs in.
inline bool InOwnProcess() {
    return std::getenv(kMarker) != nullptr;
}

// The registration step: outside the row's own process the row runs once, to start that process.
inline void OwnProcessRow(benchmark::internal::Benchmark* row) {
    if (!InOwnProcess()) {
        row->Iterations(1);
    }
}

// The same for a row that its own process times as rows are timed by default (the real time of its loop, no manual
// time): in the parent the row also takes the figure it reports as manual time, so only there its name gains
// "/iterations:1/manual_time".
inline void OwnProcessRowTimedByItsLoop(benchmark::internal::Benchmark* row) {
    if (!InOwnProcess()) {
        row->Iterations(1);
        row->UseManualTime();
    }
}

// What a row's own process gets beyond the marker: entries ("NAME=value") for its environment, and whole lines it
// must print on its standard output.
struct cOwnProcessSetup {
    std::vector<std::string> environment;
    std::vector<std::string> confirmations;
};

// The same for a row that runs for at least kSeconds in its own process (there its name gains
// "/min_time:<kSeconds>.000"): for rows whose iterations are long enough that the default half second gives one or
// two.
template <int kSeconds> void OwnProcessRowOfSeconds(benchmark::internal::Benchmark* row) {
    if (InOwnProcess() && !kSmokeRun) {
        row->MinTime(double(kSeconds));
    }
    OwnProcessRow(row);
}

// The part OwnProcessRowOfSeconds<kSeconds> adds to the row's name in its own process ("/min_time:<kSeconds>.000"),
// none in the smoke run, which leaves the time limit alone.
template <int kSeconds> std::string OwnProcessTimeLimitName() {
    return kSmokeRun ? std::string() : "/min_time:" + std::to_string(kSeconds) + ".000";
}

// This process's own arguments after the program's name.
inline std::vector<std::string> OwnArguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t at = 0;
    while (at < all.size()) {
        const size_t end = all.find('\0', at);
        arguments.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    if (!arguments.empty()) {
        arguments.erase(arguments.begin());
    }
    return arguments;
}

// Everything the program printed on its standard output when started with the arguments, the marker and the extra
// environment entries; false when it could not be started or did not end with 0.
inline bool RunSelf(const std::vector<std::string>& arguments, std::string& output,
                    const std::vector<std::string>& extraEnvironment = {}) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return false;
    }
    // An extra entry takes the place of an inherited one of the same name (the first of a name is the one read).
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string inherited = *entry;
        bool replaced = false;
        for (const std::string& extra : extraEnvironment) {
            const size_t nameEnd = extra.find('=');
            replaced = replaced ||
                       (nameEnd != std::string::npos && inherited.compare(0, nameEnd + 1, extra, 0, nameEnd + 1) == 0);
        }
        if (!replaced) {
            environment.push_back(inherited);
        }
    }
    environment.push_back(std::string(kMarker) + "=1");
    for (const std::string& entry : extraEnvironment) {
        environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::vector<std::string> words = arguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t child = 0;
    const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (started != 0) {
        ::close(pipeEnds[0]);
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, size_t(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The numbers of the row called `name` in Google Benchmark's JSON output (one "key": number pair a line, as it
// prints them); empty when the row is not there.
inline std::map<std::string, double> RowNumbers(const std::string& output, const std::string& name) {
    std::map<std::string, double> numbers;
    const size_t row = output.find("\"name\": \"" + name + "\",");
    if (row == std::string::npos) {
        return numbers;
    }
    const size_t end = output.find('}', row);
    size_t at = output.find('\n', row);
    while (at != std::string::npos && at < end) {
        const size_t next = output.find('\n', at + 1);
        const std::string line = output.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find("\":", open + 1);
        if (close != std::string::npos) {
            const std::string value = line.substr(close + 2);
            char* stop = nullptr;
            const double number = std::strtod(value.c_str(), &stop);
            if (stop != value.c_str() && value.find('"') == std::string::npos) {
                numbers[line.substr(open + 1, close - open - 1)] = number;
            }
        }
        at = next;
    }
    return numbers;
}

// Runs the row called `name` (its full name, as the filter and the output give it) in a fresh process and reports
// its figures as this run's. Only in the parent process: the row's body calls it and returns when not InOwnProcess.
inline void ReportFromOwnProcess(benchmark::State& state, const std::string& name,
                                 const cOwnProcessSetup& setup = {}) {
    std::vector<std::string> arguments = {"--benchmark_filter=^" + name + "$", "--benchmark_format=json"};
    for (const std::string& word : OwnArguments()) {
        if (word.rfind("--benchmark_min_time", 0) == 0) {
            arguments.push_back(word);
        }
    }
    std::string output;
    const bool ran = RunSelf(arguments, output, setup.environment);
    std::string unconfirmed;
    for (const std::string& confirmation : setup.confirmations) {
        if (unconfirmed.empty() && ("\n" + output).find("\n" + confirmation + "\n") == std::string::npos) {
            unconfirmed = "the row's own process did not print \"" + confirmation + "\"";
        }
    }
    std::map<std::string, double> numbers = RowNumbers(output, name);
    if (!ran || numbers.count("real_time") == 0 || numbers.count("iterations") == 0 || !unconfirmed.empty()) {
        state.SkipWithError(unconfirmed.empty() ? "the row's own process gave no figures" : unconfirmed.c_str());
        for (auto _ : state) {
        }
        return;
    }
    double unit = 1e-9;
    const size_t row = output.find("\"name\": \"" + name + "\",");
    const size_t rowEnd = output.find('}', row);
    const size_t unitAt = output.find("\"time_unit\": \"", row);
    if (unitAt != std::string::npos && unitAt < rowEnd) {
        const std::string text = output.substr(unitAt + 14, 2);
        unit = text == "ms" ? 1e-3 : text == "us" ? 1e-6 : text == "s\"" ? 1.0 : 1e-9;
    }
    const double perIteration = numbers["real_time"] * unit;
    const double iterations = numbers["iterations"];
    for (auto _ : state) {
        state.SetIterationTime(perIteration);
    }
    static const char* const kOwn[] = {"family_index", "per_family_instance_index",
                                       "repetitions",  "repetition_index",
                                       "threads",      "iterations",
                                       "real_time",    "cpu_time"};
    for (const char* key : kOwn) {
        numbers.erase(key);
    }
    for (const auto& [key, value] : numbers) {
        state.counters[key] = value;
    }
    state.counters["own_process_iterations"] = iterations;
}

// The row's first step: in the parent process it runs the row called `name` (its full name in the row's own process)
// there, reports its figures and gives true, and the body returns; in the row's own process it gives false and the
// body goes on to time.
inline bool RanInOwnProcess(benchmark::State& state, const std::string& name, const cOwnProcessSetup& setup = {}) {
    if (InOwnProcess()) {
        return false;
    }
    ReportFromOwnProcess(state, name, setup);
    return true;
}

} // namespace nOwnProcess
