#pragma once
// Test support for the brushes: a brush painting on a real clip whose layer is filled with one colour, pen samples,
// strokes run through the brush's slots as the framework runs them, the painted layer compared pixel by pixel with a
// want, the undo of a stroke and a preset section in a file of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/wide_string.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/mechanical_pencil.h"
#include "tools/brushes/pen.h"
#include "tools/framework/internal/paint_context_test_support.h"

namespace nBrushTest {

inline cPenEvent Sample(double x, double y, double pressure = 1.0, uint32_t buttons = 1) {
    cPenEvent sample(x, y);
    sample.buttons = buttons;
    sample.pressureValid = 1;
    sample.pressure = pressure;
    return sample;
}

// The samples again with other buttons held.
inline std::vector<cPenEvent> WithButtons(std::vector<cPenEvent> samples, uint32_t buttons) {
    for (cPenEvent& s : samples) {
        s.buttons = buttons;
    }
    return samples;
}

inline std::u16string Str(const cWString& text) {
    return std::u16string(text.View());
}

// An ASCII text for the traces.
inline std::string Narrow(const char16_t* text) {
    std::string narrow;
    for (; *text != 0; ++text) {
        narrow += char(*text);
    }
    return narrow;
}

inline bool Near(cRGBAPixel a, cRGBAPixel b) {
    return std::abs(a.b - b.b) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.r - b.r) <= 1 && std::abs(a.a - b.a) <= 1;
}

inline bool Same(const cRGBABlock& a, const cRGBABlock& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int32_t y = 0; y < a.Height(); ++y) {
        if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) {
            return false;
        }
    }
    return true;
}

inline void FreeTool(cTool* tool) {
    if (tool != nullptr) {
        tool->Free(tool, 0);
    }
}

// The script's answer to the arguments; "left over" shows when the slot writes nothing.
inline cWString Parse(cTool* tool, const char16_t* arguments) {
    cWString answer(u"left over");
    tool->ParseScriptArgs(tool, cWString(arguments), answer);
    return answer;
}

// A backup line starts with head and holds the connection pairs "caspect", "cangle" and "cpower" and then the profile,
// in that order.
inline void ExpectBackupOrder(const std::u16string& text, const std::u16string& head) {
    EXPECT_EQ(text.substr(0, head.size()), head);
    const size_t caspect = text.find(u" caspect \"");
    const size_t cangle = text.find(u" cangle \"");
    const size_t cpower = text.find(u" cpower \"");
    const size_t profile = text.find(u" profile \"");
    EXPECT_LT(caspect, cangle) << Narrow(text.c_str());
    EXPECT_LT(cangle, cpower) << Narrow(text.c_str());
    EXPECT_LT(cpower, profile) << Narrow(text.c_str());
}

// The dab settings a preset round trip starts from, each away from its default: radius 33.33, power 45, opacity 60,
// dry, angle -20 and aspect 70.
inline void SetRoundTripDabSettings(cBrushParams& p) {
    p.Radius = 33.33;
    p.Power = 45;
    p.Opacity = 60;
    p.Dry = 1;
    p.Angle = -20;
    p.Aspect = 70;
}

// The settings each kind of tool keeps.
inline cBrushParams& ToolParams(cBrushTool& tool) {
    return tool.brush;
}
inline cPenParams& ToolParams(cPenTool& tool) {
    return tool.pen;
}
inline cMechanicalPencilParams& ToolParams(cMechanicalPencilTool& tool) {
    return tool.pencil;
}

// A case of script arguments: the answer they give and the settings they leave.
template <class tWant> struct cScriptCase {
    const char16_t* arguments;
    const char16_t* answer;
    tWant want;
};

// A case of a preset section holding one or two keys, and what a setting of the tool that read it should be.
template <class tTool> struct cPresetCase {
    const char16_t* keys[2];
    const char16_t* values[2];
    std::function<double(const tTool&)> read;
    double want;
    int32_t loaded = 1; // what LoadPreset answers: 0 for a damaged preset
};

// Readers of one setting of a tool, for the tables of cases.
template <class tTool> struct cRead {
    static const auto& Params(const tTool& t) { return ToolParams(const_cast<tTool&>(t)); }
    static double Radius(const tTool& t) { return Params(t).Radius; }
    static double Power(const tTool& t) { return Params(t).Power; }
    static double Opacity(const tTool& t) { return Params(t).Opacity; }
    static double TableTop(const tTool& t) { return Params(t).opacityTable[255]; }
    static double Dry(const tTool& t) { return Params(t).Dry; }
    static double Aspect(const tTool& t) { return Params(t).Aspect; }
    static double Angle(const tTool& t) { return Params(t).Angle; }
    static double StepVal(const tTool& t) { return Params(t).StepVal; }
    static double SizeChannel(const tTool& t) { return Params(t).ConSize->mChannel; }
    static double PowerChannel(const tTool& t) { return Params(t).ConPower->mChannel; }
    static double Mode(const tTool& t) { return t.drawingMode; }
    static double Gradient(const tTool& t) { return t.usesGradient; }
};

