// The Tolvex interpreter beside Lua 5.4 and Python 3 on five small programs: a numeric loop of 10^6 additions,
// building a text of 10^5 fragments, 10^5 user-function calls, an array of 10^5 elements written and read, and 10^5
// rounds of string functions, all in processor time and as the best of several runs (a loaded machine only ever adds
// time). Tolvex runs in this process, less the time of an empty script run the same way. Lua and Python run as
// separate processes; each times the program itself, and the process time less that of an empty script is shown
// beside it. Each program is written as that language is usually written for speed: Lua with locals and
// table.concat, Python inside a function (whose locals are fast and whose text appends happen in place). Each
// program reports vs_lua (Lua's time over ours, above 1 when Tolvex is faster) and the ratios of the best times to
// Python's (Tolvex / Python, Lua / Python). A script sending 10^4 commands through the dispatcher is timed alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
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
    // Arrays: 10^5 elements written, then read back and summed (Tolvex elements are globals named after their index).
    {"array of 10^5 elements", "for i=1 to 100000\na[i]=i*2\nend\ns=0\nfor i=1 to 100000\ns=s+a[i]\nend\n",
     "local a = {}\nfor i = 1, 100000 do\n  a[i] = i * 2\nend\nlocal s = 0\nfor i = 1, 100000 do\n  s = s + "
     "a[i]\nend\n",
     "def main():\n    a = [0] * 100001\n    for i in range(1, 100001):\n        a[i] = i * 2\n    s = 0\n"
     "    for i in range(1, 100001):\n        s = s + a[i]\nmain()\n"},
    // String functions, 10^5 times: a part cut out and measured, a character taken and compared without case.
    {"10^5 string functions",
     "n=0\nt=\"abcdefghij\"\nfor i=1 to 100000\nu=cut(t,2,5)\nn=n+len(u)+cmp(char(t,3),\"C\")\nend\n",
     "local n = 0\nlocal t = \"abcdefghij\"\nfor i = 1, 100000 do\n  local u = string.sub(t, 2, 5)\n"
     "  n = n + #u + (string.lower(string.sub(t, 3, 3)) == string.lower(\"C\") and 1 or 0)\nend\n",
     "def main():\n    n = 0\n    t = \"abcdefghij\"\n    for i in range(100000):\n        u = t[1:5]\n"
     "        n = n + len(u) + (1 if t[2].lower() == \"C\".lower() else 0)\nmain()\n"},
};
constexpr int kProgramCount = 5;
constexpr int kRuns = int(MeasuredOr(9)); // runs of each program and of each empty script, in every language

// Functions must stand outside the main program: the calls' main program is placed before the function.
std::string TolvexSource(int index) {
    if (index == 2) {
        return "x=0\nfor i=1 to 100000\nx=f(x)\nend\n" + std::string(kPrograms[2].tolvex);
    }
    return kPrograms[index].tolvex;
}

cTempFolder& TolvexFolder() {
    static cTempFolder folder;
    return folder;
}

std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = TolvexFolder() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Processor time, not wall time: the machine is shared, and other processes then add nothing to the measure.
double RunTolvex(const std::string& path) {
    nBase::nUserInteraction::SetWarningHook(&IgnoreWarning);
    const cWString text = MultiByteToWString(("\"" + path + "\"").c_str(), 1);
    const double start = ThreadSeconds();
    RunScript(text.Text());
    return ThreadSeconds() - start;
}

// Each interpreter runs a program through a small timer script of its own language, which compiles the program, runs
// it once to warm the interpreter's memory (as the earlier runs warm this process for Tolvex), collects the garbage of
// that run (Tolvex frees a run's memory as it ends), then runs it again and writes the processor time of that run:
// start-up and compilation fall outside the time by construction, where subtracting an empty script's time leaves the
// start-up's run-to-run variation in the result.
constexpr const char* kLuaTimer = "local run = assert(loadfile(arg[1]))\nrun()\ncollectgarbage()\n"
                                  "local start = os.clock()\nrun()\n"
                                  "io.write(string.format('%.9f', os.clock() - start))\n";
