/*
 * Replays strokes of known shape through the auto-paint renderer and checks the calls that reach
 * the tool. The fixture installs a tool whose callbacks only append to a log, and a key list with
 * a span and a path track. Run builds a render context, a sampler and a renderer for one render
 * and returns that log. Since the sampler puts the pen at x = 10 t, an x in the log reads back as
 * a time: 25 means time 2.5.
 */
#include "tools/framework/auto_paint_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"

namespace {

constexpr int32_t kSpanTrack = 7;
constexpr int32_t kPathTrack = 9;

// What the renderer handed the tool, in order.
struct cReplayCall {
    std::string what;
    // Calls with one position store its x in both fields, so only a segment can have x0 and x1
    // apart; a context change stores 0 in both.
    double x0, x1;
    // Holds the last argument of the callback: the flags of begin, end and dab, the first marker
    // of a segment, the reason of a context change.
    int32_t flag;
};

struct cReplayTool : cTool {
    std::vector<cReplayCall> calls;
};

// The callbacks get only the context, so the log is reached through its tool pointer. The cast
// holds only while that pointer is a cReplayTool, which SetUp sees to.
cReplayTool& ReplayOf(cPaintContext* ctx) {
    return *static_cast<cReplayTool*>(ctx->tool);
}

void ReplayBegin(cPaintContext* ctx, const cPenEvent& e, int32_t flags) {
    ReplayOf(ctx).calls.push_back({"begin", e.x, e.x, flags});
}
void ReplayEnd(cPaintContext* ctx, const cPenEvent& e, int32_t flags) {
    ReplayOf(ctx).calls.push_back({"end", e.x, e.x, flags});
}
void ReplayDab(cPaintContext* ctx, const cPenEvent& e, int32_t flags) {
    ReplayOf(ctx).calls.push_back({"dab", e.x, e.x, flags});
}
void ReplaySegment(cPaintContext* ctx, const cPenEvent& a, const cPenEvent& b, int32_t first) {
    ReplayOf(ctx).calls.push_back({"segment", a.x, b.x, first});
}
void ReplayChanged(cPaintContext* ctx, uint32_t reason) {
    ReplayOf(ctx).calls.push_back({"changed", 0, 0, int32_t(reason)});
}

// A stroke along x = 10 t (y 0); the pen is down where the case says.
struct cReplayCase {
    const char* name;
    int32_t mode;
    double at, trail;
    std::vector<double> spanKeys;
    std::function<bool(double)> down;
    bool abort;
    // Expected: whether a stroke was begun, and the x range the segments cover.
    bool painted;
    double fromX, toX;
};

class AutoPaintRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitToolBase(&mTool);
        mTool.BeginStroke = ReplayBegin;
        mTool.EndStroke = ReplayEnd;
        mTool.Dab = ReplayDab;
        mTool.Segment = ReplaySegment;
        mTool.ContextChanged = ReplayChanged;
        // The table test calls SetUp again for each case, so the context is reset here and carries
        // nothing over from the case before.
        mPaint = cPaintContext{};
        mPaint.pixelAspect = 1.0;
        mPaint.tool = &mTool;
        mKeys = CreateKeyList("replay", "replay");
        mKeys->CreateTrack(kSpanTrack, "span", kKeyTypeReal, cKeyArgs::Real(0));
        mKeys->CreateTrack(kPathTrack, "path", kKeyTypeReal, cKeyArgs::Real(0));
        // The path keys at 0 and 10 make the whole path run from x 0 to x 100.
        for (const double t : {0.0, 10.0}) {
            mKeys->SetTime(t, false);
            mKeys->AddKey(kPathTrack);
        }
    }
    // Pairs with the CreateKeyList in SetUp; each further SetUp needs a TearDown before it, or the
    // earlier list would leak.
    void TearDown() override { cKeyList::Destroy(mKeys); }

    // Adds to the keys already on the span track. An empty list leaves the track as it is, which
    // is how the cases without spans are made.
    void KeySpans(const std::vector<double>& times) {
        for (const double t : times) {
            mKeys->SetTime(t, false);
            mKeys->AddKey(kSpanTrack);
        }
    }

    // Does one complete render with the fixed seed 77, so that two runs with equal arguments can
    // be compared call by call. Abort is set before the render starts, not in the middle of it.
    std::vector<cReplayCall> Run(int32_t mode, double at, double trail, std::function<bool(double)> down,
                                 double jitter = 0.0, bool abort = false) {
        cFilterRenderContext render(64, 64, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        render.Abort = abort ? 1 : 0;
        auto sampler = [down, jitter](double t) {
            cAutoPaintSample s;
            s.penDown = down(t) ? 1 : 0;
            s.pathX = s.penX = 10.0 * t;
            s.jitter = jitter;
            s.channels[0] = {1, t / 10.0};
            return s;
        };
        // Tests run several renders on one tool; clearing here and returning a copy keeps each
        // result to its own render.
        mTool.calls.clear();
        cRenderAutoPaint renderer(render, mPaint, sampler, mKeys, kSpanTrack, kPathTrack, mode, 77);
        renderer.Render(at, trail);
        EXPECT_EQ(mPaint.useCount, 0) << "the busy count comes back";
        return mTool.calls;
    }

    cReplayTool mTool;
    cPaintContext mPaint;
    cKeyList* mKeys = nullptr;
};

