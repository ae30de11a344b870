// The text line edited over the canvas: a click places the caret by the laid-out glyphs, keys reach the text through
// the program's key hook while it edits (and the hook goes when Escape ends editing), and the editing keys change the
// text parameter.
#include <gtest/gtest.h>

#include <string>

#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_enhanced_text.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_text.h"
#include "gui/modal_loop.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

constexpr int32_t kTextTestLeft = 0x25;
constexpr int32_t kTextTestRight = 0x27;
constexpr int32_t kTextTestHome = 0x24;
constexpr int32_t kTextTestEnd = 0x23;
constexpr int32_t kTextTestTab = 9;
constexpr uint32_t kTextTestShift = 2;

class MetaEnhancedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        mText = new cParameterWString(&mFilter, cWString(u"Line"), cWString(u"Corvana"), true, 0, 0, cWString());
        mFilter.AddParameter(mText);
        mPosition = new cParameterPoint2(&mFilter, cWString(u"At"), cPathPoint2D{40, 100, 0}, true, 0, 0, cWString());
        mFilter.AddParameter(mPosition);
        cMetaTextBinding binding;
        binding.text = mText;
        binding.font = nullptr;
        binding.fontFallback = nWindowingSystem::cVectorialFontInfo(cWString(u"DejaVu Sans"),
                                                                    nWindowingSystem::kFontCharsetAnsi, 0);
        binding.position = mPosition;
        binding.justificationFallback = 1; // the line starts at its position
        mLine = new cMetaEnhancedText(
            mText, binding, tMetaCallable(), [this](int32_t direction) { mTabs += direction; }, [this] { ++mEnters; });
        mContext.AddMetaObject(mLine);
    }
    void TearDown() override { SetKeyHook(nullptr); }

    // A key as the program's key routing delivers it: through the hook, which replaces the shortcuts.
    static void Key(int32_t code, const char16_t* typed = u"", uint32_t modifiers = 0) {
        cKeyHookFunctor hook;
        GetKeyHook(&hook);
        ASSERT_FALSE(hook.IsEmpty()) << "no key hook: the key would go to the shortcuts";
        hook.Invoke(code, cWString(typed), modifiers, 0);
    }
    static void Type(const char16_t* text) {
        for (const char16_t* c = text; *c != 0; ++c) {
            const char16_t one[2] = {*c, 0};
            Key(kKeyCharacter, one);
        }
    }
    std::string Text() const { return std::string(cNarrowText(mText->Value(), true).Data()); }
    // The middle of the cell that gives boundary i on the baseline, a little above it.
    cPoint2D NearBoundary(int32_t i, double towards) {
        const auto& b = mLine->Boundaries();
        const cPoint2D base = b[size_t(i)] + (b[size_t(i + 1)] - b[size_t(i)]) * towards;
        return base + (mLine->Frame()[3] - mLine->Frame()[0]) * 0.3;
    }
    void Click(const cPoint2D& at) {
        cHudContext identity;
        cPenEvent press(at.x, at.y);
        press.buttons = kMetaFirstButton;
        mContext.OnMouseEvent(press, identity);
        cPenEvent release(at.x, at.y);
        mContext.OnMouseEvent(release, identity);
    }

    nParameterTest::cTestFilter mFilter;
    cMetaHudContext mContext{&mFilter};
    cParameterWString* mText = nullptr;
    cParameterPoint2* mPosition = nullptr;
    cMetaEnhancedText* mLine = nullptr;
    int32_t mTabs = 0;
    int32_t mEnters = 0;
};

