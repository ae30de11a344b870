// The enumeration, gradient, font, integer, time code, text, profile, tone-range, stroke, preview-panel and separator
// editors, each made by the editor factory for a real parameter of the test filter and built in a panel window on the
// headless screen. One table drives every kind with the user's input (typing, dragging, clicking, menus, the key
// button) through the toolkit's own routing and checks the parameter's value, what the editor draws on the screen and
// how many edits reached the filter (each edit is one step of the panel's history).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_preview.h"
#include "effects/params/parameter_profile.h"
#include "effects/params/parameter_separator.h"
#include "effects/params/parameter_stroke.h"
#include "effects/params/parameter_text.h"
#include "effects/params/parameter_tonal_range.h"
#include "effects/stack_panel/enum_editors.h"
#include "effects/stack_panel/gradient_font_editors.h"
#include "effects/stack_panel/internal/editor_screen_test_support.h"
#include "effects/stack_panel/internal/screen_click_test_support.h"
#include "effects/stack_panel/misc_editors.h"
#include "effects/stack_panel/number_editors.h"
#include "effects/stack_panel/profile_editors.h"
#include "effects/stack_panel/text_editors.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/menu.h"
#include "image/vector_font_list.h"

namespace {

using namespace nFilterStack;
using nParameterTest::cTestFilter;

constexpr int32_t kMenuRow = 17; // a menu row at scale 1

std::u16string gMiscInfoBar;
void RecordMiscInfoBar(const cWString& text, const cWString&, bool) {
    gMiscInfoBar = std::u16string(text.Text(), size_t(text.Length()));
}

class MiscEditorsTest : public cEditorScreenTest {
protected:
    // Columns of a panel 340 wide whose value column (4 to 5) leaves a square of 59 for a profile.
    static std::vector<int32_t> MiscColumns() { return {4, 24, 48, 120, 214, 276, 280}; }

    void SetUp() override {
        cEditorScreenTest::SetUp();
        SetUiScale(1);
        // A screen wide enough that menus open to the right of the pointer.
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(800, 600));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        ResetInputQueue();
        mSavedHooks = nBase::nUserInteraction::GetMainWindowHooks();
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = RecordMiscInfoBar;
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
        gMiscInfoBar.clear();
    }
    void TearDown() override {
        if (mMiscBuilt)
            RemoveMisc();
        nBase::nUserInteraction::SetMainWindowHooks(mSavedHooks);
        SetFrameDisplayMode(0);
        cParameterTimeCodeDefaultGUI::SetTimeCodeEntry(false);
        ResetInputQueue();
        cEditorScreenTest::TearDown();
    }

public:
    cAIRequester* Panel() const { return mPanel; }
    nPlatform::cHeadlessDisplay& Display() const { return *mDisplay; }

    // Builds every editor line of the group from the top of the panel; the height and the number of ids taken.
    std::pair<int32_t, int32_t> BuildMisc() {
        nHierarchicalGUI::cGUIContext context(mPanel, kFirstId, 0);
        std::vector<int32_t> columns = MiscColumns();
        context.SetColumns(columns);
        mGroup.CreateGadgets(context);
        mMiscBuilt = true;
        mPanel->FlushRect(0, 0, kPanelWidth, kPanelHeight);
        return {context.Y(), context.GadgetId() - kFirstId};
    }
    std::pair<int32_t, int32_t> RemoveMisc() {
        nHierarchicalGUI::cGUIContext context(mPanel, kFirstId, 0);
        std::vector<int32_t> columns = MiscColumns();
        context.SetColumns(columns);
        mGroup.RemoveGadgets(context);
        mMiscBuilt = false;
        return {context.Y(), context.GadgetId() - kFirstId};
    }

