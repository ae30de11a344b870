// The Tolvex interpreter beside Lua 5.4 and Python 3 on three small programs: a numeric loop of 10^6 additions,
// building a text of 10^5 fragments and 10^5 user-function calls. Lua and Python run as separate processes; every
// language's processor time has the median processor time of an empty script, measured the same way, subtracted. Each
// program is written as that language is usually written for speed: Lua with locals, Python inside a function (whose
// locals are fast and whose text appends happen in place). The Python benchmarks print each program's ratios of the
// median net times (Tolvex / Python, Lua / Python) as counters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "platform/testing/temp_folder.h"
#include "script/tolvex.h"

extern char** environ;

namespace {

struct cProgram {
    const char* name;
    const char* tolvex;
    const char* lua;
    const char* python;
};

const cProgram kPrograms[] = {
    {"numeric loop 10^6", "s=0\nfor i=1 to 1000000\ns=s+i\nend\n",
     "local s = 0\nfor i = 1, 1000000 do\n  s = s + i\nend\n",
     "def main():\n    s = 0\n    for i in range(1, 1000001):\n        s = s + i\nmain()\n"},
    {"text of 10^5 fragments", "s=\"\"\nfor i=1 to 100000\ns=s \"ab\"\nend\n",
     "local t = {}\nfor i = 1, 100000 do\n  t[#t + 1] = \"ab\"\nend\nlocal s = table.concat(t)\n",
     "def main():\n    s = \"\"\n    for i in range(100000):\n        s += \"ab\"\nmain()\n"},
    {"10^5 function calls", "function f(a)\nreturn a+1\nend\n", // the main program follows below
     "local function f(a)\n  return a + 1\nend\nlocal x = 0\nfor i = 1, 100000 do\n  x = f(x)\nend\n",
     "def f(a):\n    return a + 1\ndef main():\n    x = 0\n    for i in range(100000):\n        x = f(x)\nmain()\n"},
};
constexpr int kProgramCount = 3;
constexpr int kRuns = 11;

// Functions must stand outside the main program: the calls' main program is placed before the function.
std::string TolvexSource(int index) {
    if (index == 2) {
        return "x=0\nfor i=1 to 100000\nx=f(x)\nend\n" + std::string(kPrograms[2].tolvex);
    }
    return kPrograms[index].tolvex;
}

cTempFolder& Folder() {
    static cTempFolder folder;
    return folder;
}

std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = Folder() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void IgnoreWarning(const cWString&, const cWString&) {}

double ThreadSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Processor time, not wall time: the machine is shared, and other processes then add nothing to the measure.
double RunTolvex(const std::string& path) {
    nBase::nUserInteraction::SetWarningHook(&IgnoreWarning);
    const cWString text = MultiByteToWString(("\"" + path + "\"").c_str(), 1);
    const double start = ThreadSeconds();
    RunScript(text.Text());
    return ThreadSeconds() - start;
}

// Runs an interpreter on a script file as a separate process; a negative time when it could not run.
double RunProcess(const char* interpreter, const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, interpreter, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1.0;
    }
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    // The child's processor time, user and system.
    const double seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

// The median of several runs, robust against the odd run that a busy machine slows down.
template <class F> double Median(F run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        times.push_back(run());
    }
    std::sort(times.begin(), times.end());
    return times[kRuns / 2];
}

// The median net times of the programs, by language: 0 Tolvex, 1 Lua, 2 Python.
double gNet[3][kProgramCount];

void Measure(benchmark::State& state, int language, const char* interpreter, const char* extension,
             const std::string& source, const std::string& empty) {
    const int index = int(state.range(0));
    const std::string program = WriteScript("program" + std::to_string(index) + extension, source);
    const std::string nothing = WriteScript(std::string("empty") + extension, empty);
    auto run = [&](const std::string& path) { return interpreter ? RunProcess(interpreter, path) : RunTolvex(path); };
    const double start = Median([&] { return run(nothing); });
    if (start < 0.0 || run(program) < 0.0) {
        state.SkipWithError("the interpreter could not run");
        return;
    }
    double net = 0.0;
    for (auto _ : state) {
        net = std::max(run(program) - start, 1e-6);
        state.SetIterationTime(net);
    }
    gNet[language][index] = Median([&] { return run(program) - start; });
    state.SetLabel(kPrograms[index].name);
}

void BM_TolvexScript(benchmark::State& state) {
    Measure(state, 0, nullptr, ".tlx", TolvexSource(int(state.range(0))), "x=0\n");
}

void BM_Lua54Script(benchmark::State& state) {
    Measure(state, 1, "lua5.4", ".lua", kPrograms[state.range(0)].lua, "local x = 0\n");
}

void BM_Python3Script(benchmark::State& state) {
    const int index = int(state.range(0));
    Measure(state, 2, "python3", ".py", kPrograms[index].python, "x = 0\n");
    if (gNet[2][index] > 0.0) {
        state.counters["tolvex/python"] = gNet[0][index] / gNet[2][index];
        state.counters["lua/python"] = gNet[1][index] / gNet[2][index];
    }
}

BENCHMARK(BM_TolvexScript)
    ->DenseRange(0, kProgramCount - 1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua54Script)
    ->DenseRange(0, kProgramCount - 1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Python3Script)
    ->DenseRange(0, kProgramCount - 1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