TEST_F(MetaEnhancedTextTest, AClickPlacesTheCaretByTheGlyphsAndTypedKeysGoToTheTextUntilEscape) {
    mLine->Refresh();
    ASSERT_EQ(mLine->Boundaries().size(), 8u) << "the font did not lay the line out";
    // The frame runs along the line from its position.
    EXPECT_NEAR(mLine->Frame()[0].x, 40, 2);
    // The right half of the second character puts the caret after it, its left half before it.
    Click(NearBoundary(1, 0.8));
    ASSERT_TRUE(mLine->IsEditing());
    EXPECT_EQ(cMetaEnhancedText::ActiveText(), mLine);
    EXPECT_EQ(mLine->Caret(), 2);
    mLine->Unpick();
    EXPECT_EQ(cMetaEnhancedText::ActiveText(), nullptr);
    Click(NearBoundary(1, 0.2));
    EXPECT_EQ(mLine->Caret(), 1);

    Type(u"x");
    EXPECT_EQ(Text(), "Cxorvana");
    EXPECT_EQ(mLine->Caret(), 2);
    // Shift+Right twice selects "or"; typing replaces the selection.
    Key(kTextTestRight, u"", kTextTestShift);
    Key(kTextTestRight, u"", kTextTestShift);
    EXPECT_EQ(mLine->Anchor(), 2);
    EXPECT_EQ(mLine->Caret(), 4);
    Type(u"Y");
    EXPECT_EQ(Text(), "CxYvana");
    // Shift+Home selects back to the start; backspace removes exactly the selection.
    Key(kTextTestHome, u"", kTextTestShift);
    Key(kKeyCharacter, u"\b");
    EXPECT_EQ(Text(), "vana");
    EXPECT_EQ(mLine->Caret(), 0);
    // At the start backspace changes nothing; delete takes the character after the caret; a release does nothing.
    Key(kKeyCharacter, u"\b");
    Key(kKeyCharacter, u"\x7f");
    EXPECT_EQ(Text(), "ana");
    Key(kTextTestEnd | 0x20000);
    EXPECT_EQ(mLine->Caret(), 0);
    Key(kTextTestEnd);
    Key(kTextTestLeft);
    Type(u"!");
    EXPECT_EQ(Text(), "an!a");
    // Tab and Shift+Tab ask for the next and previous line, Enter for a new one.
    Key(kTextTestTab);
    Key(kTextTestTab, u"", kTextTestShift);
    Key(kTextTestTab, u"", kTextTestShift);
    Key(kKeyCharacter, u"\r");
    EXPECT_EQ(mTabs, -1);
    EXPECT_EQ(mEnters, 1);

    // Escape ends editing: the hook is gone, so later keys go to the shortcuts again.
    Key(kKeyCharacter, u"\x1b");
    EXPECT_FALSE(mLine->IsEditing());
    EXPECT_EQ(cMetaEnhancedText::ActiveText(), nullptr);
    cKeyHookFunctor hook;
    GetKeyHook(&hook);
    EXPECT_TRUE(hook.IsEmpty());
    EXPECT_EQ(Text(), "an!a");
}

TEST_F(MetaEnhancedTextTest, TheFrameFollowsAChangeOfTheBoundParametersAndOnlyOneLineEditsAtATime) {
    mLine->Refresh();
    const cPoint2D before = mLine->Frame()[0];
    mPosition->SetValue(cPathPoint2D{140, 100, 0});
    mLine->Refresh();
    EXPECT_NEAR(mLine->Frame()[0].x - before.x, 100, 1e-6);
    mText->SetValue(cWString(u"Co"));
    mLine->Refresh();
    EXPECT_EQ(mLine->Boundaries().size(), 3u);

    cMetaTextBinding binding;
    auto* other = new cMetaEnhancedText(nullptr, binding, tMetaCallable(), nullptr, nullptr);
    mContext.AddMetaObject(other);
    EXPECT_TRUE(mLine->IsBoundTo(mText));
    EXPECT_FALSE(other->IsBoundTo(mText));
    mLine->SetEditing(true);
    other->SetEditing(true);
    EXPECT_EQ(cMetaEnhancedText::ActiveText(), other);
    // The line that lost the hook leaves it to the other when it stops.
    mLine->SetEditing(false);
    EXPECT_EQ(cMetaEnhancedText::ActiveText(), other);
    // A Control press outside the frame stops editing without touching the hook; a right press is taken.
    EXPECT_TRUE(mLine->ControlPress({-500, -500}));
    EXPECT_FALSE(mLine->IsEditing());
    EXPECT_TRUE(mLine->RightPress(cPenEvent(0, 0)));
    other->SetEditing(false);
    EXPECT_EQ(cMetaEnhancedText::ActiveText(), nullptr);
}

} // namespace