    // The screen colour (0xRRGGBB) at a pixel of a gadget; a gadget-relative x or y below 0 counts from the far edge.
    uint32_t GadgetPixel(int32_t id, int32_t x, int32_t y) const {
        int32_t w = 0;
        int32_t h = 0;
        cAIRequester::GetGadgetSize(mPanel, id, &w, &h);
        int32_t sx = 0;
        int32_t sy = 0;
        EXPECT_EQ(mPanel->GadgetToScreen(id, x < 0 ? w + x : x, y < 0 ? h + y : y, &sx, &sy), 1) << id;
        return Rgb(Screen(sx, sy));
    }
    // Every screen pixel of a gadget, to tell whether its drawing changed.
    std::vector<uint32_t> GadgetPixels(int32_t id) const {
        int32_t w = 0;
        int32_t h = 0;
        std::vector<uint32_t> pixels;
        if (cAIRequester::GetGadgetSize(mPanel, id, &w, &h) == 0)
            return pixels;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                pixels.push_back(GadgetPixel(id, x, y));
        return pixels;
    }
    std::string Text(int32_t id) const { return Narrow(cAIRequester::GetGadgetText(mPanel, id)); }
    std::string Label(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mPanel, id);
        return gadget != nullptr ? Narrow(gadget->mLabel) : "(none)";
    }

    // Types into a field the way the user does: each character through the field's edit filter, then Enter.
    void Type(int32_t id, const char16_t* text) { TypeInto(mPanel, id, text); }
    void Click(int32_t id, const std::function<void()>& afterRelease = {}) {
        ClickGadgetOnScreen(mDisplay, mPanel, id, afterRelease);
    }
    // A drag of a jog gadget by whole steps (4 pixels each), ended by the release or, with escape, by Escape first.
    void Jog(int32_t id, int32_t steps, bool escape = false) {
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(mPanel->GadgetToScreen(id, 10, 8, &x, &y), 1);
        cAIButton* gadget = cAIRequester::FindGadget(mPanel, id);
        ASSERT_NE(gadget, nullptr);
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        mDisplay->PushMotion(x + 4 * steps, y);
        if (escape) {
            // A key between the motion and Escape lets the drag take the steps before Escape undoes them.
            QueueKey(*mDisplay, nPlatform::kKeyShiftL);
            QueueKey(*mDisplay, nPlatform::kKeyEscape, "\x1b");
        }
        mDisplay->PushButton(nPlatform::kButtonLeft, false, x + 4 * steps, y);
        // The press as the pointer routing hands it on.
        HandleGadgetPress(mPanel, gadget, kGadgetPressLeft);
        while (PollInput(0) != kPollNothing) {
        }
    }
    // A press on a value field that opens a menu, then the menu's item `item` rows below the current one chosen by
    // clicking it (-1: the menu closed with Escape).
    void ChooseFromMenu(int32_t id, int32_t item) {
        int32_t w = 0;
        int32_t h = 0;
        cAIRequester::GetGadgetSize(mPanel, id, &w, &h);
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(mPanel->GadgetToScreen(id, w / 2, h / 2, &x, &y), 1);
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        mDisplay->PushMotion(x, y);
        while (PollInput(0) != kPollNothing) {
        }
        if (item >= 0) {
            const int32_t ty = y + item * kMenuRow;
            for (int32_t i = 0; i < 2; ++i) {
                mDisplay->PushMotion(x + 30, ty);
                mDisplay->PushButton(nPlatform::kButtonLeft, true, x + 30, ty);
                mDisplay->PushButton(nPlatform::kButtonLeft, false, x + 30, ty);
            }
        }
        QueueKey(*mDisplay, nPlatform::kKeyEscape, "\x1b");
        PressGadgetAt(mPanel, id, w / 2, h / 2);
        while (PollInput(0) != kPollNothing) {
        }
        ResetInputQueue();
    }
    void Drag(int32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1) { DragOnGadget(mPanel, id, x0, y0, x1, y1); }

protected:
    nBase::nUserInteraction::cMainWindowHooks mSavedHooks;
    bool mMiscBuilt = false;
};

// A colour whose channels lie within 2 of full or none, written with the channels at full or none.
uint32_t Snapped(uint32_t rgb) {
    uint32_t snapped = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        uint32_t channel = (rgb >> shift) & 0xff;
        channel = channel >= 253 ? 255 : (channel <= 2 ? 0 : channel);
        snapped |= channel << shift;
    }
    return snapped;
}

std::string RgbHex(uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x", rgb & 0xffffff);
    return text;
}

// ---- The parameters the table edits --------------------------------------------------------------------------------

enum eCorner { kNorth = 1, kEast = 2, kSouth = 3 };

cParameterEnum<eCorner>* AddCorner(cTestFilter& filter, int32_t style) {
    cValueArray<int32_t> values;
    cWStringList names;
    for (auto [value, name] : {std::pair{kNorth, u"North"}, {kEast, u"East"}, {kSouth, u"South"}}) {
        values.Append(value);
        names.Append(cWString(name));
    }
    auto* corner = new cParameterEnum<eCorner>(&filter, cWString(u"Corner"), kEast, values, names, style,
                                               cWString(u"Where the label sits"));
    filter.AddParameter(corner);
    return corner;
}

cParameterBoundedInteger* AddCount(cTestFilter& filter) {
    auto* count = new cParameterBoundedInteger(&filter, cWString(u"Count"), 10, 0, 100, false, 0, 0,
                                               cWString(u"How many"), cWString(u"px"));
    filter.AddParameter(count);
    return count;
}

cParameterTimeCode* AddStart(cTestFilter& filter) {
    auto* rate = new cParameterDouble(&filter, cWString(u"Rate"), 24.0, true, 0, 1, cWString(u"Rate"), cWString(), 1.0);
    filter.AddParameter(rate);
    auto* start = new cParameterTimeCode(&filter, cWString(u"Start"), 0, false, 0, 0, cWString(u"First frame"));
    start->SetRateParameter(rate);
    filter.AddParameter(start);
    return start;
}

cParameterWString* AddTitle(cTestFilter& filter) {
    auto* title =
        new cParameterWString(&filter, cWString(u"Title"), cWString(u"Old"), true, 0, 0, cWString(u"The text shown"));
    filter.AddParameter(title);
    return title;
}

cParameterSMHRange* AddTones(cTestFilter& filter) {
    auto* tones = new cParameterSMHRange(&filter, cWString(u"Tones"), cSMHRange{0.2, 0.4, 0.6, 0.8}, false, 0,
                                         cWString(u"Tonal range"));
    filter.AddParameter(tones);
    return tones;
}

cProfile Flat(double y) {
    cProfile profile;
    profile.SetPoint(0, {0.0, y});
    profile.SetPoint(1, {1.0, y});
    return profile;
}

cParameterProfile* AddCurve(cTestFilter& filter, const cProfile& profile) {
    auto* curve = new cParameterProfile(&filter, cWString(u"Curve"), profile, false, 0, 0, cWString(u"Response"));
    filter.AddParameter(curve);
    return curve;
}