constexpr const char* kPythonTimer =
    "import gc, sys, time\npath = sys.argv[1]\ncode = compile(open(path).read(), path, 'exec')\n"
    "exec(code, {'__name__': '__main__'})\ngc.collect()\nstart = time.process_time()\n"
    "exec(code, {'__name__': '__main__'})\nsys.stdout.write('%.9f' % (time.process_time() - start))\n";

struct cProcessTimes {
    double process = -1.0; // the whole process, start-up included
    double inside = -1.0;  // the program alone, as the interpreter measured it
};

// Runs an interpreter on a script file (through its timer script) as a separate process; negative times when it could
// not run. The system's own interpreter (/usr/bin) is preferred to one found first on the search path, which may be a
// wrapper (a version manager's shell script) whose start-up would swamp the programs. Python starts with -S:
// importing the site packages varies from run to run and changes nothing in how the program itself runs.
cProcessTimes RunProcess(const char* interpreter, const std::string& timer, const std::string& path) {
    cProcessTimes times;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return times;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string system = std::string("/usr/bin/") + interpreter;
    const char* program = access(system.c_str(), X_OK) == 0 ? system.c_str() : interpreter;
    const bool python = std::string(interpreter) == "python3";
    char noSite[] = "-S";
    std::vector<char*> argv = {const_cast<char*>(interpreter)};
    if (python) {
        argv.push_back(noSite);
    }
    argv.push_back(const_cast<char*>(timer.c_str()));
    argv.push_back(const_cast<char*>(path.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string written;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof(buffer))) != 0;) {
        if (n > 0) {
            written.append(buffer, size_t(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    if (spawned != 0) {
        return times;
    }
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return times;
    }
    // The child's processor time, user and system.
    times.process = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    char* end = nullptr;
    const double inside = std::strtod(written.c_str(), &end);
    times.inside = end != written.c_str() && inside >= 0.0 ? inside : -1.0;
    return times;
}

// The best times of one language on one program: the net time and, for a separate process, the process time of
// the program and of the empty script.
struct cBest {
    double net = 1e30;
    double process = 1e30;
    double emptyProcess = 1e30;
};

// Lua or Python: the empty script and then the program, each as a separate process.
void RunInterpreter(const char* interpreter, const std::string& timer, const std::string& program,
                    const std::string& empty, cBest& best) {
    const cProcessTimes start = RunProcess(interpreter, timer, empty);
    const cProcessTimes run = RunProcess(interpreter, timer, program);
    if (start.process >= 0.0) {
        best.emptyProcess = std::min(best.emptyProcess, start.process);
    }
    if (run.process >= 0.0) {
        best.process = std::min(best.process, run.process);
    }
    if (run.inside >= 0.0) {
        best.net = std::min(best.net, run.inside);
    }
}

// One program in the three languages, interleaved in every iteration so that all three see the same load. Tolvex
// runs in this process, its net time the program's run less an empty script's run. Lua and Python run as separate
// processes that time the program themselves; the best process time less the best empty script's process time is
// shown beside it ("..._start_subtracted_ms"), only as exact as the start-up is steady. The iteration time is the
// Tolvex run; the counters hold the best times in milliseconds and their ratios.
void BM_TolvexLuaPython(benchmark::State& state) {
    const int index = int(state.range(0));
    const cProgram& p = kPrograms[index];
    const std::string number = std::to_string(index);
    const std::string tolvex = WriteScript("program" + number + ".tlx", TolvexSource(index));
    const std::string tolvexEmpty = WriteScript("empty.tlx", "x=0\n");
    const std::string luaTimer = WriteScript("timer.lua", kLuaTimer);
    const std::string lua = WriteScript("program" + number + ".lua", p.lua);
    const std::string luaEmpty = WriteScript("empty.lua", "local x = 0\n");
    const std::string pythonTimer = WriteScript("timer.py", kPythonTimer);
    const std::string python = WriteScript("program" + number + ".py", p.python);
    const std::string pythonEmpty = WriteScript("empty.py", "x = 0\n");
    const bool haveLua = RunProcess("lua5.4", luaTimer, luaEmpty).inside >= 0.0;
    const bool havePython = RunProcess("python3", pythonTimer, pythonEmpty).inside >= 0.0;
    cBest tolvexBest;
    cBest luaBest;
    cBest pythonBest;
    double tolvexEmptyBest = 1e30;
    for (auto _ : state) {
        const double start = RunTolvex(tolvexEmpty);
        const double seconds = RunTolvex(tolvex);
        tolvexEmptyBest = std::min(tolvexEmptyBest, start);
        tolvexBest.process = std::min(tolvexBest.process, seconds);
        state.SetIterationTime(std::max(seconds - start, 1e-6));
        if (haveLua) {
            RunInterpreter("lua5.4", luaTimer, lua, luaEmpty, luaBest);
        }
        if (havePython) {
            RunInterpreter("python3", pythonTimer, python, pythonEmpty, pythonBest);
        }
    }
    state.SetLabel(p.name);
    tolvexBest.net = std::max(tolvexBest.process - tolvexEmptyBest, 1e-6);
    state.counters["tolvex_ms"] = tolvexBest.net * 1e3;
    struct cLanguage {
        const char* name;
        const cBest& best;
    };
    for (const cLanguage& language : {cLanguage{"lua", luaBest}, cLanguage{"python", pythonBest}}) {
        if (language.best.net >= 1e30) {
            continue; // not installed, or it failed
        }
        const std::string name = language.name;
        state.counters[name + "_ms"] = language.best.net * 1e3;
        // The timer runs the program twice: the process time less the empty script's, per run.
        state.counters[name + "_start_subtracted_ms"] = (language.best.process - language.best.emptyProcess) * 0.5e3;
    }
    // Lua's time over ours, above 1 when Tolvex is faster: the form every pair of the suite reports.
    if (luaBest.net < 1e30) {
        state.counters["vs_lua"] = luaBest.net / tolvexBest.net;
    }
    if (pythonBest.net < 1e30 && pythonBest.net > 0.0) {
        state.counters["tolvex/python"] = tolvexBest.net / pythonBest.net;
        if (luaBest.net < 1e30) {
            state.counters["lua/python"] = luaBest.net / pythonBest.net;
        }
    }
}

// A script that sends 10^4 command lines through the dispatcher (the path every script command takes: the line's
// words evaluated, the command text looked up in the command table, its answer stored in "result"). The command
// answers the temporary folder and touches nothing else. No other language runs the program's commands, so there is
// no peer: the counter is the time of one command line, less an empty loop of the same length.
void BM_TolvexCommands(benchmark::State& state) {
    const std::string commands = WriteScript("commands.tlx", "for i=1 to 10000\ncv_gettemppath\nend\n");
    const std::string loop = WriteScript("loop.tlx", "for i=1 to 10000\nend\n");
    double best = 1e30;
    double bestLoop = 1e30;
    for (auto _ : state) {
        const double empty = RunTolvex(loop);
        const double seconds = RunTolvex(commands);
        bestLoop = std::min(bestLoop, empty);
        best = std::min(best, seconds);
        state.SetIterationTime(std::max(seconds - empty, 1e-6));
    }
    state.counters["tolvex_ms"] = best * 1e3;
    state.counters["us_per_command"] = std::max(best - bestLoop, 0.0) * 1e6 / 10000.0;
}

BENCHMARK(BM_TolvexCommands)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TolvexLuaPython)
    ->DenseRange(0, kProgramCount - 1)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);

} // namespace
