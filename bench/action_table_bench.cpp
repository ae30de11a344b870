// The action table: running a list of 100 action names, and building and sorting the table in use with 200
// registered entries. Beside each, in the same loop and in turns (TimeInTurns), a std::unordered_map keyed by the
// lower-cased names: splitting the same list, lower-casing each name, finding and calling it; and building that map
// from the same names. The table finds a name through its own index (a hash of the name with its ASCII letters
// folded, then a case-insensitive comparison with the row), made when the table is built and sorted by label; the
// map is the standard library's hashed lookup of the lower-cased copy. Counters: vs_unordered_map, the map's time
// over ours (above 1 we are faster).
// The names run are 100 registered entries (by their identifier texts) whose operation does nothing; both sides run
// each found entry through the same registry call, so the difference is the dispatcher's finding of the names.
// The rebuild's pair compares speed only: the table is gathered from the registry and sorted by label (the order the
// action list shows), while the map is filled from names copied out beforehand and keeps no order at all.
#include <benchmark/benchmark.h>

#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/guid.h"
#include "foundation/wide_string.h"
#include "mainwindow/action_table.h"

namespace {

std::string Lower(const char* text) {
    std::string lower = text;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

using tActionMap = std::unordered_map<std::string, cGUID>;

// The same walk as the dispatcher's, through the map, each found entry run as the dispatcher runs it.
void RunThroughMap(const tActionMap& map, const std::string& list) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string name = Lower(list.substr(start, end - start).c_str());
        const auto found = map.find(name);
        if (found != map.end())
            RunRegisteredAction(found->second);
        start = end + 1;
        while (start < list.size() && std::isspace(static_cast<unsigned char>(list[start])))
            ++start;
    }
}

void Nothing(void*) {}

struct cRegistered {
    std::vector<std::unique_ptr<cRegisteredAction>> entries;
    explicit cRegistered(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            cGUID id;
            id.Create();
            entries.push_back(
                std::make_unique<cRegisteredAction>(id, cWString::Format(u"Presets : Preset %d", i), Nothing, nullptr));
            RegisterAction(entries.back().get());
        }
    }
    ~cRegistered() {
        for (const auto& entry : entries)
            UnregisterAction(entry.get());
    }
};

void BM_RunActionList100(benchmark::State& state) {
    const cRegistered registered(100);
    RebuildActionTable();
    // The entries' identifier texts, comma-separated with a blank after each comma, and the map of the same names.
    std::string list;
    tActionMap map;
    for (const auto& entry : registered.entries) {
        const cWString id = entry->GetId().ToText();
        const std::string name(cNarrowText(id).View());
        list += (list.empty() ? "" : ", ") + name;
        map.emplace(Lower(name.c_str()), entry->GetId());
    }
    const double ratio = TimeInTurns(
        state, [&] { RunActionList(list.c_str()); }, [&] { RunThroughMap(map, list); });
    state.counters["vs_unordered_map"] = ratio;
    FreeActionTable();
}
BENCHMARK(BM_RunActionList100)->UseManualTime();

void BM_RebuildActionTable200Registered(benchmark::State& state) {
    const cRegistered registered(200);
    RebuildActionTable();
    std::vector<std::string> copies; // the names outlive the table's rebuilds
    for (int32_t i = 0; i < GetActionCount(); ++i)
        copies.emplace_back(GetActionTable()[i].name);
    const double ratio = TimeInTurns(
        state, [] { RebuildActionTable(); },
        [&] {
            tActionMap map;
            map.reserve(copies.size());
            for (const std::string& name : copies)
                map.emplace(Lower(name.c_str()), cGUID());
            benchmark::DoNotOptimize(map.size());
        });
    state.counters["rows"] = double(GetActionCount());
    state.counters["vs_unordered_map"] = ratio;
    MarkSpeedOnly(state);
    FreeActionTable();
}
BENCHMARK(BM_RebuildActionTable200Registered)->UseManualTime();

} // namespace