// The value of a parameter of any kind of the table, with its key state where it has keys.
std::string Describe(cParameter* parameter) {
    char text[160] = "";
    if (auto* time = dynamic_cast<cParameterTimeCode*>(parameter))
        std::snprintf(text, sizeof text, "%d", time->Value());
    else if (auto* number = dynamic_cast<cParameterInteger*>(parameter))
        std::snprintf(text, sizeof text, "%d", number->Value());
    else if (auto* choice = dynamic_cast<cParameterEnumA*>(parameter))
        std::snprintf(text, sizeof text, "%d", choice->Value());
    else if (auto* words = dynamic_cast<cParameterWString*>(parameter))
        std::snprintf(text, sizeof text, "%s", Narrow(words->Value()).c_str());
    else if (auto* range = dynamic_cast<cParameterSMHRange*>(parameter)) {
        const cSMHRange r = range->Value();
        std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", r.shadows, r.midtonesMin, r.midtonesMax, r.highlights);
    } else if (auto* stroke = dynamic_cast<cParameterStroke*>(parameter))
        std::snprintf(text, sizeof text, "%s %s", stroke->Value() ? "recording" : "idle",
                      stroke->PreserveTime() ? "timed" : "untimed");
    else if (auto* panel = dynamic_cast<cParameterPreviewPanel*>(parameter))
        std::snprintf(text, sizeof text, "%s", panel->Value() ? "on" : "off");
    else if (auto* font = dynamic_cast<cParameterFont*>(parameter)) {
        const nWindowingSystem::cVectorialFontInfo f = font->Value();
        std::snprintf(text, sizeof text, "%s/%d/%d", Narrow(f.mFaceName).c_str(), f.mCharset, f.mStyleFlags);
    } else if (auto* curve = dynamic_cast<cParameterProfile*>(parameter)) {
        std::snprintf(text, sizeof text, "%.2f", curve->ValueAddress()->EvaluateAt(0.5));
    }
    std::string described = text;
    if (parameter->IsAnimated() && parameter->KeyState() == kKeyStateAtKey)
        described += " key";
    return described;
}

// ---- The table ------------------------------------------------------------------------------------------------------

struct cEditorCase {
    const char* name;
    // Adds the parameter to the filter.
    std::function<cParameter*(cTestFilter&)> add;
    // The user's input on the built editor.
    std::function<void(MiscEditorsTest&, cParameterGUI&)> input;
    std::string value;
    // What the editor shows afterwards: a field's text, a label, or screen colours.
    std::function<std::string(MiscEditorsTest&, cParameterGUI&)> shown;
    std::string expectedShown;
    // Edits the filter heard of: one per finished gesture, none while a drag is under way or for a refusal.
    size_t edits;
};

template <class tEditor> tEditor& As(cParameterGUI& editor) {
    return dynamic_cast<tEditor&>(editor);
}

