// The storyboard panel of a 500-clip storyboard in its thumbnails view, on a panel window 1920 x 600 (the layer panel
// docked along the bottom of a full HD screen), the clips' thumbnails already made and cached in the clips.
//
// BM_StoryboardPanelRedraw: the view's pane area drawn again, as the toolkit does after a scroll or a drag step: its
// background filled and every open pane window (the panes in sight; the others are closed) copied in at its place,
// clipped to the area. Beside it, in the same loop and timed alike, pixman does the same blits: the same background
// fill (pixman_image_fill_rectangles) and the same pane pictures (the panes' own back buffers, which hold the cached
// thumbnails under their headers) composited with PIXMAN_OP_SRC at the same places and with the same clip into a
// destination of the same size. Both sides move the same pixels from the same sources to the same places, so the pair
// is fair; "vs_pixman" is pixman's time over ours (above 1: we are faster), "panes" the number of panes blitted, "ms"
// our time per redraw in milliseconds and "fits_60hz" 1 when that fits one frame at 60 Hz (16.7 ms).
//
// BM_StoryboardPanelRebuild: the whole panel built anew at once (RefreshStoryboardPanel(true)), as after any edit of
// the storyboard: 500 panes made, the ones in sight laid out with their cached thumbnails, the tool column and the top
// row. Its peer is cairo drawing the rebuilt picture from nothing on one thread (bench/internal/bench_cairo_panel.h):
// the view's background, then for every pane in sight its background box and each of its gadgets at its place, as
// the toolkit draws them: the gadget's box in its colour, its picture (the clip's cached thumbnail, the corner marks)
// and its line of text (the position, title and duration of the header, the three labels and their fields) in the
// interface font at the same size, into a destination of the view window's size. The boxes, pictures and glyphs of
// the picture the user then sees are the same on both sides, so the pair is fair ("vs_cairo", cairo's time over ours,
// above 1: we are faster); ours does more (it makes the 500 panes' records and the windows and gadgets of those in
// sight, which is what a rebuild is), cairo only draws, and its texts are turned into UTF-8 before its clock starts.
// pixman's blits of the rebuilt panes' pictures stay beside it as the floor ("vs_pixman_floor"). "ms" is our time
// per rebuild in milliseconds and "fits_60hz" 1 when that fits one frame at 60 Hz (16.7 ms).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_cairo_panel.h"
#include "bench/internal/bench_screen.h"
#include "bench/internal/smoke_run.h"
#include "document/document.h"
#include "document/shot.h"
#include "foundation/disk_block_store.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"
#include "storyboard/storyboard_pane.h"
#include "storyboard/storyboard_panel.h"
#include "storyboard/storyboard_view.h"

