/*
 * Replays a keyframed pen path as strokes of the main paint context's tool and puts the painted
 * result into a filter's image. The filter entry point borrows the context's two images, runs the
 * renderer once per frame or once per field, and then restores the images and flags. Within a
 * render, the mode and the pen keys choose the time spans, each span is cut at whole times, and
 * each piece is halved until it is short and nearly straight, when it goes to the tool as a
 * segment. Jitter comes from one shared generator, so the order in which samples are taken affects
 * the result.
 */
#include "tools/framework/auto_paint_renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effects/filters/auto_paint_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_double.h"
#include "foundation/random.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/custom_brush/custom_brush_stroke.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// The jitter generator, shared by every render and seeded afresh from the time on each, so that one time always
// jitters the same way.
RNG::MLCG& AutoPaintJitterGenerator() {
    static RNG::MLCG generator(0, 0);
    return generator;
}

// Compares the path position, not the pen position, because jitter moves only the latter: a
// resting path still compares equal while its pen points scatter.
bool PathPositionsEqual(const cAutoPaintSample& a, const cAutoPaintSample& b) {
    return a.pathX == b.pathX && a.pathY == b.pathY;
}

} // namespace

// A null key list counts as having no keys on either track, and an empty sampler yields default
// samples.
cRenderAutoPaint::cRenderAutoPaint(cFilterRenderContext& render, cPaintContext& paint, tAutoPaintSampler sampler,
                                   cKeyList* keys, int32_t spanTrack, int32_t pathTrack, int32_t mode, int32_t seed)
    : mRender(render), mPaint(paint), mSampler(std::move(sampler)), mKeys(keys), mSpanTrack(spanTrack),
      mPathTrack(pathTrack), mMode(mode), mSeed(seed) {}

cRenderAutoPaint::~cRenderAutoPaint() = default;

// Channel 0 is pressure and channels 1 to 3 are altitude, azimuth and tangent pressure, in that
// order. A channel that is not present leaves the event's own value and valid flag untouched.
cPenEvent cRenderAutoPaint::EventOf(const cAutoPaintSample& sample) {
    // The event's position is all three of its position pairs, as a pen sample's.
    cPenEvent event(sample.penX, sample.penY);
    if (sample.channels[0].present != 0) {
        event.pressureValid = 1;
        event.pressure = sample.channels[0].value;
    }
    cPenChannel* others[3] = {&event.altitude, &event.azimuth, &event.tangentPressure};
    for (int32_t i = 1; i < 4; ++i)
        if (sample.channels[i].present != 0) {
            others[i - 1]->valid = 1;
            others[i - 1]->value = sample.channels[i].value;
        }
    return event;
}

bool cRenderAutoPaint::Aborted() const {
    return mRender.Abort.load() != 0;
}

// Jitter displaces only the pen position, by up to the jitter amount either way on each axis; the
// path position stays exact for the flatness test. Each jittered sample takes two numbers from the
// shared generator, y before x, so adding, dropping or reordering calls changes all later jitter
// of the render.
cAutoPaintSample cRenderAutoPaint::Sample(double t) {
    cAutoPaintSample sample = mSampler ? mSampler(t) : cAutoPaintSample();
    if (sample.jitter != 0.0) {
        RNG::Uniform jitter(-sample.jitter, sample.jitter, &AutoPaintJitterGenerator());
        sample.penY += jitter.Sample();
        sample.penX += jitter.Sample();
    }
    return sample;
}