TEST_F(MiscEditorsTest, EveryKindTakesTheUsersInputAndShowsIt) {
    using T = MiscEditorsTest;
    using Int = cParameterIntegerDefaultGUI;
    using Time = cParameterTimeCodeDefaultGUI;
    using Words = cParameterWStringDefaultGUI;
    using Range = cParameterSMHRangeDefaultGUI;
    auto intText = [](T& t, cParameterGUI& e) { return t.Text(As<Int>(e).Ids().text); };
    auto timeText = [](T& t, cParameterGUI& e) { return t.Text(As<Time>(e).TextId()); };
    auto wordsText = [](T& t, cParameterGUI& e) { return t.Text(As<Words>(e).TextId()); };
    auto keyShown = [](T& t, cParameterGUI& e) {
        return std::string(t.Panel()->IsGadgetSelected(e.KeyId()) ? "key button on" : "key button off");
    };
    // The tone range's area: a marker's inside, the pixel above its tip, and the ramp's grey under a column.
    auto rangeAt = [](double limit, bool top) {
        return [limit, top](T& t, cParameterGUI& e) {
            auto& r = As<Range>(e);
            const int32_t x = int32_t(r.AreaWidth() * limit);
            const int32_t tip = top ? 3 : 102 - 20;
            const int32_t inside = top ? tip + 3 : tip - 3;
            return RgbHex(t.GadgetPixel(r.AreaId(), x, inside)) + " " + RgbHex(t.GadgetPixel(r.AreaId(), x, -1));
        };
    };
    auto grey = [](double at, int32_t width) {
        const uint32_t level = uint32_t(int32_t(width * at) * 256 / width);
        return RgbHex(level * 0x010101);
    };
    // The area is from column 1 to column 5 - 4: 269 pixels at scale 1.
    constexpr int32_t kAreaWidth = 276 - 4 - 24 + 1;

    const cEditorCase cases[] = {
        {"integer: letters are stripped while typing", [](cTestFilter& f) -> cParameter* { return AddCount(f); },
         [](T& t, cParameterGUI& e) { t.Type(As<Int>(e).Ids().text, u"4x2"); }, "42", intText, "42", 1},
        {"integer: a typed number above the range is clamped",
         [](cTestFilter& f) -> cParameter* { return AddCount(f); },
         [](T& t, cParameterGUI& e) { t.Type(As<Int>(e).Ids().text, u"250"); }, "100", intText, "100", 1},
        {"integer: '-' alone stores 0", [](cTestFilter& f) -> cParameter* { return AddCount(f); },
         [](T& t, cParameterGUI& e) { t.Type(As<Int>(e).Ids().text, u"-"); }, "0", intText, "0", 1},
        {"integer: a jog drag of 12 steps", [](cTestFilter& f) -> cParameter* { return AddCount(f); },
         [](T& t, cParameterGUI& e) { t.Jog(As<Int>(e).Ids().jog, 12); }, "22", intText, "22", 1},
        {"integer: Escape during a jog drag keeps the value", [](cTestFilter& f) -> cParameter* { return AddCount(f); },
         [](T& t, cParameterGUI& e) { t.Jog(As<Int>(e).Ids().jog, 12, true); }, "10", intText, "10", 1},
        {"integer: a jog drag beyond the range stops at the limit",
         [](cTestFilter& f) -> cParameter* { return AddCount(f); },
         [](T& t, cParameterGUI& e) { t.Jog(As<Int>(e).Ids().jog, 120); }, "100", intText, "100", 1},
        {"integer: the key button stores a key", [](cTestFilter& f) -> cParameter* { return AddCount(f); },
         [](T& t, cParameterGUI& e) { t.Click(e.KeyId()); }, "10 key", keyShown, "key button on", 0},

        {"time code: a time code typed while time codes are shown",
         [](cTestFilter& f) -> cParameter* { return AddStart(f); },
         [](T& t, cParameterGUI& e) {
             SetFrameDisplayMode(1);
             Time::SetTimeCodeEntry(true);
             t.Type(As<Time>(e).TextId(), u"0:0:1:0");
         },
         "24", timeText, "00:01:00", 1},
        {"time code: plain numbers keep only digits and '-'", [](cTestFilter& f) -> cParameter* { return AddStart(f); },
         [](T& t, cParameterGUI& e) { t.Type(As<Time>(e).TextId(), u"1:5"); }, "15", timeText, "15", 1},
        {"time code: a jog drag counts frames", [](cTestFilter& f) -> cParameter* { return AddStart(f); },
         [](T& t, cParameterGUI& e) {
             SetFrameDisplayMode(1);
             t.Jog(As<Time>(e).JogId(), 30);
         },
         "30", timeText, "00:01:06", 1},
        {"time code: the key button stores a key", [](cTestFilter& f) -> cParameter* { return AddStart(f); },
         [](T& t, cParameterGUI& e) { t.Click(e.KeyId()); }, "0 key", keyShown, "key button on", 0},

        {"text: typed and entered", [](cTestFilter& f) -> cParameter* { return AddTitle(f); },
         [](T& t, cParameterGUI& e) { t.Type(As<Words>(e).TextId(), u"New title"); }, "New title", wordsText,
         "New title", 1},
        {"text: answered in the '...' dialog", [](cTestFilter& f) -> cParameter* { return AddTitle(f); },
         [](T& t, cParameterGUI& e) {
             t.Click(As<Words>(e).BrowseButtonId(), [&t] {
                 QueueFieldText(t.Display(), "From dialog");
                 QueueKey(t.Display(), nPlatform::kKeyReturn, "\r");
             });
         },
         "From dialog", wordsText, "From dialog", 1},
        {"text: the '...' dialog cancelled changes nothing", [](cTestFilter& f) -> cParameter* { return AddTitle(f); },
         [](T& t, cParameterGUI& e) {
             t.Click(As<Words>(e).BrowseButtonId(), [&t] {
                 QueueFieldText(t.Display(), "Dropped");
                 QueueKey(t.Display(), nPlatform::kKeyEscape, "\x1b");
             });
         },
         "Old", wordsText, "Old", 0},

        {"enumeration: a menu choice", [](cTestFilter& f) -> cParameter* { return AddCorner(f, 0); },
         [](T& t, cParameterGUI& e) { t.ChooseFromMenu(As<cParameterEnumDefaultGUI>(e).ValueFieldId(), 1); }, "3",
         [](T& t, cParameterGUI& e) { return t.Label(As<cParameterEnumDefaultGUI>(e).ValueFieldId()); }, "South", 1},
        {"enumeration: the menu closed without a choice", [](cTestFilter& f) -> cParameter* { return AddCorner(f, 0); },
         [](T& t, cParameterGUI& e) { t.ChooseFromMenu(As<cParameterEnumDefaultGUI>(e).ValueFieldId(), -1); }, "2",
         [](T& t, cParameterGUI& e) { return t.Label(As<cParameterEnumDefaultGUI>(e).ValueFieldId()); }, "East", 0},
        {"enumeration: a button", [](cTestFilter& f) -> cParameter* { return AddCorner(f, 43); },
         [](T& t, cParameterGUI& e) { t.Click(As<cParameterEnumButtonsGUI>(e).ButtonIds()[0]); }, "1",
         [](T& t, cParameterGUI& e) {
             std::string on;
             for (int32_t id : As<cParameterEnumButtonsGUI>(e).ButtonIds())
                 on += t.Panel()->IsGadgetSelected(id) ? "1" : "0";
             return on;
         },
         "100", 1},

        {"tone range: the mid-tone minimum stops at the mid-tone maximum",
         [](cTestFilter& f) -> cParameter* { return AddTones(f); },
         [](T& t, cParameterGUI& e) {
             auto& r = As<Range>(e);
             t.Drag(r.AreaId(), int32_t(r.AreaWidth() * 0.4) + 2, 8, int32_t(r.AreaWidth() * 0.7), 8);
         },
         "0.20 0.60 0.60 0.80", rangeAt(0.6, true), "ffffff " + grey(0.6, kAreaWidth), 1},
        {"tone range: the highlights stop at the right edge", [](cTestFilter& f) -> cParameter* { return AddTones(f); },
         [](T& t, cParameterGUI& e) {
             auto& r = As<Range>(e);
             t.Drag(r.AreaId(), int32_t(r.AreaWidth() * 0.8) - 4, 90, r.AreaWidth() + 40, 90);
         },
         "0.20 0.40 0.60 1.00", rangeAt(0.999, false), "ffffff " + grey(0.999, kAreaWidth), 1},
        {"tone range: 5 pixels from a marker picks none", [](cTestFilter& f) -> cParameter* { return AddTones(f); },
         [](T& t, cParameterGUI& e) {
             auto& r = As<Range>(e);
             t.Drag(r.AreaId(), int32_t(r.AreaWidth() * 0.2) - 5, 8, 10, 8);
         },
         "0.20 0.40 0.60 0.80", rangeAt(0.2, true), "ffffff " + grey(0.2, kAreaWidth), 0},
        {"tone range: a press between the strips starts no drag",
         [](cTestFilter& f) -> cParameter* { return AddTones(f); },
         [](T& t, cParameterGUI& e) {
             auto& r = As<Range>(e);
             t.Drag(r.AreaId(), int32_t(r.AreaWidth() * 0.4), 40, 10, 40);
         },
         "0.20 0.40 0.60 0.80", rangeAt(0.4, true), "ffffff " + grey(0.4, kAreaWidth), 0},
        {"tone range: the key button stores a key", [](cTestFilter& f) -> cParameter* { return AddTones(f); },
         [](T& t, cParameterGUI& e) { t.Click(e.KeyId()); }, "0.20 0.40 0.60 0.80 key", keyShown, "key button on", 0},

        {"profile: a flat top curve is all white", [](cTestFilter& f) -> cParameter* { return AddCurve(f, Flat(1.0)); },
         [](T&, cParameterGUI&) {}, "1.00",
         [](T& t, cParameterGUI& e) {
             const int32_t id = As<cParameterProfileDefaultGUI>(e).PreviewId();
             return RgbHex(t.GadgetPixel(id, 0, 0)) + " " + RgbHex(t.GadgetPixel(id, -1, -1));
         },
         "ffffff ffffff", 0},
        {"profile: a flat bottom curve is all black",
         [](cTestFilter& f) -> cParameter* { return AddCurve(f, Flat(0.0)); }, [](T&, cParameterGUI&) {}, "0.00",
         [](T& t, cParameterGUI& e) {
             const int32_t id = As<cParameterProfileDefaultGUI>(e).PreviewId();
             return RgbHex(t.GadgetPixel(id, 0, 0)) + " " + RgbHex(t.GadgetPixel(id, -1, -1));
         },
         "000000 000000", 0},
        {"profile: a rising curve is black above it",
         [](cTestFilter& f) -> cParameter* { return AddCurve(f, cProfile()); }, [](T&, cParameterGUI&) {}, "0.50",
         [](T& t, cParameterGUI& e) {
             const int32_t id = As<cParameterProfileDefaultGUI>(e).PreviewId();
             // Left column black to the bottom, right column white from the top; the middle column half and half.
             return RgbHex(t.GadgetPixel(id, 0, -2)) + " " + RgbHex(t.GadgetPixel(id, -1, 1)) + " " +
                    RgbHex(t.GadgetPixel(id, 29, 10)) + " " + RgbHex(t.GadgetPixel(id, 29, 48));
         },
         "000000 ffffff 000000 ffffff", 0},

        {"stroke: the preserve-time toggle",
         [](cTestFilter& f) -> cParameter* {
             auto* stroke = new cParameterStroke(&f, 0);
             f.AddParameter(stroke);
             return stroke;
         },
         [](T& t, cParameterGUI& e) { t.Click(As<cParameterStrokeDefaultGUI>(e).PreserveTimeToggleId()); },
         "idle untimed",
         [](T& t, cParameterGUI& e) {
             return std::string(
                 t.Panel()->IsGadgetSelected(As<cParameterStrokeDefaultGUI>(e).PreserveTimeToggleId()) ? "on" : "off");
         },
         "off", 0},
        {"stroke: the record button of a filter that records nothing",
         [](cTestFilter& f) -> cParameter* {
             auto* stroke = new cParameterStroke(&f, 0);
             f.AddParameter(stroke);
             return stroke;
         },
         [](T& t, cParameterGUI& e) { t.Click(As<cParameterStrokeDefaultGUI>(e).RecordButtonId()); }, "idle timed",
         [](T& t, cParameterGUI& e) {
             const int32_t id = As<cParameterStrokeDefaultGUI>(e).RecordButtonId();
             return std::string(t.Panel()->IsGadgetSelected(id) ? "on" : "off");
         },
         "off", 0},
        {"preview panel: the button switches it on",
         [](cTestFilter& f) -> cParameter* {
             auto* panel = new cParameterPreviewPanel(&f, 0);
             f.AddParameter(panel);
             return panel;
         },
         [](T& t, cParameterGUI& e) { t.Click(As<cParameterPreviewPanelDefaultGUI>(e).ButtonId()); }, "on",
         [](T& t, cParameterGUI& e) {
             return std::string(
                 t.Panel()->IsGadgetSelected(As<cParameterPreviewPanelDefaultGUI>(e).ButtonId()) ? "on" : "off");
         },
         "on", 0},
    };

    for (const cEditorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetInputQueue();
        cParameter* parameter = c.add(mFilter);
        nHierarchicalGUI::cGUILine* line = MakeParameterGUI(&mGroup, parameter);
        auto* editor = dynamic_cast<cParameterGUI*>(line);
        ASSERT_NE(editor, nullptr);
        mGroup.AddLine(editor, false);
        BuildMisc();
        const size_t edits = mFilter.edited.size();
        c.input(*this, *editor);
        EXPECT_EQ(Describe(parameter), c.value);
        EXPECT_EQ(c.shown(*this, *editor), c.expectedShown);
        EXPECT_EQ(mFilter.edited.size() - edits, c.edits);
        RemoveMisc();
        mGroup.DeleteParameterGUIs();
        SetFrameDisplayMode(0);
        cParameterTimeCodeDefaultGUI::SetTimeCodeEntry(false);
    }
}