// One preset section in a configuration file of its own, written and read through the tools' preset slots.
class cPresetFile {
public:
    explicit cPresetFile(const char16_t* section) : mSection(section) {}

    void Set(const char16_t* key, const char16_t* value) { mFile.SetString(mSection, cWString(key), cWString(value)); }
    std::u16string Get(const char16_t* key) const { return Str(mFile.GetString(mSection, cWString(key), u"")); }
    bool Has(const char16_t* key) const { return mFile.HasKey(mSection, cWString(key)); }
    void Remove(const char16_t* key) { mFile.RemoveKey(mSection, cWString(key)); }

    int32_t Save(cTool* tool) {
        cConfigFile* cell = &mFile;
        return tool->SavePreset(tool, &cell, mSection);
    }
    int32_t Load(cTool* tool) {
        cConfigFile* cell = &mFile;
        return tool->LoadPreset(tool, &cell, mSection);
    }

private:
    cConfigFile mFile;
    cWString mSection;
};

// A want of a script case: the defaults with one change made.
template <class tWant> tWant With(const std::function<void(tWant&)>& change) {
    tWant want;
    change(want);
    return want;
}

// The tool in mBrush is the context's tool while it paints; the layer and the work image start as the paper colour.
// With a factory, every case starts with a fresh tool of it; without one the test makes its own.
template <class tTool, tTool* (*tNew)(cToolKind*) = nullptr> class cBrushTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        Fill(mPaper);
        tTool* (*const make)(cToolKind*) = tNew;
        if (make != nullptr) {
            mBrush = make(nullptr);
            ASSERT_NE(mBrush, nullptr);
        }
    }

    void TearDown() override {
        Context().tool = &mTool;
        Context().paperMask = nullptr;
        Context().spareImage = nullptr;
        Free(mBrush);
        mBrush = nullptr;
        Context().coverage->Clear();
        cPaintContextTest::TearDown();
    }

    // A fresh clip in the paper colour, for the next case of a table.
    void Restart() {
        TearDown();
        SetUp();
    }

    // The layer and the work image in one colour.
    void Fill(cRGBAPixel colour) {
        Fill([colour](int32_t, int32_t) { return colour; });
    }
    void Fill(const std::function<cRGBAPixel(int32_t, int32_t)>& colour) {
        for (cRGBABlock* image : {Context().currentImage, Context().backupImage}) {
            ASSERT_NE(image, nullptr);
            for (int32_t y = 0; y < image->Height(); ++y) {
                for (int32_t x = 0; x < image->Width(); ++x) {
                    image->Row(y)[x] = colour(x, y);
                }
            }
        }
    }

    static void Free(cTool* tool) { FreeTool(tool); }
    static cWString Parse(cTool* tool, const char16_t* arguments) { return nBrushTest::Parse(tool, arguments); }

    auto& Params() { return ToolParams(*mBrush); }

    // The segments of the samples through the tool's slots: one per move, a lone sample one first dab.
    void Segments(const std::vector<cPenEvent>& samples) {
        if (samples.size() == 1) {
            mBrush->Dab(&Context(), samples[0], kToolDabFirst);
        }
        for (size_t k = 1; k < samples.size(); ++k) {
            mBrush->Segment(&Context(), samples[k - 1], samples[k], k == 1 ? 1 : 0);
        }
    }

    // The press and the segments, without the flush and the release.
    void Paint(const std::vector<cPenEvent>& samples) {
        Context().tool = mBrush;
        mBrush->BeginStroke(&Context(), samples[0], 0);
        Segments(samples);
    }

    // A whole stroke: press, segments, the flush, release.
    void Stroke(const std::vector<cPenEvent>& samples) {
        Paint(samples);
        Context().FlushDirtyRect();
        mBrush->EndStroke(&Context(), samples.back(), 0);
    }

    // Every pixel of the layer within 1 of the want in each channel; the first few misses are reported.
    void ExpectLayer(const std::function<cRGBAPixel(int32_t, int32_t)>& want) {
        const cRGBABlock& image = *Context().currentImage;
        int32_t failures = 0;
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                const cRGBAPixel w = want(x, y);
                const cRGBAPixel got = image.Row(y)[x];
                if (!Near(w, got) && ++failures <= 5) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got.b) << " " << int(got.g) << " "
                                  << int(got.r) << " " << int(got.a) << ", want " << int(w.b) << " " << int(w.g) << " "
                                  << int(w.r) << " " << int(w.a);
                }
            }
        }
        EXPECT_EQ(failures, 0);
    }

    // How many pixels of the layer differ from what was there.
    int32_t PixelsUnlike(const std::function<cRGBAPixel(int32_t, int32_t)>& was) {
        const cRGBABlock& image = *Context().currentImage;
        int32_t changed = 0;
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                changed += image.Row(y)[x] == was(x, y) ? 0 : 1;
            }
        }
        return changed;
    }
    int32_t ChangedPixels() {
        return PixelsUnlike([this](int32_t, int32_t) { return mPaper; });
    }

    const cRGBAPixel& Layer(int32_t x, int32_t y) { return Context().currentImage->Row(y)[x]; }
    cRGBABlock CopyOfLayer() { return cRGBABlock::CopyConstruct(*Context().currentImage); }

    // The layer as it stands becomes the clip's stored image, an undo step of its own.
    void StoreLayer() {
        Context().AddDirtyArea(0, 0, Context().width, Context().height);
        ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
    }

    // What the painting does is saved as one undo step that changes the layer; after a context change one undo gives
    // the layer back bit for bit, in the work image and in the clip.
    void ExpectOneUndoRestoresTheLayer(const std::function<void()>& painting) {
        const cRGBABlock before = CopyOfLayer();
        const int32_t changes = History().GetChangeCounter();
        painting();
        ASSERT_EQ(cMultiProject::SaveImageForUndo(mClip), 0);
        EXPECT_EQ(History().GetChangeCounter(), changes + 1);
        EXPECT_FALSE(Same(CopyOfLayer(), before));
        mBrush->ContextChanged(&Context(), kContextGeneral);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_TRUE(Same(CopyOfLayer(), before));
        cRGBABlock layer(mClip->mWidth, mClip->mHeight);
        ASSERT_EQ(mClip->mCurrentLayer->GetImage(layer, mClip->mCurrentFrame), 1);
        EXPECT_TRUE(Same(layer, before));
    }

    // Each case's arguments read by a fresh tool of the fixture's kind; `expect` is given the tool, the case and the
    // script's answer.
    template <class tCases, class tExpect> void ExpectScriptCases(const tCases& cases, tExpect expect) {
        for (const auto& c : cases) {
            SCOPED_TRACE(Narrow(c.arguments));
            tTool* tool = tNew(nullptr);
            ASSERT_NE(tool, nullptr);
            const std::u16string answer = Str(Parse(tool, c.arguments));
            expect(*tool, c, answer);
            Free(tool);
        }
    }

    // The same with one tool brought back to its defaults before each case.
    template <class tCases, class tExpect>
    void ExpectScriptCasesAfterReset(tTool* tool, const tCases& cases, tExpect expect) {
        for (const auto& c : cases) {
            SCOPED_TRACE(Narrow(c.arguments));
            tool->ResetDefaults(tool);
            const std::u16string answer = Str(Parse(tool, c.arguments));
            expect(*tool, c, answer);
        }
    }

    // Each case's keys and values (one pair, or up to two in arrays) in a section of their own, read by a fresh tool
    // of the fixture's kind, which answers the case's `loaded` (1 when the case has none); `expect` is given the tool
    // and the case.
    template <class tCases, class tExpect>
    void ExpectPresetCases(const char16_t* section, const tCases& cases, tExpect expect) {
        for (const auto& c : cases) {
            cPresetFile file(section);
            std::string trace;
            if constexpr (requires { c.keys[0]; }) {
                trace = Narrow(c.keys[0]) + " = " + Narrow(c.values[0]);
                for (size_t k = 0; k < std::size(c.keys) && c.keys[k] != nullptr; ++k) {
                    file.Set(c.keys[k], c.values[k]);
                }
            } else {
                trace = Narrow(c.key) + " = " + Narrow(c.value);
                file.Set(c.key, c.value);
            }
            SCOPED_TRACE(trace);
            tTool* tool = tNew(nullptr);
            ASSERT_NE(tool, nullptr);
            int32_t loaded = 1;
            if constexpr (requires { c.loaded; }) {
                loaded = c.loaded;
            }
            EXPECT_EQ(file.Load(tool), loaded);
            expect(*tool, c);
            Free(tool);
        }
    }

    // A fresh tool of the fixture's kind reads the file back and equals mBrush; `more` checks the copy further.
    template <class tMore> void ExpectReadBackEqual(cPresetFile& file, tMore more) {
        tTool* copy = tNew(nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(file.Load(copy), 1);
        EXPECT_TRUE(mBrush->Equals(mBrush, copy));
        more(*copy);
        Free(copy);
    }

    cRGBAPixel mPaper{200, 180, 160, 255};
    tTool* mBrush = nullptr;
};

} // namespace nBrushTest