void cRenderAutoPaint::Subdivide(double t0, double t1, const cAutoPaintSample& s0, const cAutoPaintSample& s1,
                                 bool first) {
    const double m = (t0 + t1) * 0.5;
    const cAutoPaintSample sm = Sample(m);
    const double dx = s1.pathX - s0.pathX;
    const double dy = s1.pathY - s0.pathY;
    // A piece is flat when it lasts at most half a time unit and its midpoint lies within about
    // half a pixel of the chord. From (0, 0) to (10, 0), a midpoint at (5, 0.5) gives 2 x 5 <= 10
    // and passes, while (5, 0.6) gives 12 and splits. The time difference is taken absolute
    // because spans may run backwards.
    const bool flat = std::fabs(t0 - t1) <= 0.5 &&
                      2.0 * std::fabs((sm.pathX - s0.pathX) * dy - (sm.pathY - s0.pathY) * dx) <=
                          std::max(std::fabs(dx), std::fabs(dy));
    if (!flat) {
        // Only the earlier drawn half inherits the first flag, so exactly one segment of a stroke
        // carries it.
        Subdivide(t0, m, s0, sm, first);
        Subdivide(m, t1, sm, s1, false);
        return;
    }
    // A resting pen adds no segments, except for the first one, which is sent so that a stroke
    // without movement still reaches the tool.
    if (PathPositionsEqual(s0, s1) && !first)
        return;
    if (cTool* tool = mPaint.tool)
        tool->Segment(&mPaint, EventOf(s0), EventOf(s1), first ? 1 : 0);
}

// Cuts the span at whole times and walks it in either direction; s0 is a copy because it advances
// with t0. From 1.3 to 4.6 the cuts are 2 and 3, leaving 3 to 4.6 as the last piece; from 4.6 down
// to 1.3 they are 3 and 2. An abort returns before the last piece.
void cRenderAutoPaint::DrawSpan(double t0, double t1, cAutoPaintSample s0, const cAutoPaintSample& s1, bool first) {
    if (t0 > t1) {
        for (double k = std::trunc(t0) - 1.0; k >= std::trunc(t1) + 1.0; k -= 1.0) {
            if (Aborted())
                return;
            const cAutoPaintSample s = Sample(k);
            Subdivide(t0, k, s0, s, first);
            t0 = k;
            s0 = s;
            first = false;
        }
    } else {
        for (double k = std::trunc(t0) + 1.0; k <= std::trunc(t1) - 1.0; k += 1.0) {
            if (Aborted())
                return;
            const cAutoPaintSample s = Sample(k);
            Subdivide(t0, k, s0, s, first);
            t0 = k;
            s0 = s;
            first = false;
        }
    }
    Subdivide(t0, t1, s0, s1, first);
}