namespace {

constexpr int32_t kBoardClips = 500;
constexpr int32_t kBoardPanelWidth = 1920;
constexpr int32_t kBoardPanelHeight = 600;
constexpr int32_t kBoardContentArea = 300;
constexpr double kBoardFrameSeconds = 1.0 / 60.0;

int64_t BoardQuiet(cAIRequester*, uint32_t, void*) {
    return 1;
}

// The benchmarks' screen (nBenchScreen), a storyboard of 500 clips made current and the panel shown in a window's
// content area with the thumbnails view; null when something cannot be made.
cAIRequester* BoardPanelWindow() {
    static cAIRequester* panel = []() -> cAIRequester* {
        if (!cDiskMap::IsOpen()) {
            SetPreferredTempFolder(cWString());
            cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
        }
        if (nBenchScreen::ScreenRecord() == nullptr)
            return nullptr;
        SetUiScale(1);
        auto* document = new cStoryboard(320, 180, 24.0, 1.0, 0, 0, true);
        cStoryboard::cShot* shot = nullptr;
        for (int32_t i = 0; i < kBoardClips; ++i) {
            // Shots of five clips.
            if (i % 5 == 0)
                shot = document->InsertShot(document->CountShots(), false);
            shot->InsertNewDrawing(shot->CountDrawings());
        }
        document->Activate();
        document->SetCurrentDrawing(document->GetDrawingAt(0));
        cAIRequester* host = CreateRequesterXY(0, 0, kBoardPanelWidth, kBoardPanelHeight,
                                               cAIRequester::kCreateFrameless, cWString(), BoardQuiet);
        if (host == nullptr)
            return nullptr;
        cAIRequester* content = host->AddAreaWithCallbacksPx(kBoardContentArea, 0, 0, kBoardPanelWidth,
                                                             kBoardPanelHeight, nullptr, nullptr);
        if (content == nullptr)
            return nullptr;
        AttachStoryboardPanel(GetStoryboardPanel(), content);
        // The idle pass builds the panel; the panes in sight make their thumbnails at their first ticks.
        for (int32_t pass = 0; pass < 3; ++pass)
            RunIdleCallbacks();
        return GetStoryboardPanel()->GetWindow();
    }();
    return panel;
}

// The view's window and its pane area gadget.
struct cBoardArea {
    cAIRequester* window = nullptr;
    cAIButton* area = nullptr;
};

cBoardArea BoardViewArea() {
    cBoardArea result;
    cPanelStoryboardView* view = GetCurrentStoryboardView();
    auto* spatial = dynamic_cast<cPanelStoryboardViewSpatial*>(view);
    if (spatial == nullptr || spatial->GetWindow() == nullptr)
        return result;
    result.window = spatial->GetWindow();
    result.area = cAIRequester::FindGadget(result.window, spatial->AreaGadget());
    return result;
}

// pixman's side: the same fill and the same pane pictures at the same places, clipped to the area, into a
// destination of the view window's size.
class cBoardPixmanBlit {
public:
    explicit cBoardPixmanBlit(const cBoardArea& view)
        : mDestination(view.window->mBackBuffer->Width(), view.window->mBackBuffer->Height()) {
        mTarget = pixman_image_create_bits(PIXMAN_a8r8g8b8, mDestination.Width(), mDestination.Height(),
                                           reinterpret_cast<uint32_t*>(mDestination.Pixels()),
                                           mDestination.Width() * 4);
        const cAIButton* area = view.area;
        mLeft = area->mX1;
        mTop = area->mY1;
        mWidth = area->mX2 - area->mX1 + 1;
        mHeight = area->mY2 - area->mY1 + 1;
        const uint32_t background = view.window->GetGadgetBackground(area);
        mFill = pixman_color_t{uint16_t(((background >> 16) & 0xff) * 0x101), uint16_t(((background >> 8) & 0xff) * 0x101),
                               uint16_t((background & 0xff) * 0x101), uint16_t(((background >> 24) & 0xff) * 0x101)};
        pixman_region32_t clip;
        pixman_region32_init_rect(&clip, mLeft, mTop, uint32_t(mWidth), uint32_t(mHeight));
        pixman_image_set_clip_region32(mTarget, &clip);
        pixman_region32_fini(&clip);
        for (int32_t i = 0; i < area->mAttached.Count(); ++i) {
            const auto* child = static_cast<const cAIRequester*>(area->mAttached[i]);
            if (!child->mOpen || !child->mShown || child->mBackBuffer == nullptr)
                continue;
            cRGBABlock* buffer = child->mBackBuffer;
            mPanes.push_back({pixman_image_create_bits(PIXMAN_a8r8g8b8, buffer->Width(), buffer->Height(),
                                                       reinterpret_cast<uint32_t*>(buffer->Pixels()),
                                                       buffer->Width() * 4),
                              mLeft + child->mX, mTop + child->mY, child->mWidth, child->mHeight});
        }
    }
    ~cBoardPixmanBlit() {
        for (const cPane& pane : mPanes)
            pixman_image_unref(pane.image);
        pixman_image_unref(mTarget);
    }
    cBoardPixmanBlit(const cBoardPixmanBlit&) = delete;
    cBoardPixmanBlit& operator=(const cBoardPixmanBlit&) = delete;

    void Draw() {
        const pixman_rectangle16_t rect{int16_t(mLeft), int16_t(mTop), uint16_t(mWidth), uint16_t(mHeight)};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, mTarget, &mFill, 1, &rect);
        for (const cPane& pane : mPanes)
            pixman_image_composite32(PIXMAN_OP_SRC, pane.image, nullptr, mTarget, 0, 0, 0, 0, pane.x, pane.y,
                                     pane.width, pane.height);
    }
    int32_t Count() const { return int32_t(mPanes.size()); }

private:
    struct cPane {
        pixman_image_t* image;
        int32_t x, y, width, height;
    };
    cRGBABlock mDestination;
    pixman_image_t* mTarget = nullptr;
    pixman_color_t mFill{};
    int32_t mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
    std::vector<cPane> mPanes;
};

// cairo's side of the rebuild: the picture drawn from nothing (see the header).
class cBoardCairoDraw {
public:
    explicit cBoardCairoDraw(const cBoardArea& view)
        : mPanel(view.window->mBackBuffer->Width(), view.window->mBackBuffer->Height()) {
        const cAIButton* area = view.area;
        mLeft = area->mX1;
        mTop = area->mY1;
        mWidth = area->mX2 - area->mX1 + 1;
        mHeight = area->mY2 - area->mY1 + 1;
        mBackground = view.window->GetGadgetBackground(area);
        for (int32_t i = 0; i < area->mAttached.Count(); ++i) {
            const auto* child = static_cast<const cAIRequester*>(area->mAttached[i]);
            if (!child->mOpen || !child->mShown)
                continue;
            cPane pane{mLeft + child->mX, mTop + child->mY, child->mWidth, child->mHeight, child->mBackgroundColor, {}};
            for (int32_t g = 0; g < child->mGadgets.Count(); ++g) {
                const auto* gadget = static_cast<const cAIButton*>(child->mGadgets[g]);
                cGadget made{pane.x + gadget->mX1, pane.y + gadget->mY1, gadget->mX2 - gadget->mX1 + 1,
                             gadget->mY2 - gadget->mY1 + 1, gadget->mColor, nullptr, {}};
                if (gadget->mImage != nullptr && gadget->mImage->HasPixels())
                    made.picture = cCairoPanel::Wrap(*gadget->mImage);
                cWString text = gadget->mLabel;
                if (gadget->mText != nullptr)
                    text += gadget->mText->mText;
                made.text = cCairoPanel::Utf8(text);
                pane.gadgets.push_back(std::move(made));
            }
            mPanes.push_back(std::move(pane));
        }
    }
    ~cBoardCairoDraw() {
        for (const cPane& pane : mPanes) {
            for (const cGadget& gadget : pane.gadgets) {
                if (gadget.picture != nullptr)
                    cairo_surface_destroy(gadget.picture);
            }
        }
    }
    cBoardCairoDraw(const cBoardCairoDraw&) = delete;
    cBoardCairoDraw& operator=(const cBoardCairoDraw&) = delete;