TEST_F(AutoPaintRendererTest, PaintsTheSpansTheModeAsksFor) {
    const auto always = [](double) { return true; };
    const auto never = [](double) { return false; };
    // Half open: the pen is down at the key at 2 and up again at the key at 5, so of the spans
    // 0-2, 2-5 and 5-8 just the middle one paints, from x 20 to 50.
    const auto middle = [](double t) { return t >= 2.0 && t < 5.0; };
    const cReplayCase cases[] = {
        // Fewer than two span keys: the path from its start to the time whatever the pen does.
        {"up to now, no spans, pen up", 0, 4.0, 5.0, {}, never, false, true, 0.0, 40.0},
        {"up to now, pen down", 0, 4.0, 5.0, {0.0, 10.0}, always, false, true, 0.0, 40.0},
        {"pen never down", 0, 8.0, 5.0, {0.0, 10.0}, never, false, false, 0, 0},
        {"a span where the pen is down", 0, 9.0, 5.0, {0.0, 2.0, 5.0, 8.0}, middle, false, true, 20.0, 50.0},
        {"the span cut at the time", 0, 3.0, 5.0, {0.0, 2.0, 5.0, 8.0}, middle, false, true, 20.0, 30.0},
        {"trail of three frames", 1, 8.0, 3.0, {0.0, 10.0}, always, false, true, 50.0, 80.0},
        {"trail of zero: the point at the time", 1, 6.0, 0.0, {}, always, false, true, 60.0, 60.0},
        {"whole stroke before its end", 2, 3.0, 5.0, {0.0, 10.0}, always, false, true, 0.0, 100.0},
        {"aborted", 0, 8.0, 5.0, {0.0, 10.0}, always, true, false, 0, 0},
    };
    for (const cReplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so the old key list is destroyed before a new
        // one is made. Without a new list the span keys of earlier cases would pile up.
        TearDown();
        SetUp();
        KeySpans(c.spanKeys);
        const std::vector<cReplayCall> calls = Run(c.mode, c.at, c.trail, c.down, 0.0, c.abort);
        // Must stop the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().what, "changed") << "every render ends with the context change";
        const auto begins = std::count_if(calls.begin(), calls.end(), [](auto& k) { return k.what == "begin"; });
        const auto ends = std::count_if(calls.begin(), calls.end(), [](auto& k) { return k.what == "end"; });
        EXPECT_EQ(begins, ends) << "every stroke begun is ended";
        EXPECT_EQ(begins > 0, c.painted);
        // Start values far outside the stroke: if no segment comes, lo is still exactly 1e9, which
        // the unpainted cases test for.
        double lo = 1e9, hi = -1e9;
        int32_t firsts = 0;
        for (const cReplayCall& k : calls)
            if (k.what == "segment") {
                // Both ends count towards the range, so the check also holds for a stroke walked
                // backwards, as in mode 2.
                lo = std::min({lo, k.x0, k.x1});
                hi = std::max({hi, k.x0, k.x1});
                firsts += k.flag;
            }
        if (!c.painted) {
            EXPECT_EQ(lo, 1e9) << "no segment";
            // The x range in an unpainted case is only a filler and is not compared.
            continue;
        }
        EXPECT_NEAR(lo, c.fromX, 1e-9);
        EXPECT_NEAR(hi, c.toX, 1e-9);
        EXPECT_EQ(firsts, begins) << "one first segment per stroke";
    }
}