void cRenderAutoPaint::Render(double a, double b) {
    cTool* tool = mPaint.tool;
    if (tool == nullptr)
        return;
    if (mMode != kAutoPaintSingleDab)
        RuntimeSrand(uint32_t(mSeed));
    // Raised for the length of the render; each return below must go through finish, which lowers
    // it again.
    ++mPaint.useCount;
    // A custom brush animated at random starts each render on a random image of its animation.
    if (AsCustomBrushTool(tool) != nullptr)
        RandomizeCustomBrushFrame(&mPaint);
    RNG::MLCG& generator = AutoPaintJitterGenerator();
    // The seed depends on the time alone: 10 gives 738092 and 10.5 gives 774853, so the two fields
    // of a frame jitter differently while a repeated render matches.
    generator.SetSeedOne(int32_t(std::trunc(a * 73523.0 + 2862.0)));
    generator.Reset();

    auto finish = [&] {
        mPaint.FlushDirtyRect();
        tool->ContextChanged(&mPaint, 0);
        --mPaint.useCount;
    };

    if (mMode == kAutoPaintSingleDab) {
        const cAutoPaintSample s = Sample(a);
        if (s.penDown != 0) {
            cPenEvent e = EventOf(s);
            // One dab has no movement to take a direction from, so the path is sampled just before
            // and just after it. The computed direction and strength are read back from the
            // earlier event.
            cPenEvent e1 = EventOf(Sample(a - 0.0001));
            cPenEvent e2 = EventOf(Sample(a + 0.0001));
            e2.ComputeDirection(e1, mPaint.pixelAspect);
            e.direction = {1, e1.direction.value};
            e.directionStrength = {1, e1.directionStrength.value};
            tool->BeginStroke(&mPaint, e, 0);
            tool->Dab(&mPaint, e, 1);
            mPaint.FlushDirtyRect();
            tool->EndStroke(&mPaint, e, 0);
        }
        finish();
        return;
    }

    const int32_t n = mKeys != nullptr ? mKeys->KeyCount(mSpanTrack) : 0;
    const bool pathKeyed = mKeys != nullptr && mKeys->KeyCount(mPathTrack) > 0;
    // Painting starts at the first path key, or at 0 without any. Whole mode moves the end out to
    // the last path key, whatever the current time. Trail mode starts no earlier than b before a:
    // with a = 20 and b = 5, at 15 or the first key, whichever is later. A start past the end
    // draws nothing.
    double s = pathKeyed ? mKeys->FirstKeyTime(mPathTrack) : 0.0;
    if (mMode == kAutoPaintWhole && pathKeyed)
        a = std::max(a, mKeys->LastKeyTime(mPathTrack));
    if (mMode == kAutoPaintTrail)
        s = std::max(s, a - b);
    if (s > a) {
        finish();
        return;
    }
    const bool reversed = mMode == kAutoPaintTrail || mMode == kAutoPaintWhole || mMode == kAutoPaintTyping;

    // With fewer than two pen keys there are no spans to tell apart, so the whole range is one
    // stroke and penDown is not consulted.
    if (n <= 1) {
        const cAutoPaintSample ss = Sample(s);
        const cAutoPaintSample sa = Sample(a);
        tool->BeginStroke(&mPaint, EventOf(ss), 0);
        if (reversed)
            DrawSpan(a, s, sa, ss, true);
        else
            DrawSpan(s, a, ss, sa, true);
        mPaint.FlushDirtyRect();
        tool->EndStroke(&mPaint, EventOf(ss), 0);
        finish();
        return;
    }

    // From here on, u and p hold the time and sample where the next span begins. If the pen is
    // already down at the first key, the span begins at s instead of at that key.
    double u = mKeys->KeyTime(mSpanTrack, 0);
    cAutoPaintSample p = Sample(u);
    if (p.penDown != 0) {
        p = Sample(s);
        u = s;
    }
    if (mMode == kAutoPaintTrail && u < s) {
        p = Sample(s);
        u = s;
    }
    bool open = false;
    double lastExamined = 0.0;
    cAutoPaintSample c;
    for (int32_t i = 1; i < n && !Aborted(); ++i) {
        double m = mKeys->KeyTime(mSpanTrack, i);
        lastExamined = m;
        if (m < s)
            continue;
        double e = std::min(m, a);
        c = Sample(e);
        // Joins successive keys with the pen down into one span. Keys at 0, 10 and 20 down and 30
        // up give a single span from 0 to 30, cut short at a.
        while (i < n - 1 && p.penDown != 0 && c.penDown != 0) {
            ++i;
            m = mKeys->KeyTime(mSpanTrack, i);
            lastExamined = m;
            e = std::min(m, a);
            c = Sample(e);
        }
        if (p.penDown != 0) {
            if (!open) {
                open = true;
                if (reversed) {
                    tool->BeginStroke(&mPaint, EventOf(c), 0);
                    DrawSpan(e, u, c, p, true);
                } else {
                    tool->BeginStroke(&mPaint, EventOf(p), 0);
                    DrawSpan(u, e, p, c, true);
                }
            } else if (mMode == kAutoPaintTyping) {
                DrawSpan(e, u, c, p, false);
            } else {
                DrawSpan(u, e, p, c, false);
            }
        } else if (open) {
            mPaint.FlushDirtyRect();
            tool->EndStroke(&mPaint, EventOf(c), 0);
            mPaint.FlushDirtyRect();
            open = false;
        }
        p = c;
        u = e;
        if (m >= a)
            break;
    }
    // The keys ran out before a with the pen still down, so the rest up to a is drawn too. With
    // keys at 0 down, 10 up and 20 down and a = 25, this opens a second stroke from 20 to 25.
    if (!Aborted() && lastExamined < a && p.penDown != 0) {
        c = Sample(a);
        const bool first = !open;
        if (!open) {
            tool->BeginStroke(&mPaint, EventOf(p), 0);
            open = true;
        }
        if (reversed)
            DrawSpan(a, u, c, p, first);
        else
            DrawSpan(u, a, p, c, first);
    }
    // Reached after an abort as well, so an opened stroke is always ended before finish.
    if (open) {
        mPaint.FlushDirtyRect();
        tool->EndStroke(&mPaint, EventOf(c), 0);
        mPaint.FlushDirtyRect();
    }
    finish();
}

