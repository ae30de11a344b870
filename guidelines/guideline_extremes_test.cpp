// Every guideline kind read back from a clip's settings with an extreme number in each of its numeric keys, then
// drawn with its handles on a real overlay at three zooms and asked to snap points: nothing may crash, trip the
// sanitizers or take long (a circle of radius 10^12 took a segment per pixel of radius).
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "guidelines/guideline.h"
#include "guidelines/guideline_kinds.h"
#include "guidelines/guidelines.h"
#include "guidelines/internal/guideline_test_support.h"
#include "projectwindow/hud.h"

namespace {

using namespace nGuidelineTest;

void IgnoreExtremeWarning(const cWString&, const cWString&) {}

// The values each number of a file may hold: not numbers, infinities, the ends of the doubles, the ints' edges.
const char* const kExtremeNumbers[] = {"nan",        "inf",         "-inf",        "1e308",      "-1e308",
                                       "1e-300",     "0",           "-1",          "2147483647", "2147483648",
                                       "-2147483648", "-2147483649", "1e12",        "-1e12"};

// The keys of the section whose values read as numbers.
std::vector<cWString> NumericKeys(cConfigFile& file, const cWString& section) {
    std::vector<cWString> keys;
    file.EnumerateKeys(
        section,
        [](const cWString&, const cWString& key, const cWString& value, void* found) {
            const std::string text = Narrow(value);
            if (!text.empty() && text.find_first_not_of("0123456789.-+e ") == std::string::npos)
                static_cast<std::vector<cWString>*>(found)->push_back(key);
            return 0;
        },
        &keys);
    return keys;
}

class GuidelineExtremes : public cGuidelineTest {
protected:
    void SetUp() override {
        cGuidelineTest::SetUp();
        nBase::nUserInteraction::SetWarningHook(&IgnoreExtremeWarning);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cGuidelineTest::TearDown();
    }
};

TEST_F(GuidelineExtremes, EveryKindTakesAnyNumberInAnyKeyAndDrawsAtOnce) {
    const cWString section(u"Guideline");
    // The view at zoom 1, far zoomed in and far zoomed out.
    const double zooms[] = {1.0, 64.0, 1.0 / 64};
    int32_t cases = 0;
    for (int32_t kind = 0; kind <= 15; ++kind) {
        cConfigFile written;
        {
            std::unique_ptr<cGuideline> made(CreateGuideline(kind, mClip));
            ASSERT_NE(made, nullptr) << kind;
            written.SetInt(section, u"count", 1);
            written.SetInt(section, u"0_kind", kind);
            made->SaveSettings(written, section, u"0");
        }
        for (const cWString& key : NumericKeys(written, section)) {
            if (key.EqualsNoCase(u"0_kind") || key.EqualsNoCase(u"count"))
                continue;
            for (const char* number : kExtremeNumbers) {
                ++cases;
                SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << Narrow(key) << "=" << number);
                cConfigFile file(written);
                file.SetString(section, key, number);
                const auto start = std::chrono::steady_clock::now();
                mClip->mGuidelines->LoadSettings(file, section);
                ASSERT_EQ(mClip->mGuidelines->GetCount(), 1);
                for (const double zoom : zooms) {
                    cHud hud(160, 120);
                    cMatrix3 toScreen;
                    toScreen.Set(zoom, 0, 20, 0, zoom, 10, 0, 0, 1);
                    cMatrix3 toCanvas;
                    toCanvas.Set(1 / zoom, 0, -20 / zoom, 0, 1 / zoom, -10 / zoom, 0, 0, 1);
                    cMatrix3 direction;
                    direction.Set(zoom, 0, 0, 0, zoom, 0, 0, 0, 1);
                    cMatrix3 back;
                    back.Set(1 / zoom, 0, 0, 0, 1 / zoom, 0, 0, 0, 1);
                    hud.SetTransforms(toScreen, toCanvas, direction, back);
                    // Plain, then highlighted with its handles.
                    mClip->mGuidelines->GetAt(0)->Unhighlight();
                    mClip->mGuidelines->Draw(*mClip, hud);
                    mClip->mGuidelines->GetAt(0)->Highlight();
                    mClip->mGuidelines->Draw(*mClip, hud);
                }
                for (const cPoint2D& point : {cPoint2D(0, 0), cPoint2D(123.5, 77.25), cPoint2D(-1e6, 1e6)}) {
                    cPoint2D snapped;
                    mClip->mGuidelines->GetAt(0)->Snap(point, snapped);
                    mClip->mGuidelines->GetAt(0)->PickHandle(point, snapped);
                    double x = point.x, y = point.y;
                    mClip->mGuidelines->Snap(x, y);
                }
                EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
            }
        }
    }
    // Every kind has numbers beside its common ones (alpha and marge at least).
    EXPECT_GT(cases, 16 * 2 * int32_t(std::size(kExtremeNumbers)));
}

} // namespace