// What each editor takes on the panel: its height and its gadget ids (key buttons only for animated parameters);
// removing it steps over the same ids and height and leaves none of its gadgets behind.
TEST_F(MiscEditorsTest, EachEditorTakesItsHeightAndIdsAndRemovesThem) {
    struct cCase {
        const char* name;
        std::function<cParameter*(cTestFilter&)> add;
        int32_t height;
        int32_t ids;
    };
    const cCase cases[] = {
        {"animated integer", [](cTestFilter& f) -> cParameter* { return AddCount(f); }, 19, 7},
        {"integer without keys",
         [](cTestFilter& f) -> cParameter* {
             auto* n = new cParameterInteger(&f, cWString(u"N"), 1, true, 0, 0, cWString(u"N"), cWString());
             f.AddParameter(n);
             return n;
         },
         19, 4},
        {"time code", [](cTestFilter& f) -> cParameter* { return AddStart(f); }, 19, 7},
        {"text", [](cTestFilter& f) -> cParameter* { return AddTitle(f); }, 19, 4},
        {"gradient",
         [](cTestFilter& f) -> cParameter* {
             auto* g = new cParameterGradient(&f, cWString(u"Ramp"), cGradient(0), false, 0, 0, cWString(u"Ramp"));
             f.AddParameter(g);
             return g;
         },
         19, 3},
        {"font",
         [](cTestFilter& f) -> cParameter* {
             auto* font = new cParameterFont(&f, cWString(u"Font"),
                                             nWindowingSystem::cVectorialFontInfo(cWString(u"Sans"), 0, 0), 0,
                                             cWString(u"Font"));
             f.AddParameter(font);
             return font;
         },
         57, 9},
        // The square's side: column 5 - column 4 - 3.
        {"profile", [](cTestFilter& f) -> cParameter* { return AddCurve(f, cProfile()); }, 276 - 214 - 3 + 2, 3},
        {"tone range", [](cTestFilter& f) -> cParameter* { return AddTones(f); }, 104, 5},
        {"stroke",
         [](cTestFilter& f) -> cParameter* {
             auto* stroke = new cParameterStroke(&f, 0);
             f.AddParameter(stroke);
             return stroke;
         },
         38, 4},
        {"preview panel",
         [](cTestFilter& f) -> cParameter* {
             auto* panel = new cParameterPreviewPanel(&f, 0);
             f.AddParameter(panel);
             return panel;
         },
         19, 2},
        {"separator",
         [](cTestFilter& f) -> cParameter* {
             auto* line = new cParameterSeparator(&f, 0);
             f.AddParameter(line);
             return line;
         },
         4, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cParameter* parameter = c.add(mFilter);
        auto* editor = dynamic_cast<cParameterGUI*>(MakeParameterGUI(&mGroup, parameter));
        ASSERT_NE(editor, nullptr);
        mGroup.AddLine(editor, false);
        EXPECT_EQ(BuildMisc(), (std::pair<int32_t, int32_t>{c.height, c.ids}));
        for (int32_t id = kFirstId; id < kFirstId + c.ids; ++id)
            EXPECT_NE(cAIRequester::FindGadget(Panel(), id), nullptr) << id;
        EXPECT_EQ(RemoveMisc(), (std::pair<int32_t, int32_t>{c.height, c.ids}));
        for (int32_t id = kFirstId; id < kFirstId + c.ids; ++id)
            EXPECT_EQ(cAIRequester::FindGadget(Panel(), id), nullptr) << id;
        mGroup.DeleteParameterGUIs();
    }
}

// The swatch samples the gradient across its width over a checkerboard of 4-pixel squares; stops that follow the
// pens show the pens' colours after a pen change; a click opens the gradient editor panel on the value.
TEST_F(MiscEditorsTest, TheGradientSwatchShowsTheGradientAndItsClickOpensTheGradientPanel) {
    struct cPens : nGradient::cPenColorHooks {
        cRGBAPixel a{0, 0, 0, 255};
        cRGBAPixel b{255, 255, 255, 255};
        cRGBAPixel GetAPenColor() override { return a; }
        cRGBAPixel GetBPenColor() override { return b; }
    } pens;
    nGradient::InstallHooks(&pens);
    auto* ramp = new cParameterGradient(&mFilter, cWString(u"Ramp"), cGradient(0), false, 0, 0, cWString(u"Ramp"));
    mFilter.AddParameter(ramp);
    cGradient clear(0);
    clear.SetOpacityStop(0.0, 0);
    clear.SetOpacityStop(1.0, 0);
    auto* glass = new cParameterGradient(&mFilter, cWString(u"Glass"), clear, false, 0, 0, cWString(u"Glass"));
    mFilter.AddParameter(glass);
    auto* rampEditor = dynamic_cast<cParameterGradientDefaultGUI*>(MakeParameterGUI(&mGroup, ramp));
    auto* glassEditor = dynamic_cast<cParameterGradientDefaultGUI*>(MakeParameterGUI(&mGroup, glass));
    ASSERT_NE(rampEditor, nullptr);
    ASSERT_NE(glassEditor, nullptr);
    mGroup.AddLine(rampEditor, false);
    mGroup.AddLine(glassEditor, false);
    BuildMisc();
    const int32_t swatch = rampEditor->SwatchId();
    // The last sample lies one step short of the gradient's end.
    auto ends = [&](int32_t id) {
        return RgbHex(Snapped(GadgetPixel(id, 0, 2))) + " " + RgbHex(Snapped(GadgetPixel(id, -1, 2)));
    };
    EXPECT_EQ(ends(swatch), "000000 ffffff");
    // A transparent gradient shows the squares: black from the left edge, white from 4 pixels on, and the next row
    // of squares the other way round.
    const int32_t glassSwatch = glassEditor->SwatchId();
    EXPECT_EQ(RgbHex(GadgetPixel(glassSwatch, 1, 1)) + " " + RgbHex(GadgetPixel(glassSwatch, 5, 1)) + " " +
                  RgbHex(GadgetPixel(glassSwatch, 1, 5)),
              "000000 ffffff ffffff");

    // New pen colours reach the swatch with the parameters' refresh.
    pens.a = cRGBAPixel{0, 0, 255, 255};
    pens.b = cRGBAPixel{0, 255, 0, 255};
    cParameterGradient::RefreshPenColours();
    EXPECT_EQ(ends(swatch), "ff0000 00ff00");

    // Without the program's panel the click says it is missing; with it, the click opens the panel on the value
    // itself, a second click raises the same one, and each finished edit sets the value.
    const size_t edits = mFilter.edited.size();
    Click(swatch);
    EXPECT_EQ(gMiscInfoBar, u"OpenGradient: not available yet");
    EXPECT_EQ(mFilter.edited.size(), edits);
    struct cPanelRecord : cGradientParameterEditor {
        void Show() override { ++shows; }
        int32_t shows = 0;
    };
    static cGradient* edited = nullptr;
    static std::function<void()> changed;
    static std::function<void()> done;
    static cPanelRecord* made = nullptr;
    SetGradientParameterEditorMaker([](cGradient* gradient, std::function<void()> redrawn,
                                       std::function<void()> finished,
                                       std::function<void()>) -> cGradientParameterEditor* {
        edited = gradient;
        changed = std::move(redrawn);
        done = std::move(finished);
        return made = new cPanelRecord;
    });
    Click(swatch);
    Click(swatch);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->shows, 2);
    EXPECT_EQ(edited, ramp->ValueAddress());
    edited->Reverse();
    changed();
    done();
    EXPECT_EQ(mFilter.edited.size(), edits + 1);
    EXPECT_EQ(ends(swatch), "00ff00 ff0000");
    SetGradientParameterEditorMaker(nullptr);
    changed = nullptr;
    done = nullptr;
    nGradient::InstallHooks(nullptr);
}

