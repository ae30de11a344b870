#include "panels/peg_holes_registration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

constexpr int32_t kPegWidth = 640;
constexpr int32_t kPegHeight = 240;
constexpr double kPegCentreX = 320, kPegCentreY = 120;
// The two peg holes and a mark of the drawing, as dark soft spots on light paper.
constexpr double kHoles[2][2] = {{120, 40}, {520, 40}};
constexpr double kMark[2] = {300, 170};

double PegSpot(double x, double y, double cx, double cy, double sigma) {
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return std::exp(-d2 / (2 * sigma * sigma));
}

// The paper at (x, y) of the reference drawing.
uint8_t PegPaper(double x, double y) {
    double dark = 0;
    dark += PegSpot(x, y, kHoles[0][0], kHoles[0][1], 5.0);
    dark += PegSpot(x, y, kHoles[1][0], kHoles[1][1], 5.0);
    dark += PegSpot(x, y, kMark[0], kMark[1], 6.0);
    return uint8_t(std::lround(235 - 200 * std::min(dark, 1.0)));
}

// The reference drawing scanned turned by the angle (degrees, about the image's centre) and shifted.
void DrawScan(cRGBABlock& image, double dx, double dy, double degrees) {
    const double t = degrees * std::numbers::pi / 180;
    const double c = std::cos(t), s = std::sin(t);
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            // The point of the reference that lands on (x, y).
            const double px = x - dx - kPegCentreX, py = y - dy - kPegCentreY;
            const double rx = c * px + s * py + kPegCentreX, ry = -s * px + c * py + kPegCentreY;
            const uint8_t g = PegPaper(rx, ry);
            image.Row(y)[x] = cRGBAPixel{g, g, g, 255};
        }
}

// The darkness-weighted centre of the image around a point.
cPoint2D DarkCentre(const cRGBABlock& image, double cx, double cy) {
    double sum = 0, sx = 0, sy = 0;
    for (int32_t y = int32_t(cy) - 18; y <= int32_t(cy) + 18; ++y)
        for (int32_t x = int32_t(cx) - 18; x <= int32_t(cx) + 18; ++x) {
            const cRGBAPixel p = image.Row(y)[x];
            const double w = std::max(0, 235 - int32_t(p.g)) * (p.a / 255.0);
            sum += w;
            sx += w * x;
            sy += w * y;
        }
    return sum > 0 ? cPoint2D(sx / sum, sy / sum) : cPoint2D(-1, -1);
}

class PegHolesRegistrationTest : public cProjectTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        mSaved = Settings();
        mDocument = NewDocument(kPegWidth, kPegHeight);
        mDocument->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
        cPanelPegHolesRegistration& r = GetPegHolesRegistration();
        r.X1 = kHoles[0][0];
        r.Y1 = kHoles[0][1];
        r.X2 = kHoles[1][0];
        r.Y2 = kHoles[1][1];
        r.W = r.H = 40;
        r.SearchW = r.SearchH = 40;
        r.SearchX1 = r.SearchY1 = r.SearchX2 = r.SearchY2 = 0;
        r.Mode = 0;
    }
    void TearDown() override {
        Restore(mSaved);
        cProjectTest::TearDown();
    }
    struct cSaved {
        double x1, y1, x2, y2, sx1, sy1, sx2, sy2;
        int32_t w, h, sw, sh, mode;
    };
    static cSaved Settings() {
        const cPanelPegHolesRegistration& r = GetPegHolesRegistration();
        return {r.X1,       r.Y1, r.X2, r.Y2,      r.SearchX1, r.SearchY1, r.SearchX2,
                r.SearchY2, r.W,  r.H,  r.SearchW, r.SearchH,  r.Mode};
    }
    static void Restore(const cSaved& s) {
        cPanelPegHolesRegistration& r = GetPegHolesRegistration();
        r.X1 = s.x1, r.Y1 = s.y1, r.X2 = s.x2, r.Y2 = s.y2;
        r.SearchX1 = s.sx1, r.SearchY1 = s.sy1, r.SearchX2 = s.sx2, r.SearchY2 = s.sy2;
        r.W = s.w, r.H = s.h, r.SearchW = s.sw, r.SearchH = s.sh, r.Mode = s.mode;
    }
    // Frame 0 the reference, frame 1 its scan; frame 0 made current.
    void MakeFrames(double dx, double dy, double degrees, bool emptyReference = false) {
        cLayer* layer = mClip->mCurrentLayer;
        if (layer->mType != cLayer::kTypeSequence) {
            ASSERT_TRUE(layer->ConvertToSequence());
        }
        cRGBABlock image(kPegWidth, kPegHeight);
        DrawScan(image, 0, 0, 0);
        if (emptyReference)
            image.Clear();
        ASSERT_EQ(layer->SetImage(image, 0, nullptr), 1);
        if (layer->mLastFrame < 1) {
            ASSERT_TRUE(layer->InsertEmptyFrame(1));
        }
        DrawScan(image, dx, dy, degrees);
        ASSERT_EQ(layer->SetImage(image, 1, nullptr), 1);
        SelectLayerAndFrame(layer, 0);
        ASSERT_NE(GetCurrentImage(), nullptr);
    }
    std::unique_ptr<cRGBABlock> Frame(int32_t frame) {
        auto image = std::make_unique<cRGBABlock>(kPegWidth, kPegHeight);
        EXPECT_EQ(mClip->mCurrentLayer->GetImage(*image, frame), 1);
        return image;
    }

    cSaved mSaved{};
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