    void Draw() {
        cairo_t* cr = mPanel.Cairo();
        cairo_save(cr);
        cairo_rectangle(cr, mLeft, mTop, mWidth, mHeight);
        cairo_clip(cr);
        mPanel.Fill(mLeft, mTop, mLeft + mWidth - 1, mTop + mHeight - 1, mBackground);
        const int32_t ascent = GetTextRendererAscent();
        for (const cPane& pane : mPanes) {
            mPanel.Fill(pane.x, pane.y, pane.x + pane.width - 1, pane.y + pane.height - 1, pane.background);
            for (const cGadget& gadget : pane.gadgets) {
                if (gadget.picture != nullptr) {
                    mPanel.Picture(gadget.picture, gadget.x, gadget.y, gadget.width, gadget.height);
                } else {
                    mPanel.Fill(gadget.x, gadget.y, gadget.x + gadget.width - 1, gadget.y + gadget.height - 1,
                                gadget.colour);
                }
                if (!gadget.text.empty())
                    mPanel.Text(gadget.text, gadget.x + 4, gadget.y + 3 + ascent, 0xFF000000u);
            }
        }
        cairo_restore(cr);
        mPanel.Flush();
    }

private:
    struct cGadget {
        int32_t x, y, width, height;
        uint32_t colour;
        cairo_surface_t* picture;
        std::string text;
    };
    struct cPane {
        int32_t x, y, width, height;
        uint32_t background;
        std::vector<cGadget> gadgets;
    };
    cCairoPanel mPanel;
    int32_t mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
    uint32_t mBackground = 0;
    std::vector<cPane> mPanes;
};

void BM_StoryboardPanelRedraw(benchmark::State& state) {
    if (BoardPanelWindow() == nullptr) {
        state.SkipWithError("no panel");
        return;
    }
    const cBoardArea view = BoardViewArea();
    if (view.area == nullptr || view.window->mBackBuffer == nullptr) {
        state.SkipWithError("no view");
        return;
    }
    cBoardPixmanBlit peer(view);
    double ours = 0.0;
    double theirs = 0.0;
    TimeInTurnsWithReset(
        state, [&] { view.window->DrawGadgetUnflushed(view.area); }, [] {}, [&] { peer.Draw(); }, ours, theirs);
    state.counters["vs_pixman"] = ours > 0.0 ? theirs / ours : 0.0;
    state.counters["panes"] = peer.Count();
    const double perRedraw = state.iterations() > 0 ? ours / double(state.iterations()) : 0.0;
    state.counters["ms"] = perRedraw * 1000.0;
    state.counters["fits_60hz"] = perRedraw <= kBoardFrameSeconds ? 1 : 0;
}
BENCHMARK(BM_StoryboardPanelRedraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StoryboardPanelRebuild(benchmark::State& state) {
    if (BoardPanelWindow() == nullptr) {
        state.SkipWithError("no panel");
        return;
    }
    double ours = 0.0;
    double theirs = 0.0;
    double floorTime = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const tClock::time_point start = tClock::now();
        RefreshStoryboardPanel(true);
        const double seconds = Since(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        // The peer: the blits of the rebuilt picture.
        const cBoardArea view = BoardViewArea();
        if (view.area == nullptr) {
            state.SkipWithError("no view");
            return;
        }
        cBoardCairoDraw peer(view);
        const tClock::time_point peerStart = tClock::now();
        peer.Draw();
        theirs += Since(peerStart);
        cBoardPixmanBlit blits(view);
        const tClock::time_point floorStart = tClock::now();
        blits.Draw();
        floorTime += Since(floorStart);
        ++rounds;
    }
    state.counters["vs_cairo"] = ours > 0.0 ? theirs / ours : 0.0;
    state.counters["vs_pixman_floor"] = ours > 0.0 ? floorTime / ours : 0.0;
    const double perRebuild = rounds > 0 ? ours / double(rounds) : 0.0;
    state.counters["ms"] = perRebuild * 1000.0;
    state.counters["fits_60hz"] = perRebuild <= kBoardFrameSeconds ? 1 : 0;
}
BENCHMARK(BM_StoryboardPanelRebuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(MeasuredOr(30));

} // namespace