cAutoPaintSample AutoPaintFilterSample(nFilterStack::cFSFAutoPaint& filter, double time) {
    const nFilterStack::cAutoPaintSettings settings = filter.StrokeSettingsAt(time);
    cAutoPaintSample sample;
    for (int32_t i = 0; i < 4; ++i) {
        sample.channels[i].present = settings.channels[i].enabled;
        sample.channels[i].value = settings.channels[i].amount;
    }
    sample.penDown = settings.penDown;
    sample.jitter = settings.extra;
    sample.pathX = settings.x;
    sample.pathY = settings.y;
    sample.penX = settings.x2;
    sample.penY = settings.y2;
    return sample;
}

void RenderAutoPaintFilter(nFilterStack::cFSFAutoPaint& filter, cRGBABlock* image, cFilterRenderContext& context) {
    cPaintContext& paint = GetMainPaintContext();
    // These checks and the clones below come before the context is changed, so an early return has
    // nothing to restore.
    if (image == nullptr || paint.tool == nullptr || paint.currentImage == nullptr || paint.backupImage == nullptr)
        return;
    int32_t mode = filter.PaintMode();
    if (mode == kAutoPaintUpToNow && paint.tool->kind != nullptr && paint.tool->kind->number == kToolKindTextTool)
        mode = kAutoPaintTyping;
    std::unique_ptr<cRGBABlock> savedCurrent(cRGBABlock::Clone(paint.currentImage));
    std::unique_ptr<cRGBABlock> savedBackup(cRGBABlock::Clone(paint.backupImage));
    if (savedCurrent == nullptr || savedBackup == nullptr || !savedCurrent->HasPixels() ||
        !savedBackup->HasPixels())
        return;
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || !work->HasPixels())
        return;
    std::unique_ptr<cRGBABlock> picture(cRGBABlock::Clone(image));
    if (picture == nullptr || !picture->HasPixels())
        return;
    const uint8_t savedDirty = paint.dirtyPending;
    const uint8_t savedFeedback = paint.feedbackShown;
    double t = filter.WrapTime(context.Frame);
    int32_t field = context.FieldMode;
    // Field mode 0 paints the whole frame in one pass; otherwise each field gets its own pass.
    const int32_t passes = field == 0 ? 1 : 2;
    for (int32_t pass = 0; pass < passes; ++pass) {
        paint.dirtyPending = 0;
        paint.feedbackShown = 0;
        // Both context images start from the untouched picture in each pass, so the second field
        // does not inherit strokes of the first.
        picture->DeinterlaceTo(field, paint.backupImage, 0);
        picture->DeinterlaceTo(field, paint.currentImage, 0);
        cRenderAutoPaint renderer(
            context, paint, [&filter](double time) { return AutoPaintFilterSample(filter, time); }, filter.KeyList(),
            nFilterStack::kAutoPaintPenDownTrack, nFilterStack::kAutoPaintPositionTrack, mode, filter.Seed());
        renderer.Render(t, filter.TrailLength()->Value());
        paint.currentImage->DeinterlaceTo(0, work, field);
        if (pass == 0 && passes == 2) {
            // The other field is half a time unit later. The filter's time is moved as well,
            // before the next pass reads its trail length.
            t += 0.5;
            filter.SetTime(t);
            field = field == 1 ? 2 : 1;
        }
    }
    // Pixels are copied back into the context's own blocks, so its image pointers never change. An
    // aborted render also comes through here, and the image then receives whatever was painted so
    // far.
    savedBackup->CopyRectTo(0, 0, paint.backupImage, 0, 0, paint.backupImage->Width(), paint.backupImage->Height());
    savedCurrent->CopyRectTo(0, 0, paint.currentImage, 0, 0, paint.currentImage->Width(),
                             paint.currentImage->Height());
    work->CopyRectTo(0, 0, image, 0, 0, image->Width(), image->Height());
    paint.dirtyPending = savedDirty;
    paint.feedbackShown = savedFeedback;
}

void InstallAutoPaintRenderer() {
    nFilterStack::SetAutoPaintRenderHook(RenderAutoPaintFilter);
}
