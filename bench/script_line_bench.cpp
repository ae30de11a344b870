// The script dispatcher's cost per drawing command: 10,000 cv_line commands run from a Tolvex script file on a
// 1920 x 1080 clip with the airbrush (radius 3), beside the same 10,000 lines drawn by calling the airbrush's stroke
// operations directly, as the command does once it has read its numbers (a fresh stroke, the segment, the pending
// rectangle flushed, the stroke ended). The lines are 16 to 64 px long, spread over the clip by a fixed generator, so
// both sides paint the same pixels. The time reported is the script's (manual time, processor time of this thread);
// "script_over_direct" is the script's time over the direct calls' (the goal is below 2).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_clip.h"
#include "bench/internal/bench_stroke.h"
#include "document/clip_views.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "mainwindow/drawing_commands.h"
#include "platform/testing/temp_folder.h"
#include "script/tolvex.h"
#include "shell/input_queue.h"
#include "tools/brushes/airbrush.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"

namespace {

using namespace nBenchStroke;

constexpr int32_t kLines = 10000;

struct cLine {
    int32_t x1, y1, x2, y2;
};

// The same lines every run: a start anywhere inside the clip less a margin, an end 16 to 64 px away.
std::vector<cLine> MakeLines() {
    std::vector<cLine> lines;
    uint32_t state = 12345;
    auto next = [&state](uint32_t range) {
        state = state * 1103515245u + 12345u;
        return int32_t((state >> 8) % range);
    };
    for (int32_t i = 0; i < kLines; ++i) {
        const int32_t x = 80 + next(kFrameWidth - 160);
        const int32_t y = 80 + next(kFrameHeight - 160);
        const int32_t dx = 16 + next(49);
        const int32_t dy = next(97) - 48;
        lines.push_back({x, y, x + (i % 2 == 0 ? dx : -dx), y + dy});
    }
    return lines;
}

struct cScriptLineBench {
    cScriptLineBench() {
        ready = MakeStrokeClip(layers, cWString(u"script lines"), 1, 77, nullptr);
        lines = MakeLines();
        std::string text;
        for (const cLine& line : lines) {
            text += "cv_line " + std::to_string(line.x1) + " " + std::to_string(line.y1) + " " +
                    std::to_string(line.x2) + " " + std::to_string(line.y2) + " 0 0\n";
        }
        script = folder / "lines.tlx";
        std::ofstream(script, std::ios::binary) << text;
        scriptArgument = MultiByteToWString(("\"" + script + "\"").c_str(), 1);
    }

    // The airbrush of radius 3 current on the clip and bound to the main paint context; the commands installed.
    void Begin() {
        MakeProjectCurrent(layers.clip->mId);
        nToolNeighbours::InstallHooks(&neighbours);
        RegisterAirbrushTool();
        ActivateToolKind(kToolKindAirbrush, kActivateForced);
        tool = GetCurrentTool();
        cWString answer;
        tool->ParseScriptArgs(tool, cWString(u"3"), answer);
        BindMainContext(tool);
        InstallDrawingCommands();
        nBase::nUserInteraction::SetWarningHook(&IgnoreWarning);
        FreezeViewUpdates();
    }

    void End() {
        ThawViewUpdates();
        nBase::nUserInteraction::SetWarningHook(nullptr);
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindAirbrush, nullptr);
        GetMainPaintContext() = cPaintContext{};
        nToolNeighbours::InstallHooks(nullptr);
    }

    void RunScriptLines() { RunScript(scriptArgument.Text()); }

    // What cv_line does for each line after reading its numbers: a fresh stroke along the segment, flushed and ended.
    void DrawLinesDirectly() {
        cPaintContext& context = GetMainPaintContext();
        for (const cLine& line : lines) {
            cPenEvent start;
            start.x = line.x1;
            start.y = line.y1;
            start.buttons = 1;
            cPenEvent end = start;
            end.x = line.x2;
            end.y = line.y2;
            ToolContextChanged(kContextGeneral);
            tool->BeginStroke(&context, start, 0);
            tool->Segment(&context, start, end, 1);
            context.FlushDirtyRect();
            tool->EndStroke(&context, end, 0);
            context.FlushDirtyRect();
        }
    }

    cTempFolder folder;
    cBenchClipLayers layers;
    std::vector<cLine> lines;
    std::string script;
    cWString scriptArgument;
    cBenchNeighbours neighbours;
    cTool* tool = nullptr;
    bool ready = false;
};

cScriptLineBench& ScriptLineBench() {
    static cScriptLineBench* bench = new cScriptLineBench();
    return *bench;
}

void BM_ScriptLines(benchmark::State& state) {
    cScriptLineBench& bench = ScriptLineBench();
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    bench.Begin();
    double scriptTotal = 0.0;
    double directTotal = 0.0;
    bool scriptFirst = true;
    for (auto _ : state) {
        double mine = 0.0;
        for (int32_t turn = 0; turn < 2; ++turn) {
            const double start = ThreadSeconds();
            if ((turn == 0) == scriptFirst) {
                bench.RunScriptLines();
                mine = ThreadSeconds() - start;
            } else {
                bench.DrawLinesDirectly();
                directTotal += ThreadSeconds() - start;
            }
        }
        scriptFirst = !scriptFirst;
        scriptTotal += mine;
        state.SetIterationTime(mine);
    }
    bench.End();
    state.counters["lines_per_s"] =
        benchmark::Counter(double(kLines) * double(state.iterations()) / (scriptTotal > 0.0 ? scriptTotal : 1.0));
    state.counters["script_over_direct"] = directTotal > 0.0 ? scriptTotal / directTotal : 0.0;
}
BENCHMARK(BM_ScriptLines)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
