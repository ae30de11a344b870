// The levels editor made by the editor factory for a real histogram parameter of the parameter test filter, on the
// headless screen: handles dragged with the pointer, levels typed into the fields (limited by the level rules), the
// point-count menu, the logarithm toggle and the key button; each case checks the parameter and the drawn views.
#include "effects/stack_panel/histogram_editors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/engines/engine.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_histogram.h"
#include "effects/stack_panel/internal/editor_screen_test_support.h"
#include "image/rgba_block.h"
#include "platform/display.h"

namespace {

using namespace nFilterStack;

class LevelsEditorTest : public cEditorScreenTest {
protected:
    void SetUp() override {
        cEditorScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        mLevels = new cParameterHistogram(&mFilter, cWString(u"Levels"), cHistogram(), false, 0, cWString(u"Levels"));
        mFilter.AddParameter(mLevels);
        mEditor = MakeEditor<cParameterHistogramDefaultGUI>(mLevels);
        ASSERT_NE(mEditor, nullptr);
        ASSERT_EQ(Build(), cParameterHistogramDefaultGUI::kBlockHeight);
        ASSERT_GT(mEditor->InputViewWidth(), 100);
    }

    cRGBAPixel ViewPixel(int32_t id, int32_t x, int32_t y) const {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(mPanel, id, false);
        return image != nullptr ? image->At(x, y) : cRGBAPixel{};
    }
    // The grey of the handle drawn for a level in a view: the pixel two rows below the apex.
    int32_t HandleGreyAt(int32_t id, int32_t level) const {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(mPanel, id, false);
        const int32_t x = std::min(level * image->Width() / 255, image->Width() - 1);
        return ViewPixel(id, x, image->Height() - 6).r;
    }
    int32_t HandleX(int32_t level) const { return level * mEditor->InputViewWidth() / 255; }
    std::string Field(int32_t id) const {
        std::string narrow;
        const cWString text = cAIRequester::GetGadgetText(mPanel, id);
        for (char16_t c : text.View())
            narrow.push_back(char(c));
        return narrow;
    }