TEST_F(AutoPaintRendererTest, ReversedModesWalkFromTheTimeBackToTheStart) {
    KeySpans({0.0, 10.0});
    const auto always = [](double) { return true; };
    std::vector<cReplayCall> forward = Run(0, 4.0, 0.0, always);
    std::vector<cReplayCall> whole = Run(2, 4.0, 0.0, always);
    auto firstSegment = [](const std::vector<cReplayCall>& calls) {
        return *std::find_if(calls.begin(), calls.end(), [](auto& k) { return k.what == "segment"; });
    };
    EXPECT_NEAR(firstSegment(forward).x0, 0.0, 1e-9);
    // Mode 2 ignores the time 4 and starts at the far end of the path, time 10.
    EXPECT_NEAR(firstSegment(whole).x0, 100.0, 1e-9);
    // Segments follow on one from the other.
    for (const auto* calls : {&forward, &whole}) {
        const cReplayCall* previous = nullptr;
        for (const cReplayCall& k : *calls)
            if (k.what == "segment") {
                if (previous != nullptr) {
                    EXPECT_NEAR(k.x0, previous->x1, 1e-9);
                }
                previous = &k;
            }
    }
}

TEST_F(AutoPaintRendererTest, JitterIsTheSameEachTimeOneTimeIsRendered) {
    const auto always = [](double) { return true; };
    const std::vector<cReplayCall> once = Run(0, 6.0, 0.0, always, 3.0);
    const std::vector<cReplayCall> again = Run(0, 6.0, 0.0, always, 3.0);
    const std::vector<cReplayCall> later = Run(0, 7.0, 0.0, always, 3.0);
    const std::vector<cReplayCall> plain = Run(0, 6.0, 0.0, always, 0.0);
    // The loop below indexes both logs by the size of the first.
    ASSERT_EQ(once.size(), again.size());
    bool moved = false;
    for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(once[i].what, again[i].what);
        EXPECT_EQ(once[i].x0, again[i].x0);
        EXPECT_EQ(once[i].x1, again[i].x1);
        // The run without jitter may have a different number of calls, hence the bounds check. One
        // segment end that differs is enough to show the wandering.
        if (i < plain.size() && once[i].what == "segment" && once[i].x1 != plain[i].x1)
            moved = true;
    }
    EXPECT_TRUE(moved) << "the pen position wanders";
    // Without jitter both strokes would start at x 0, so a difference here shows that the random
    // offsets change with the rendered time.
    EXPECT_NE(once[1].x0, later[1].x0);
}

TEST_F(AutoPaintRendererTest, SingleDabModePaintsOneDabWherePenIsDown) {
    const std::vector<cReplayCall> down = Run(3, 2.5, 0.0, [](double) { return true; });
    ASSERT_EQ(down.size(), 4u);
    EXPECT_EQ(down[0].what, "begin");
    EXPECT_EQ(down[1].what, "dab");
    EXPECT_NEAR(down[1].x0, 25.0, 1e-9);
    EXPECT_EQ(down[1].flag, 1);
    EXPECT_EQ(down[2].what, "end");
    EXPECT_EQ(down[3].what, "changed");
    // With the pen up nothing is begun, and the context change is the only call left.
    const std::vector<cReplayCall> up = Run(3, 2.5, 0.0, [](double) { return false; });
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].what, "changed");
}

} // namespace