// The font editor's three menus come from the installed fonts: a family brings its own style and script, the style
// and script menus replace only their part, and a family the list lacks shows its name with nothing to choose.
TEST_F(MiscEditorsTest, FontMenusChooseFamilyStyleAndScriptFromTheInstalledFonts) {
    const int32_t sans = FindVectorFontIndex(nWindowingSystem::cVectorialFontInfo(cWString(u"DejaVu Sans"), 0, 0));
    if (sans < 0 || GetVectorFontCount() < 2)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    int32_t bold = -1;
    for (int32_t n = 0; n < GetVectorFontStyleCount(sans); ++n)
        if (GetVectorFontStyleFlags(sans, n) == nWindowingSystem::kFontStyleBold)
            bold = n;
    ASSERT_GE(bold, 0);
    auto* font = new cParameterFont(&mFilter, cWString(u"Font"), GetVectorFontInfo(sans), 0, cWString(u"Lettering"));
    mFilter.AddParameter(font);
    auto* editor = dynamic_cast<cParameterFontDefaultGUI*>(MakeParameterGUI(&mGroup, font));
    ASSERT_NE(editor, nullptr);
    mGroup.AddLine(editor, false);
    BuildMisc();
    auto fields = [&] {
        return Label(editor->FamilyFieldId()) + " | " + Label(editor->StyleFieldId()) + " | " +
               Label(editor->ScriptFieldId());
    };
    const std::string regular = Narrow(GetFontStyleName(sans, 0));
    EXPECT_EQ(fields(), "DejaVu Sans | " + regular + " | Western");
    EXPECT_EQ(mFilter.edited.size(), 0u) << "building shows the value without editing it";

    // The style menu marks the current style; choosing Bold keeps family and script.
    std::unique_ptr<cAIMenu> styles(editor->BuildStyleMenu());
    ASSERT_NE(styles, nullptr);
    std::vector<bool> marked;
    for (const cAIMenuItem* item = styles->BuildTree(); item->label != nullptr; ++item)
        marked.push_back((item->flags & kMenuItemMarked) != 0);
    ASSERT_EQ(int32_t(marked.size()), GetVectorFontStyleCount(sans));
    EXPECT_TRUE(marked[0]);
    ChooseFromMenu(editor->StyleFieldId(), bold);
    EXPECT_EQ(Describe(font), "DejaVu Sans/0/32");
    EXPECT_EQ(fields(), "DejaVu Sans | " + Narrow(GetVectorFontStyle(sans, bold)) + " | Western");
    EXPECT_EQ(mFilter.edited.size(), 1u);

    // The script menu: the last script of the family (Hebrew or Arabic where DejaVu covers them).
    const int32_t lastScript = GetVectorFontScriptCount(sans) - 1;
    ChooseFromMenu(editor->ScriptFieldId(), lastScript);
    EXPECT_EQ(font->Value().mCharset, GetVectorFontScriptCharset(sans, lastScript));
    EXPECT_EQ(font->Value().mStyleFlags, nWindowingSystem::kFontStyleBold);
    EXPECT_EQ(Label(editor->ScriptFieldId()), Narrow(GetVectorFontScript(sans, lastScript)));

    // The family menu opens on the first family; the second family brings its own script and style.
    ChooseFromMenu(editor->FamilyFieldId(), 1);
    const nWindowingSystem::cVectorialFontInfo second = GetVectorFontInfo(1);
    EXPECT_EQ(Describe(font), Narrow(second.mFaceName) + "/" + std::to_string(second.mCharset) + "/" +
                                  std::to_string(second.mStyleFlags));
    EXPECT_EQ(Label(editor->FamilyFieldId()), Narrow(second.mFaceName));

    // A family the list lacks: its name shows, style and script are empty, and their menus do not open.
    font->SetValueNoKey(nWindowingSystem::cVectorialFontInfo(cWString(u"No Such Face"), 0, 0x20));
    EXPECT_EQ(fields(), "No Such Face |  | ");
    EXPECT_EQ(editor->BuildStyleMenu(), nullptr);
    EXPECT_EQ(editor->BuildScriptMenu(), nullptr);
    const size_t edits = mFilter.edited.size();
    ChooseFromMenu(editor->StyleFieldId(), 1);
    EXPECT_EQ(Describe(font), "No Such Face/0/32");
    EXPECT_EQ(mFilter.edited.size(), edits);
}