// A scanned drawing shifted and turned by a known amount comes back onto the reference: its holes and the mark of
// the drawing within half a pixel of their places, the line through the holes within a tenth of a degree; the
// reference image itself (its holes found exactly where the boxes are) is left as it was.
TEST_F(PegHolesRegistrationTest, AShiftedAndTurnedScanIsRegisteredBackByItsPegHoles) {
    const struct {
        double dx, dy, degrees;
    } cases[] = {{3, -2, 0}, {5.5, 2.25, 0.8}, {-7.25, 4.5, -1.5}, {0.4, -0.3, 0.3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.dx << ", " << c.dy << " turn " << c.degrees);
        ASSERT_NO_FATAL_FAILURE(MakeFrames(c.dx, c.dy, c.degrees));
        const auto reference = Frame(0);
        ApplyPegHolesRegistration();
        const auto same = Frame(0);
        EXPECT_EQ(std::memcmp(same->Row(0), reference->Row(0), size_t(kPegWidth) * kPegHeight * 4), 0);
        const auto registered = Frame(1);
        const cPoint2D one = DarkCentre(*registered, kHoles[0][0], kHoles[0][1]);
        const cPoint2D two = DarkCentre(*registered, kHoles[1][0], kHoles[1][1]);
        const cPoint2D mark = DarkCentre(*registered, kMark[0], kMark[1]);
        const cPoint2D wantOne = DarkCentre(*reference, kHoles[0][0], kHoles[0][1]);
        const cPoint2D wantTwo = DarkCentre(*reference, kHoles[1][0], kHoles[1][1]);
        const cPoint2D wantMark = DarkCentre(*reference, kMark[0], kMark[1]);
        EXPECT_LE(std::hypot(one.x - wantOne.x, one.y - wantOne.y), 0.5) << one.x << ", " << one.y;
        EXPECT_LE(std::hypot(two.x - wantTwo.x, two.y - wantTwo.y), 0.5) << two.x << ", " << two.y;
        EXPECT_LE(std::hypot(mark.x - wantMark.x, mark.y - wantMark.y), 0.5) << mark.x << ", " << mark.y;
        const double angle = std::atan2(two.y - one.y, two.x - one.x) * 180 / std::numbers::pi;
        EXPECT_LE(std::fabs(angle), 0.1);
        // The stored positions are whole numbers after an application.
        EXPECT_EQ(GetPegHolesRegistration().X1, std::trunc(GetPegHolesRegistration().X1));
    }
}

// Mode 2 treats every layer but a Scribbles one, and the current layer stays current.
TEST_F(PegHolesRegistrationTest, AllLayersModeRegistersEveryLayer) {
    ASSERT_NO_FATAL_FAILURE(MakeFrames(3, -2, 0));
    cLayer* first = mClip->mCurrentLayer;
    auto* second = new cLayer(*first);
    cMultiProject::InsertLayerAfter(mClip, nullptr, second);
    ASSERT_NE(second->mLastFrame, 0);
    SelectLayerAndFrame(first, 0);
    GetPegHolesRegistration().Mode = 2;
    ApplyPegHolesRegistration();
    EXPECT_EQ(mClip->mCurrentLayer, first);
    for (cLayer* layer : {first, second}) {
        cRGBABlock image(kPegWidth, kPegHeight);
        ASSERT_EQ(layer->GetImage(image, 1), 1);
        const cPoint2D mark = DarkCentre(image, kMark[0], kMark[1]);
        EXPECT_LE(std::hypot(mark.x - kMark[0], mark.y - kMark[1]), 0.5) << mark.x << ", " << mark.y;
    }
}

TEST_F(PegHolesRegistrationTest, AnEmptyHoleBoxRefusesAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(MakeFrames(3, -2, 0, true));
    const auto before = Frame(1);
    ApplyPegHolesRegistration();
    const auto after = Frame(1);
    EXPECT_EQ(std::memcmp(before->Row(0), after->Row(0), size_t(kPegWidth) * kPegHeight * 4), 0);
    // Mode 1 without a layer selection does nothing either.
    GetPegHolesRegistration().Mode = 1;
    ASSERT_NO_FATAL_FAILURE(MakeFrames(3, -2, 0));
    const auto unselected = Frame(1);
    ApplyPegHolesRegistration();
    const auto still = Frame(1);
    EXPECT_EQ(std::memcmp(unselected->Row(0), still->Row(0), size_t(kPegWidth) * kPegHeight * 4), 0);
}