    cParameterHistogram* mLevels = nullptr;
    cParameterHistogramDefaultGUI* mEditor = nullptr;
};

// Each gesture: a drag of a handle or a level typed into a field. The parameter changes once, at the end of the
// gesture, within the level rules; the fields and the handles drawn follow.
TEST_F(LevelsEditorTest, DragsAndTypedLevelsKeepTheLevelsInOrder) {
    struct cGesture {
        const char* what;
        bool drag;       // else typed
        bool output;     // the output row (view or field)
        int32_t k;       // the handle or field
        int32_t toLevel; // drag: the level the pointer is released over
        const char16_t* typed;
        int32_t expected; // the level stored
    };
    const cGesture gestures[] = {
        {"middle input handle to the far right stops below the last", true, false, 1, 255, nullptr, 254},
        {"middle input handle back to 100", true, false, 1, 100, nullptr, 100},
        {"first output handle to 60", true, true, 0, 60, nullptr, 60},
        {"300 typed for the last input level", false, false, 2, 0, u"300", 255},
        {"-5 typed for the first input level", false, false, 0, 0, u"-5", 0},
        {"40 typed for the middle output level", false, true, 1, 0, u"40", 61},
    };
    for (const cGesture& g : gestures) {
        SCOPED_TRACE(g.what);
        const size_t edits = mFilter.edited.size();
        const cHistogram before = mLevels->Value();
        if (g.drag) {
            const int32_t view = g.output ? mEditor->OutputViewId() : mEditor->InputViewId();
            const int32_t from = g.output ? before.OutputLevel(g.k) : before.InputLevel(g.k);
            const int32_t handleY = g.output ? 20 : 120;
            DragOnGadget(mPanel, view, HandleX(from), handleY, HandleX(g.toLevel) + 1, handleY);
        } else {
            TypeInto(mPanel, g.output ? mEditor->OutputFieldId(g.k) : mEditor->InputFieldId(g.k), g.typed);
        }
        const cHistogram after = mLevels->Value();
        EXPECT_EQ(g.output ? after.OutputLevel(g.k) : after.InputLevel(g.k), g.expected);
        EXPECT_EQ(mFilter.edited.size(), edits + 1) << "one change per gesture";
        EXPECT_EQ(Field(g.output ? mEditor->OutputFieldId(g.k) : mEditor->InputFieldId(g.k)),
                  std::to_string(g.expected));
        // The handle is drawn at the stored level in its grey (three points: 0, 128, 255), where no later handle
        // covers it.
        const int32_t greys[3] = {0, 128, 255};
        const int32_t next = g.k < 2 ? (g.output ? after.OutputLevel(g.k + 1) : after.InputLevel(g.k + 1)) : 999;
        if (next - g.expected > 10) {
            EXPECT_EQ(HandleGreyAt(g.output ? mEditor->OutputViewId() : mEditor->InputViewId(), g.expected),
                      greys[g.k]);
        }
    }
    EXPECT_EQ(cParameterHistogramDefaultGUI::DraggedHandle(), -1);
}

// A press above the handle strip starts no drag: the release changes nothing.
TEST_F(LevelsEditorTest, APressAboveTheHandleStripStartsNoDrag) {
    const cHistogram before = mLevels->Value();
    DragOnGadget(mPanel, mEditor->InputViewId(), HandleX(128), 60, HandleX(200), 60);
    EXPECT_EQ(mLevels->Value(), before);
    EXPECT_TRUE(mFilter.edited.empty());
}

// The point-count menu resets both rows to the count's presets and shows one field per point in each row.
TEST_F(LevelsEditorTest, ThePointCountMenuResetsTheLevelsAndTheFields) {
    struct cChoice {
        int32_t rows; // from the current count's row, which opens under the pointer
        int32_t count;
        std::vector<int32_t> levels;
    };
    const cChoice choices[] = {{-1, 2, {0, 255}}, {2, 4, {0, 85, 170, 255}}};
    for (const cChoice& c : choices) {
        SCOPED_TRACE(c.count);
        ResetInputQueue();
        int32_t px = 0;
        int32_t py = 0;
        ASSERT_EQ(mPanel->GadgetToScreen(mEditor->CountFieldId(), 5, 8, &px, &py), 1);
        for (int32_t i = 0; i < 2; ++i) {
            mDisplay->PushMotion(px + 10, py + c.rows * 17);
            mDisplay->PushButton(nPlatform::kButtonLeft, true, px + 10, py + c.rows * 17);
            mDisplay->PushButton(nPlatform::kButtonLeft, false, px + 10, py + c.rows * 17);
        }
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
        PressGadgetAt(mPanel, mEditor->CountFieldId(), 5, 8);
        ResetInputQueue();
        const cHistogram value = mLevels->Value();
        ASSERT_EQ(value.Mode(), c.count);
        for (int32_t k = 0; k < 4; ++k) {
            const bool shown = k < c.count;
            EXPECT_EQ(cAIRequester::FindGadget(mPanel, mEditor->InputFieldId(k)) != nullptr, shown) << k;
            EXPECT_EQ(cAIRequester::FindGadget(mPanel, mEditor->OutputFieldId(k)) != nullptr, shown) << k;
            if (shown) {
                EXPECT_EQ(value.InputLevel(k), c.levels[size_t(k)]) << k;
                EXPECT_EQ(value.OutputLevel(k), c.levels[size_t(k)]) << k;
                EXPECT_EQ(Field(mEditor->InputFieldId(k)), std::to_string(c.levels[size_t(k)])) << k;
            }
        }
        // The last field ends 4 units left of column 5 (the fields share the row).
        int32_t x = 0;
        int32_t y = 0;
        mPanel->GetGadgetPositionUnits(mEditor->InputFieldId(c.count - 1), &x, &y);
        EXPECT_EQ(x + cParameterHistogramDefaultGUI::kLevelFieldWidth, Columns()[5] - 4);
    }
}

// A single-colour image: one bin holds every pixel and is the peak; the column at the peak's index is red over the
// usable height, the columns that show that bin are grey, the rest empty. Logarithmic or not, a bin of one pixel
// draws no column. The toggle switches the parameter's flag.
TEST_F(LevelsEditorTest, TheHistogramOfAnImageIsDrawnFromItsBins) {
    cRGBABlock image(40, 10);
    const uint32_t grey = 0xff404040; // luma 64
    image.Fill(&grey);
    image.At(0, 0) = ArgbPixel(0xffffffff); // one white pixel: a bin of 1
    mLevels->PublishImage(&image);
    EXPECT_EQ(mEditor->PeakBin(), 64);
    EXPECT_EQ(mEditor->PeakCount(), 399);
    EXPECT_EQ(mEditor->SecondCount(), 1);
    EXPECT_EQ(mEditor->PixelCount(), 400);
    EXPECT_EQ(mEditor->Bin(255), 1);

    const int32_t w = mEditor->InputViewWidth();
    const int32_t usable = cParameterHistogramDefaultGUI::kInputViewHeight - 8;
    auto binOf = [w](int32_t column) { return int32_t(double(column) / double(w - 1) * 255.0); };
    int32_t greyColumn = -1;
    for (int32_t column = 0; column < w && greyColumn < 0; ++column)
        if (binOf(column) == 64 && column != 64)
            greyColumn = column;
    ASSERT_GE(greyColumn, 0);
    const cRGBAPixel red = ViewPixel(mEditor->InputViewId(), 64, 2);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(ViewPixel(mEditor->InputViewId(), greyColumn, 2).r, 32);
    EXPECT_EQ(ViewPixel(mEditor->InputViewId(), greyColumn, usable - 1).r, 32);
    EXPECT_EQ(mEditor->ColumnHeights()[size_t(w - 1)], 0) << "the white pixel's bin";
    EXPECT_EQ(ViewPixel(mEditor->InputViewId(), 20, 2).a, 0) << "an empty column";

    const bool logarithmic = mLevels->ShowFlag();
    ReleaseGadget(mPanel, mEditor->LogToggleId());
    EXPECT_NE(mLevels->ShowFlag(), logarithmic);
    EXPECT_EQ(mPanel->IsGadgetSelected(mEditor->LogToggleId()), mLevels->ShowFlag());
    // Linear, the scale is the second-largest count (1): the one-pixel bin fills the usable height.
    EXPECT_EQ(mEditor->ColumnHeights()[size_t(w - 1)], usable);
}

// The key button stores the levels as a key at the current time.
TEST_F(LevelsEditorTest, TheKeyButtonStoresAKey) {
    ASSERT_NE(mEditor->KeyId(), -1);
    ReleaseGadget(mPanel, mEditor->KeyId());
    EXPECT_EQ(mLevels->KeyState(), kKeyStateAtKey);
    EXPECT_TRUE(mPanel->IsGadgetSelected(mEditor->KeyId()));
}

// ---- A render that follows the editor -------------------------------------------------------------------------------

// Maps every colour channel of its rows through a table.
class cLevelsTableEngine : public nRender8::cRowEngine {
public:
    cLevelsTableEngine(cRGBABlock* image, const uint8_t* table) : cRowEngine(image), mTable(table) {}
    void ProcessItem(int32_t row) override {
        for (int32_t x = 0; x < mImage->Width(); ++x) {
            cRGBAPixel& p = mImage->At(x, row);
            p.r = mTable[p.r];
            p.g = mTable[p.g];
            p.b = mTable[p.b];
        }
    }

private:
    const uint8_t* mTable;
};

// A levels filter as the filters that hold a levels parameter work: it hands the image it is about to render to the
// parameter's editor, then maps the colours through the straight lines between the points.
class cLevelsFilter : public nParameterTest::cTestFilter {
public:
    cLevelsFilter() {
        levels = new cParameterHistogram(this, cWString(u"Levels"), cHistogram(), false, 0, cWString(u"Levels"));
        AddParameter(levels);
    }
    bool IsInPlace() override { return true; }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext&) override {
        levels->PublishImage(image);
        const cHistogram value = levels->Value();
        const int32_t n = value.Mode();
        uint8_t table[256];
        for (int32_t v = 0; v < 256; ++v) {
            int32_t out = value.OutputLevel(n - 1);
            if (v <= value.InputLevel(0))
                out = value.OutputLevel(0);
            else
                for (int32_t k = 1; k < n; ++k)
                    if (v <= value.InputLevel(k)) {
                        const int32_t in0 = value.InputLevel(k - 1);
                        const int32_t in1 = value.InputLevel(k);
                        out = value.OutputLevel(k - 1) +
                              (value.OutputLevel(k) - value.OutputLevel(k - 1)) * (v - in0) / std::max(1, in1 - in0);
                        break;
                    }
            table[v] = uint8_t(std::clamp(out, 0, 255));
        }
        cLevelsTableEngine engine(image, table);
        engine.Run();
    }