// The stroke and preview-panel editors forget their window with their gadgets: a later change of the parameter
// touches no gadget. The separator draws its line across the window.
TEST_F(MiscEditorsTest, SwitchEditorsWithoutGadgetsTouchNothingAndTheSeparatorDrawsItsLine) {
    auto* stroke = new cParameterStroke(&mFilter, 0);
    mFilter.AddParameter(stroke);
    auto* panel = new cParameterPreviewPanel(&mFilter, 0);
    mFilter.AddParameter(panel);
    auto* line = new cParameterSeparator(&mFilter, 0);
    mFilter.AddParameter(line);
    for (cParameter* parameter : std::initializer_list<cParameter*>{stroke, panel, line})
        mGroup.AddLine(MakeParameterGUI(&mGroup, parameter), false);
    BuildMisc();
    auto* lineEditor = dynamic_cast<cParameterSeparatorDefaultGUI*>(mGroup.Line(2));
    ASSERT_NE(lineEditor, nullptr);
    // The line runs across the whole window, left of the labels' column too.
    EXPECT_NE(GadgetPixel(lineEditor->LineId(), 2, 0), Rgb(kBackground));
    EXPECT_NE(GadgetPixel(lineEditor->LineId(), -3, 0), Rgb(kBackground));
    auto* strokeEditor = dynamic_cast<cParameterStrokeDefaultGUI*>(mGroup.Line(0));
    ASSERT_NE(strokeEditor, nullptr);
    EXPECT_TRUE(Panel()->IsGadgetSelected(strokeEditor->PreserveTimeToggleId()));
    RemoveMisc();
    EXPECT_EQ(strokeEditor->Window(), nullptr);
    // Changes while torn down: nothing to draw into, and no gadget of the panel changes.
    stroke->SetValue(true);
    panel->SetValue(true);
    EXPECT_EQ(Panel()->mGadgets.Count(), 0);
    BuildMisc();
    EXPECT_TRUE(Panel()->IsGadgetSelected(strokeEditor->RecordButtonId()));
    auto* panelEditor = dynamic_cast<cParameterPreviewPanelDefaultGUI*>(mGroup.Line(1));
    ASSERT_NE(panelEditor, nullptr);
    EXPECT_TRUE(Panel()->IsGadgetSelected(panelEditor->ButtonId()));
    // The preserve-time toggle clicked twice leaves the flag as it was.
    Click(strokeEditor->PreserveTimeToggleId());
    Click(strokeEditor->PreserveTimeToggleId());
    EXPECT_TRUE(stroke->PreserveTime());
    EXPECT_TRUE(Panel()->IsGadgetSelected(strokeEditor->PreserveTimeToggleId()));
}

} // namespace