// The setters clamp the sizes and fit the boxes and zones into the clip; the script form answers the settings before
// its words and stops at a keyword that lacks its numbers.
TEST_F(PegHolesRegistrationTest, TheSettingsAreClampedFittedAndSetByKeywords) {
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    SetPegHoleWidth(5);
    EXPECT_EQ(r.W, 10);
    SetPegHoleSearchHeight(900);
    EXPECT_EQ(r.SearchH, 500);
    SetPegHoleWidth(40);
    SetPegHoleSearchHeight(40);
    // A box moved past the right edge gets its centre at CW - W/2.
    SetPegHoleCenter2(kPegWidth + 30, 40);
    EXPECT_EQ(r.X2, kPegWidth - 20);
    SetPegHoleCenter2(520, 40);
    SetPegHoleSearchOffset2(0, 0);

    EXPECT_EQ(Narrow(SetPegHolesFromWords(cWString(u""))), "w 40 h 40 c1 120 40 c2 520 40 sw 40 sh 40 so1 0 0 so2 0 0");
    EXPECT_EQ(Narrow(SetPegHolesFromWords(cWString(u"Width 60 sh 30 center1 200"))),
              "w 40 h 40 c1 120 40 c2 520 40 sw 40 sh 40 so1 0 0 so2 0 0");
    EXPECT_EQ(r.W, 60);
    EXPECT_EQ(r.SearchH, 30);
    EXPECT_EQ(r.X1, 120);
    SetPegHolesFromWords(cWString(u"so1 3 -2 bogus c2 400 50"));
    EXPECT_EQ(r.SearchX1, 3);
    EXPECT_EQ(r.SearchY1, -2);
    EXPECT_EQ(r.X2, 400);
    EXPECT_EQ(r.Y2, 50);
}

// A centre or offset that is no number leaves the one before, a far one is held within reach and then fitted, and
// settings read as they stand (never checked) are fitted without taking a number that is none.
TEST_F(PegHolesRegistrationTest, PositionsThatAreNoNumbersOrFarAwayAreFittedIntoTheClip) {
    InstallPegHolesCommands();
    cPanelPegHolesRegistration& r = GetPegHolesRegistration();
    SetPegHolesFromWords(cWString(u"w 40 h 40 sw 40 sh 40 c1 120 40 c2 520 40 so1 0 0 so2 0 0"));
    EXPECT_EQ(Narrow(RunCommandToString(cWString(u"cv_pegholesset c1 1e300 nan so2 -inf 1e300"))),
              "w 40 h 40 c1 120 40 c2 520 40 sw 40 sh 40 so1 0 0 so2 0 0");
    EXPECT_EQ(r.X1, kPegWidth - 20);
    EXPECT_EQ(r.Y1, 40);
    EXPECT_TRUE(std::isfinite(r.SearchX2) && std::isfinite(r.SearchY2));
    r.X2 = std::nan("");
    r.SearchY1 = 1e300;
    FitPegHoleZones();
    EXPECT_TRUE(std::isfinite(r.X2));
    EXPECT_GE(r.X2, 20);
    EXPECT_TRUE(std::isfinite(r.SearchY1));
    SetCommandHandler("cv_pegholesset", nullptr);
    SetCommandHandler("cv_pegholesapply", nullptr);
}

} // namespace

namespace {

// The vector form of the distance and of the resampling gives the plain form's numbers exactly, for every width
// (whole blocks of 32 bytes and the bytes left over) and fraction.
TEST(PegHoleKernels, TheVectorFormsGiveThePlainFormsNumbers) {
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return uint8_t(state >> 24);
    };
    cRGBABlock image(61, 23);
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = cRGBAPixel{next(), next(), next(), next()};
    const bool saved = nOS::UseSSE();
    for (const int32_t width : {1, 7, 8, 9, 17, 40}) {
        cRGBABlock pattern(width, 5);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < width; ++x)
                pattern.At(x, y) = cRGBAPixel{next(), next(), next(), next()};
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3, 11}, std::pair{61 - width, 18}}) {
            nOS::SetUseSSE(false);
            const float plain = PegHoleTemplateDistance(pattern, image, x, y);
            nOS::SetUseSSE(true);
            EXPECT_EQ(PegHoleTemplateDistance(pattern, image, x, y), plain) << width << " at " << x << "," << y;
        }
        for (const auto& [fx, fy] : {std::pair{0.0, 0.0}, std::pair{2.5625, 7.9375}, std::pair{59.0 - width, 0.3}}) {
            cRGBABlock plain(width, 5), wide(width, 5);
            nOS::SetUseSSE(false);
            ASSERT_TRUE(ResamplePegHoleWindow(image, fx, fy, plain));
            nOS::SetUseSSE(true);
            ASSERT_TRUE(ResamplePegHoleWindow(image, fx, fy, wide));
            EXPECT_EQ(std::memcmp(plain.Row(0), wide.Row(0), size_t(width) * 4 * 5), 0) << width << " at " << fx;
        }
    }
    nOS::SetUseSSE(saved);
}

} // namespace