    cParameterHistogram* levels = nullptr;
};

// No filter of the program holds a levels parameter yet: the editor drives the levels filter above, rendered through
// a real stack. Dragging the middle input handle to the left brightens the middle greys of the render, and the editor
// shows the histogram of the image the filter was given.
TEST_F(LevelsEditorTest, DraggingAHandleChangesTheRender) {
    cFilterStack stack(cWString(u"Levels"));
    auto* filter = new cLevelsFilter();
    stack.AddFilter(filter);
    Remove();
    mGroup.DeleteParameterGUIs();
    auto* editor = MakeEditor<cParameterHistogramDefaultGUI>(filter->levels);
    ASSERT_NE(editor, nullptr);
    Build();

    cRGBABlock source(40, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 40; ++x)
            source.At(x, y) = ArgbPixel(x < 30 ? 0xff606060 : 0xffc0c0c0);
    auto render = [&] {
        cRGBABlock destination(40, 10);
        cFilterRenderContext context(40, 10, 25.0, 1.0, 0, 0, 10, 0, 1.0, true);
        EXPECT_EQ(stack.RenderImage(&source, &destination, context), 0);
        return std::vector<int32_t>{destination.At(5, 5).r, destination.At(35, 5).r};
    };
    EXPECT_EQ(render(), (std::vector<int32_t>{0x60, 0xc0}));
    EXPECT_EQ(editor->PeakBin(), 0x60) << "the histogram of the image rendered";
    EXPECT_EQ(editor->PixelCount(), 400);

    const size_t edits = filter->edited.size();
    DragOnGadget(mPanel, editor->InputViewId(), 128 * editor->InputViewWidth() / 255, 120,
                 64 * editor->InputViewWidth() / 255 + 1, 120);
    EXPECT_EQ(filter->edited.size(), edits + 1);
    const int32_t middle = filter->levels->Value().InputLevel(1);
    EXPECT_NEAR(middle, 64, 1);
    const std::vector<int32_t> after = render();
    EXPECT_EQ(after[0], 128 + 127 * (0x60 - middle) / (255 - middle));
    EXPECT_GT(after[1], 0xc0);
    // The editor goes before its parameter.
    Remove();
    mGroup.DeleteParameterGUIs();
}

} // namespace
