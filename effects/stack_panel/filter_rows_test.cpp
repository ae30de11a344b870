// The filter rows and the parameter editors on the headless screen: rows of a real stack holding the Blender filter
// and the parameter test filter, built into a requester the way the panel builds them (one row window per filter,
// the panel's columns), and driven through the row windows' own event callback. Then the editor factory's table.
#include "effects/stack_panel/filter_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/enum_editors.h"
#include "effects/stack_panel/internal/screen_click_test_support.h"
#include "effects/stack_panel/number_editors.h"
#include "foundation/random.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/menu.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;
using nHierarchicalGUI::cGUIContext;
using nParameterTest::cTestFilter;

constexpr int32_t kRowsFirstId = 1000;

// Every icon is a 1 x 1 image of its own colour, so a gadget's image tells which icon it shows.
std::map<std::u16string, std::unique_ptr<cRGBABlock>> gRowIcons;
uint32_t RowIconColor(const std::u16string& name) {
    uint32_t hash = 0x811c9dc5u;
    for (char16_t c : name)
        hash = (hash ^ c) * 16777619u;
    return 0xff000000u | (hash & 0x7f7f7fu);
}
cRGBABlock* LoadRowIcon(const cWString& name) {
    std::u16string key(name.View());
    auto& icon = gRowIcons[key];
    if (!icon) {
        icon = std::make_unique<cRGBABlock>(1, 1);
        icon->Pixels()[0] = ArgbPixel(RowIconColor(key));
    }
    return icon.get();
}
// The colour of a gadget's image (0 when it has none).
uint32_t ImageColor(cAIRequester* window, int32_t id) {
    const cRGBABlock* image = cAIRequester::GetGadgetImage(window, id, false);
    if (image == nullptr || image->Width() < 1)
        return 0;
    const cRGBAPixel p = image->Pixels()[0];
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
}
uint32_t Inverted(uint32_t argb) {
    const uint32_t a = argb >> 24;
    return (a << 24) | ((a - ((argb >> 16) & 0xff)) << 16) | ((a - ((argb >> 8) & 0xff)) << 8) | (a - (argb & 0xff));
}

// The panel's part of the rows: the root of the tree that lays the rows out in one list window with the panel's
// columns, and what the rows ask of the panel, counted.
class cRowsPanel : public nHierarchicalGUI::cGUITopReverse, public cFilterRowPanel {
public:
    cRowsPanel(cAIRequester* window, cFilterStack* stack) : mWindow(window), mStack(stack) { sCurrent = this; }
    ~cRowsPanel() override {
        RemoveAllGadgets();
        sCurrent = nullptr;
    }

    void Fill() {
        for (int32_t i = 0; i < mStack->FilterCount(); ++i)
            AddLine(new cFilterGUI(mStack->FilterAt(i), this), false);
    }
    void Columns(cGUIContext& context) const {
        const int32_t width = mWindow->mInnerWidth;
        std::vector<int32_t> columns{0, 20, 44, 132, 288, width - 64, width - 60};
        context.SetColumns(columns);
    }
    void CreateAllGadgets() override {
        cGUIContext context(mWindow, kRowsFirstId, 0);
        Columns(context);
        CreateGadgets(context);
        mBuilt = true;
        ++builds;
    }
    void RemoveAllGadgets() override {
        if (!mBuilt)
            return;
        cGUIContext context(mWindow, kRowsFirstId, 0);
        Columns(context);
        RemoveGadgets(context);
        mBuilt = false;
    }
    void Modified() override { ++modified; }

    void RefreshPreview() override { ++previews; }
    bool IsPreviewOn() const override { return false; }
    void SelectRow(cFilterGUI* row) override {
        if (mSelected != nullptr)
            mSelected->SetSelected(false);
        mSelected = row;
        row->SetSelected(true);
    }
    cFilterGUI* SelectedRow() const override { return mSelected; }
    void SetHudContext(cMetaHudContext* context) override { (void)context; }
    void StartRowDrag(cFilterGUI*, int32_t, int32_t) override {}
    void TrackRowDrag(int32_t) override {}
    void DropRow(cFilterGUI*, int32_t, int32_t) override {}
    void AddFilter(cFilter* filter, int32_t index) override {
        RemoveAllGadgets();
        mStack->InsertFilter(index, filter);
        InsertLine(index, new cFilterGUI(filter, this), false);
        CreateAllGadgets();
    }
    void RemoveRow(cFilterGUI* row) override {
        RemoveAllGadgets();
        if (mSelected == row)
            mSelected = nullptr;
        cFilter* filter = row->Filter();
        RemoveLine(row, false);
        delete row;
        mStack->RemoveFilter(filter);
        delete filter;
        CreateAllGadgets();
    }
    tAIEventCallback RowEventCallback() const override { return &Forward; }

    cFilterGUI* Row(int32_t index) const { return static_cast<cFilterGUI*>(Line(index)); }

    int32_t builds = 0;
    int32_t modified = 0;
    int32_t previews = 0;

private:
    static int64_t Forward(cAIRequester* requester, uint32_t code, void* data) {
        return sCurrent != nullptr ? sCurrent->HandleEvent(requester, code, data) : 1;
    }
    static inline cRowsPanel* sCurrent = nullptr;

    cAIRequester* mWindow;
    cFilterStack* mStack;
    cFilterGUI* mSelected = nullptr;
    bool mBuilt = false;
};

class FilterRowsTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        SetThemeIconLoader(&LoadRowIcon);
        mWindow = CreateRequesterEx(460, 400, 20, 20, 0, u"Stack", Accept, 0, 0);
        ASSERT_NE(mWindow, nullptr);
        mStack = std::make_unique<cFilterStack>(cWString(u"Stack"));
    }
    void TearDown() override {
        mPanel.reset();
        mStack.reset();
        SetThemeIconLoader(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // The panel over the stack as it is now, built.
    cRowsPanel& Panel() {
        mPanel.reset();
        mPanel = std::make_unique<cRowsPanel>(mWindow, mStack.get());
        mPanel->Fill();
        mPanel->CreateAllGadgets();
        return *mPanel;
    }
    cFSFBlender* AddBlender() {
        auto* blender = new cFSFBlender(mStack.get());
        mStack->AddFilter(blender);
        return blender;
    }

    // A click of the left button where a gadget of a row window shows on the screen, routed as a user's click is.
    void ClickOnScreen(cAIRequester* window, int32_t id) {
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(800, 600));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        ClickGadgetOnScreen(mDisplay, window, id);
    }
    // An event of a gadget of a row window, as the toolkit hands it to the window's callback.
    static int64_t Send(cAIRequester* window, uint32_t code, int32_t id, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = id;
        event.value = value;
        return window->mEventCallback(window, code, &event);
    }
    static void Click(cAIRequester* window, int32_t id) {
        Send(window, kEventGadgetDown, id);
        Send(window, kEventGadgetUp, id);
    }
    // Types the text into a field and enters it.
    static void Enter(cAIRequester* window, int32_t id, const char16_t* text) {
        cStringChangeRecord change{id, cWString(text), 0, false};
        window->mEventCallback(window, kEventStringChanged, &change);
        cAIRequester::SetStringGadgetText(window, id, change.text);
        Send(window, kEventGadgetUp, id);
    }
    static bool Exists(cAIRequester* window, int32_t id) {
        return window != nullptr && id >= 0 && cAIRequester::FindGadget(window, id) != nullptr;
    }
    // The label of a text gadget.
    static std::string Label(cAIRequester* window, int32_t id) {
        const cAIButton* gadget = cAIRequester::FindGadget(window, id);
        std::string narrow;
        if (gadget != nullptr)
            for (char16_t c : gadget->mLabel.View())
                narrow.push_back(char(c));
        return narrow;
    }
    static std::string Text(cAIRequester* window, int32_t id) {
        std::string narrow;
        const cWString text = cAIRequester::GetGadgetText(window, id);
        for (char16_t c : text.View())
            narrow.push_back(char(c));
        return narrow;
    }

    cAIRequester* mWindow = nullptr;
    std::unique_ptr<cFilterStack> mStack;
    std::unique_ptr<cRowsPanel> mPanel;
};

// The parameter test filter in the stack, with a real, an integer and a hidden real, a closed group holding a
// real, and an on/off group holding an integer.
struct cKindsFilter {
    cTestFilter* filter;
    cParameterDouble* real;
    cParameterInteger* integer;
    cParameterDouble* hidden;
    cParameterGroup* group;
    cParameterDouble* inGroup;
    cParameterGroupBool* onOff;
    cParameterInteger* inOnOff;
};
cKindsFilter AddKindsFilter(cFilterStack& stack) {
    cKindsFilter k{};
    k.filter = new cTestFilter();
    k.real = new cParameterDouble(k.filter, cWString(u"Radius"), 2.5, false, 0, 0, cWString(u"How far"),
                                  cWString(u"px"), 0.5);
    k.integer = new cParameterInteger(k.filter, cWString(u"Count"), 3, false, 0, 0, cWString(u"How many"), cWString());
    k.hidden = new cParameterDouble(k.filter, cWString(u"Hidden"), 1.0, false, 0, kEditorStyleNone, cWString(),
                                    cWString(), 1.0);
    k.group = new cParameterGroup(k.filter, cWString(u"More"), 0, cWString(u"More settings"));
    k.group->SetDisclosed(false);
    k.inGroup = new cParameterDouble(k.filter, cWString(u"Inner"), 4.0, false, 0, 0, cWString(), cWString(), 1.0);
    k.onOff = new cParameterGroupBool(k.filter, cWString(u"Glow"), false, 0, cWString(u"Glow on"));
    k.inOnOff = new cParameterInteger(k.filter, cWString(u"Glow size"), 7, true, 0, 0, cWString(), cWString());
    k.filter->AddParameter(k.real);
    k.filter->AddParameter(k.integer);
    k.filter->AddParameter(k.hidden);
    k.filter->AddParameter(k.group);
    k.group->Add(k.inGroup);
    k.filter->AddParameter(k.onOff);
    k.onOff->Add(k.inOnOff);
    stack.AddFilter(k.filter);
    return k;
}

template <class T> T* EditorAt(cGroupGUI& group, int32_t index) {
    return index < group.Count() ? dynamic_cast<T*>(group.Line(index)) : nullptr;
}

TEST_F(FilterRowsTest, EachRowShowsItsFiltersControlsAndOneEditorPerParameter) {
    cFSFBlender* blender = AddBlender();
    auto* bare = new cTestFilter(); // no parameters
    mStack->AddFilter(bare);
    cKindsFilter kinds = AddKindsFilter(*mStack);
    cRowsPanel& panel = Panel();
    ASSERT_EQ(panel.Count(), 3);

    struct {
        const char* what;
        cFilterGUI* row;
        bool hasParameters;
    } cases[] = {
        {"Blender", panel.Row(0), true}, {"no parameters", panel.Row(1), false}, {"kinds", panel.Row(2), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cAIRequester* w = c.row->RowWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(Exists(w, c.row->ActiveId()));
        EXPECT_TRUE(w->IsGadgetSelected(c.row->ActiveId()));
        EXPECT_TRUE(Exists(w, c.row->NameId()));
        EXPECT_TRUE(Exists(w, c.row->MenuId()));
        EXPECT_EQ(Exists(w, c.row->DisclosureId()), c.hasParameters);
        EXPECT_EQ(Exists(w, c.row->PresetsId()), c.hasParameters);
        // An open row shows the time-wrapper line; the curve only while the wrapper is on.
        EXPECT_TRUE(Exists(w, c.row->WrapperSwitchId()));
        EXPECT_FALSE(Exists(w, c.row->CurveId()));
        // The row menu offers the key and reset items only to a filter with parameters.
        std::unique_ptr<cAIMenu> menu(c.row->BuildRowMenu());
        std::vector<int32_t> items;
        for (const cAIMenuItem* item = menu->BuildTree(); item->label != nullptr; ++item)
            if (item->id >= 0)
                items.push_back(item->id);
        EXPECT_EQ(items,
                  c.hasParameters ? (std::vector<int32_t>{1, 5, 6, 10, 20, 30}) : (std::vector<int32_t>{1, 20, 30}));
    }
    // Rows are laid out from the last filter down: the first filter's row is the lowest.
    EXPECT_GT(panel.Row(0)->RowY(), panel.Row(1)->RowY());
    EXPECT_GT(panel.Row(1)->RowY(), panel.Row(2)->RowY());

    // The editors, in the order of the parameters: the Blender filter's seed, and the kinds (the hidden one shows
    // nothing but still has its line).
    EXPECT_NE(EditorAt<cParameterIntegerDefaultGUI>(*panel.Row(0), 0), nullptr);
    EXPECT_EQ(panel.Row(0)->Count(), blender->ParameterCount());
    EXPECT_EQ(panel.Row(1)->Count(), 0);
    cFilterGUI& row = *panel.Row(2);
    ASSERT_EQ(row.Count(), 5);
    EXPECT_NE(EditorAt<cParameterDoubleDefaultGUI>(row, 0), nullptr);
    EXPECT_NE(EditorAt<cParameterIntegerDefaultGUI>(row, 1), nullptr);
    EXPECT_NE(EditorAt<cParameterGUINone>(row, 2), nullptr);
    EXPECT_NE(EditorAt<cParameterGUIGroup>(row, 3), nullptr);
    EXPECT_NE(EditorAt<cParameterGUIGroupBool>(row, 4), nullptr);
    auto* real = EditorAt<cParameterDoubleDefaultGUI>(row, 0);
    EXPECT_EQ(Text(row.RowWindow(), real->Ids().text), "2.5");
    // The hidden parameter's line takes no height: the group's header follows the integer's line directly.
    int32_t x = 0, integerY = 0, groupY = 0;
    row.RowWindow()->GetGadgetPositionUnits(EditorAt<cParameterIntegerDefaultGUI>(row, 1)->Ids().label, &x, &integerY);
    row.RowWindow()->GetGadgetPositionUnits(EditorAt<cParameterGUIGroup>(row, 3)->TitleId(), &x, &groupY);
    EXPECT_EQ(groupY - integerY, kEditorLineHeight);
    EXPECT_EQ(Label(row.RowWindow(), real->Ids().label), "Radius");
    (void)kinds;
}

// The group's disclosure triangle and the on/off group's check box clicked where they show: the toolkit follows
// the press to its release.
TEST_F(FilterRowsTest, ClicksOnTheScreenOpenAGroupAndSwitchAnOnOffGroup) {
    cKindsFilter kinds = AddKindsFilter(*mStack);
    cRowsPanel& panel = Panel();
    cFilterGUI& row = *panel.Row(0);
    auto* group = EditorAt<cParameterGUIGroup>(row, 3);
    ASSERT_NE(group, nullptr);
    ASSERT_FALSE(kinds.group->Disclosed());
    const int32_t builds = panel.builds;
    ClickOnScreen(row.RowWindow(), group->DiscloseId());
    EXPECT_TRUE(kinds.group->Disclosed());
    EXPECT_GT(panel.builds, builds);
    // The on/off group's check box, clicked the same way, switches its value.
    auto* onOff = EditorAt<cParameterGUIGroupBool>(*panel.Row(0), 4);
    ASSERT_NE(onOff, nullptr);
    ASSERT_FALSE(kinds.onOff->Value());
    ClickOnScreen(panel.Row(0)->RowWindow(), onOff->CheckId());
    EXPECT_TRUE(kinds.onOff->Value());
}

TEST_F(FilterRowsTest, TheDisclosureButtonOpensAndClosesARowAndItsGroups) {
    cKindsFilter kinds = AddKindsFilter(*mStack);
    cRowsPanel& panel = Panel();
    cFilterGUI& row = *panel.Row(0);
    auto* real = EditorAt<cParameterDoubleDefaultGUI>(row, 0);
    auto* group = EditorAt<cParameterGUIGroup>(row, 3);
    auto* inGroup = EditorAt<cParameterDoubleDefaultGUI>(*group, 0);
    auto* onOff = EditorAt<cParameterGUIGroupBool>(row, 4);
    auto* inOnOff = EditorAt<cParameterIntegerDefaultGUI>(*onOff, 0);
    ASSERT_NE(inGroup, nullptr);
    ASSERT_NE(inOnOff, nullptr);

    // Open row, closed group: the group's header shows, its child does not; the on/off group is open.
    EXPECT_TRUE(Exists(row.RowWindow(), real->Ids().text));
    EXPECT_TRUE(Exists(row.RowWindow(), group->TitleId()));
    EXPECT_EQ(ImageColor(row.RowWindow(), group->DiscloseId()), RowIconColor(u"Collapsed02.dip"));
    EXPECT_EQ(inGroup->Ids().text, -1);
    EXPECT_TRUE(Exists(row.RowWindow(), inOnOff->Ids().text));
    // The not-animated child has no key buttons and took no ids for them.
    EXPECT_EQ(inOnOff->KeyId(), -1);

    // Expanding the group rebuilds the panel with the child's editor, and the group parameter remembers it.
    const int32_t builds = panel.builds;
    Click(row.RowWindow(), group->DiscloseId());
    EXPECT_GT(panel.builds, builds);
    EXPECT_TRUE(kinds.group->Disclosed());
    EXPECT_TRUE(Exists(row.RowWindow(), inGroup->Ids().text));
    EXPECT_EQ(Text(row.RowWindow(), inGroup->Ids().text), "4");
    EXPECT_EQ(ImageColor(row.RowWindow(), group->DiscloseId()), RowIconColor(u"Uncollapsed02.dip"));

    // The on/off group's check box switches its value without opening or closing it, and the preview follows.
    const int32_t previews = panel.previews;
    EXPECT_FALSE(row.RowWindow()->IsGadgetSelected(onOff->CheckId()));
    Click(row.RowWindow(), onOff->CheckId());
    EXPECT_TRUE(kinds.onOff->Value());
    EXPECT_TRUE(row.RowWindow()->IsGadgetSelected(onOff->CheckId()));
    EXPECT_TRUE(onOff->IsOpen());
    EXPECT_GT(panel.previews, previews);

    // Closing the row removes every editor's gadgets, nested ones too; the filter remembers it closed.
    Click(row.RowWindow(), row.DisclosureId());
    EXPECT_FALSE(kinds.filter->IsDisclosed());
    EXPECT_EQ(real->Ids().text, -1);
    EXPECT_EQ(inGroup->Ids().text, -1);
    EXPECT_EQ(group->TitleId(), -1);
    EXPECT_FALSE(Exists(row.RowWindow(), row.WrapperSwitchId()));
    Click(row.RowWindow(), row.DisclosureId());
    EXPECT_TRUE(Exists(row.RowWindow(), inGroup->Ids().text));
}

TEST_F(FilterRowsTest, TheKeyButtonSetsAndRemovesAKeyAtTheCurrentTime) {
    cKindsFilter kinds = AddKindsFilter(*mStack);
    cRowsPanel& panel = Panel();
    cFilterGUI& row = *panel.Row(0);
    cAIRequester* w = row.RowWindow();
    auto* real = EditorAt<cParameterDoubleDefaultGUI>(row, 0);
    ASSERT_NE(real, nullptr);
    ASSERT_TRUE(Exists(w, real->KeyId()));
    EXPECT_EQ(real->PreviousKeyId() + 1, real->KeyId());
    EXPECT_EQ(real->KeyId() + 1, real->NextKeyId());

    kinds.filter->At(3.0);
    EXPECT_EQ(kinds.real->KeyState(), kKeyStateNone);
    EXPECT_FALSE(w->IsGadgetSelected(real->KeyId()));
    EXPECT_EQ(ImageColor(w, real->KeyId()), RowIconColor(u"FX-KeyframeOff.dip"));

    const int32_t modified = panel.modified;
    Click(w, real->KeyId());
    EXPECT_EQ(kinds.real->KeyState(), kKeyStateAtKey);
    EXPECT_EQ(kinds.real->KeyCount(), 1);
    EXPECT_TRUE(w->IsGadgetSelected(real->KeyId()));
    EXPECT_EQ(ImageColor(w, real->KeyId()), RowIconColor(u"FX-KeyframeOn.dip"));
    EXPECT_GT(panel.modified, modified);

    // Again: the key goes, the button shows it.
    Click(w, real->KeyId());
    EXPECT_EQ(kinds.real->KeyCount(), 0);
    EXPECT_FALSE(w->IsGadgetSelected(real->KeyId()));
    EXPECT_EQ(ImageColor(w, real->KeyId()), RowIconColor(u"FX-KeyframeOff.dip"));

    // Keys only after the current time: the previous-key button is shown inverted, the next-key button plainly.
    nParameterTest::KeyAt(*kinds.real, 8.0, 6.0);
    kinds.filter->At(2.0);
    kinds.real->Refresh();
    EXPECT_EQ(ImageColor(w, real->PreviousKeyId()), Inverted(RowIconColor(u"FX-KeyframePrevious.dip")));
    EXPECT_EQ(ImageColor(w, real->NextKeyId()), RowIconColor(u"FX-KeyframeNext.dip"));
    EXPECT_EQ(kinds.real->KeyState(), kKeyStateAnimated);

    // The step buttons move the document to the key before or after the current time.
    nParameterTest::KeyAt(*kinds.real, 1.0, 2.0);
    kinds.filter->At(5.0);
    kinds.real->Refresh();
    nParameterTest::cTimeRecorder moves;
    Click(w, real->NextKeyId());
    EXPECT_EQ(moves.moves, 1);
    EXPECT_DOUBLE_EQ(moves.last, 8.0);
    Click(w, real->PreviousKeyId());
    EXPECT_EQ(moves.moves, 2);
    EXPECT_DOUBLE_EQ(moves.last, 1.0);
}

TEST_F(FilterRowsTest, AValueEnteredInAnEditorReachesTheParameterAndTheRender) {
    cFSFBlender* blender = AddBlender();
    cRowsPanel& panel = Panel();
    cFilterGUI& row = *panel.Row(0);
    cAIRequester* w = row.RowWindow();
    auto* seed = EditorAt<cParameterIntegerDefaultGUI>(row, 0);
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(Text(w, seed->Ids().text), "1234");

    // Typing strips what is not a number; entering stores it, and the preview is asked for again.
    const int32_t previews = panel.previews;
    Enter(w, seed->Ids().text, u"9x9");
    EXPECT_EQ(blender->Seed()->Value(), 99);
    EXPECT_EQ(Text(w, seed->Ids().text), "99");
    EXPECT_GT(panel.previews, previews);
    EXPECT_GT(panel.modified, 0);

    // The stack renders with the new seed: the same picture as a lone filter seeded by hand.
    auto render = [](cFilterStack* stack, cFilter* filter) {
        cRGBABlock source(24, 16);
        for (int32_t i = 0; i < 24 * 16; ++i)
            source.Pixels()[i] = ArgbPixel(0xff000000u | uint32_t(i) * 2654435761u >> 8);
        cRGBABlock destination(24, 16);
        cFilterRenderContext context(24, 16, 25.0, 1.0, 0, 0, 10, 0, 1.0, false);
        if (stack != nullptr)
            EXPECT_EQ(stack->RenderImage(&source, &destination, context), 0);
        else
            filter->Render(&source, &destination, context);
        return std::vector<cRGBAPixel>(destination.Pixels(), destination.Pixels() + 24 * 16);
    };
    cFSFBlender byHand(nullptr);
    byHand.Seed()->SetValue(99);
    EXPECT_EQ(render(mStack.get(), nullptr), render(nullptr, &byHand));

    // A jog drag shows the steps in the field but changes the seed only when released.
    Send(w, kEventGadgetDown, seed->Ids().jog);
    Send(w, kEventValueStep, seed->Ids().jog, 3);
    EXPECT_EQ(Text(w, seed->Ids().text), "102");
    EXPECT_EQ(blender->Seed()->Value(), 99);
    Send(w, kEventGadgetUp, seed->Ids().jog);
    EXPECT_EQ(blender->Seed()->Value(), 102);

    // Keys at frames 1 and 10 through the key button: moving to frame 5 shows the interpolated seed in the editor.
    blender->KeyList()->SetTime(1.0, true);
    Enter(w, seed->Ids().text, u"100");
    Click(w, seed->KeyId());
    blender->KeyList()->SetTime(10.0, true);
    blender->Seed()->Refresh();
    Enter(w, seed->Ids().text, u"200");
    EXPECT_EQ(blender->Seed()->KeyCount(), 2);
    blender->SetCurrentTime(5.0);
    EXPECT_EQ(blender->Seed()->Value(), 144);
    EXPECT_EQ(Text(w, seed->Ids().text), "144");
}

TEST_F(FilterRowsTest, RealEditorsShowScaledAndPercentValuesAndClampWhatIsEntered) {
    struct {
        const char* what;
        int32_t style;
        double minimum, maximum, step;
        double value;
        const char16_t* typed;
        const char* shownAfter;
        double stored;
        int32_t jogSteps;
        double afterJog;
    } cases[] = {
        {"default", 0, -100, 100, 0.1, 3.0, u"1,5", "15", 15.0, 3, 15.3},
        {"bounded above", 0, 0, 10, 1.0, 3.0, u"25", "10", 10.0, -2, 8.0},
        {"letters read as 0", 0, -5, 5, 1.0, 3.0, u"abc", "0", 0.0, 1, 1.0},
        {"percent", 5, 0, 1, 0.5, 0.25, u"50", "50", 0.5, 10, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* filter = new cTestFilter();
        auto* real = new cParameterBoundedDouble(filter, cWString(u"Amount"), c.value, c.minimum, c.maximum, false, 0,
                                                 c.style, cWString(), cWString(u"px"), c.step);
        filter->AddParameter(real);
        mStack->AddFilter(filter);
        cRowsPanel& panel = Panel();
        cFilterGUI& row = *panel.Row(0);
        auto* editor = EditorAt<cParameterDoubleDefaultGUI>(row, 0);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(c.style == 5, dynamic_cast<cParameterDoublePercentGUI*>(editor) != nullptr);
        cAIRequester* w = row.RowWindow();
        Enter(w, editor->Ids().text, c.typed);
        EXPECT_DOUBLE_EQ(real->Value(), c.stored);
        EXPECT_EQ(Text(w, editor->Ids().text), c.shownAfter);
        Send(w, kEventGadgetDown, editor->Ids().jog);
        Send(w, kEventValueStep, editor->Ids().jog, c.jogSteps);
        EXPECT_DOUBLE_EQ(real->Value(), c.stored);
        Send(w, kEventGadgetUp, editor->Ids().jog);
        EXPECT_NEAR(real->Value(), c.afterJog, 1e-9);
        mPanel.reset();
        mStack->RemoveFilter(filter);
        delete filter;
    }
}

TEST_F(FilterRowsTest, AnEditorTellsItsGroupOfValueChangesAndLeavesItsParameterWhenDeleted) {
    cKindsFilter kinds = AddKindsFilter(*mStack);
    cRowsPanel& panel = Panel();
    cFilterGUI& row = *panel.Row(0);

    // Reason 1 (a key stored, the value unchanged) climbs to the panel without a new preview; reason 0 asks for one.
    auto* real = EditorAt<cParameterDoubleDefaultGUI>(row, 0);
    int32_t previews = panel.previews;
    int32_t modified = panel.modified;
    real->Update(1);
    EXPECT_EQ(panel.previews, previews);
    EXPECT_EQ(panel.modified, modified + 1);
    real->Update(0);
    EXPECT_EQ(panel.previews, previews + 1);
    EXPECT_EQ(panel.modified, modified + 2);

    // The hidden parameter's empty editor takes no room but still passes the parameter's changes on.
    auto* hidden = EditorAt<cParameterGUINone>(row, 2);
    ASSERT_NE(hidden, nullptr);
    previews = panel.previews;
    kinds.hidden->SetValue(5.0);
    EXPECT_GT(panel.previews, previews);

    // A deleted editor is no longer its parameter's callback.
    panel.RemoveAllGadgets();
    row.DeleteParameterGUI(real);
    previews = panel.previews;
    kinds.real->SetValue(1.0);
    EXPECT_EQ(panel.previews, previews);
    panel.CreateAllGadgets();
}

TEST_F(FilterRowsTest, TheRowMenuKeysResetsDuplicatesAndRemovesItsFilter) {
    cFSFBlender* blender = AddBlender();
    cRowsPanel& panel = Panel();
    blender->KeyList()->SetTime(4.0, true);
    blender->Seed()->SetValue(55);

    panel.Row(0)->RunRowMenuItem(cFilterGUI::kMenuKeyAll);
    EXPECT_EQ(blender->Seed()->KeyCount(), 1);
    EXPECT_EQ(blender->Seed()->KeyState(), kKeyStateAtKey);
    panel.Row(0)->RunRowMenuItem(cFilterGUI::kMenuDeleteKeysHere);
    EXPECT_EQ(blender->Seed()->KeyCount(), 0);

    // The duplicate comes with the same seed, directly below the original (at its index).
    panel.Row(0)->RunRowMenuItem(cFilterGUI::kMenuDuplicate);
    ASSERT_EQ(mStack->FilterCount(), 2);
    ASSERT_EQ(panel.Count(), 2);
    auto* copy = dynamic_cast<cFSFBlender*>(mStack->FilterAt(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, blender);
    EXPECT_EQ(copy->Seed()->Value(), 55);
    EXPECT_EQ(mStack->FilterAt(1), blender);
    EXPECT_EQ(panel.Row(0)->Filter(), copy);

    panel.Row(1)->RunRowMenuItem(cFilterGUI::kMenuReset);
    EXPECT_EQ(blender->Seed()->Value(), cFSFBlender::kDefaultSeed);

    panel.Row(0)->Rename(cWString(u"Shuffle"));
    EXPECT_EQ(Label(panel.Row(0)->RowWindow(), panel.Row(0)->NameId()), "Shuffle");
    panel.Row(0)->Rename(cWString());
    EXPECT_TRUE(copy->UserName()->Length() == 0);

    panel.Row(0)->RunRowMenuItem(cFilterGUI::kMenuRemove);
    EXPECT_EQ(mStack->FilterCount(), 1);
    EXPECT_EQ(panel.Count(), 1);
    EXPECT_EQ(mStack->FilterAt(0), blender);
}

TEST_F(FilterRowsTest, TheRowsSwitchesTurnTheFilterAndItsTimeWrapperOnAndOff) {
    cFSFBlender* blender = AddBlender();
    cRowsPanel& panel = Panel();
    cFilterGUI& row = *panel.Row(0);
    cAIRequester* w = row.RowWindow();

    Click(w, row.ActiveId());
    EXPECT_FALSE(blender->IsActive());
    EXPECT_FALSE(w->IsGadgetSelected(row.ActiveId()));
    EXPECT_GT(panel.previews, 0);

    Click(w, row.WrapperSwitchId());
    EXPECT_TRUE(blender->GetTimeWrapper());
    ASSERT_TRUE(Exists(w, row.CurveId()));
    EXPECT_NE(cAIRequester::GetGadgetImage(w, row.CurveId(), false), nullptr);
    // The curve stays through a rebuild while the wrapper is on.
    panel.RemoveAllGadgets();
    panel.CreateAllGadgets();
    EXPECT_TRUE(Exists(row.RowWindow(), row.CurveId()));
    Click(row.RowWindow(), row.WrapperSwitchId());
    EXPECT_FALSE(blender->GetTimeWrapper());
    EXPECT_EQ(row.CurveId(), -1);

    // A release on the name of an unselected row without moving selects it.
    cAIPointerEvent press;
    press.gadget = row.NameId();
    press.y = 5;
    row.RowWindow()->mEventCallback(row.RowWindow(), kEventGadgetDown, &press);
    row.RowWindow()->mEventCallback(row.RowWindow(), kEventGadgetUp, &press);
    EXPECT_EQ(panel.SelectedRow(), &row);
    EXPECT_TRUE(blender->IsSelected());
}

// Enumerations: the value field names the current entry, the buttons show it selected, and a choice stores the
// entry's value. The window is as wide as makes the buttons' area 100 units.
TEST_F(FilterRowsTest, EnumerationEditorsShowAndStoreTheChosenEntry) {
    mWindow = CreateRequesterEx(299, 300, 20, 20, 0, u"Narrow", Accept, 0, 0);
    ASSERT_NE(mWindow, nullptr);
    ASSERT_EQ(mWindow->mInnerWidth, 299);
    enum eSide { kLeft = 0, kRight = 5, kNowhere = 9, kBelow = -3 };
    auto* filter = new cTestFilter();
    cValueArray<int32_t> values;
    cWStringList names;
    for (auto [value, name] : {std::pair{kLeft, u"Left"}, {kRight, u"Right"}, {kRight, u"Also right"}}) {
        values.Append(value);
        names.Append(cWString(name));
    }
    cParameterEnum<eSide>* side[3] = {};
    const int32_t styles[3] = {0, 43, 42};
    for (int32_t i = 0; i < 3; ++i) {
        side[i] = new cParameterEnum<eSide>(filter, cWString(u"Side"), kRight, values, names, styles[i],
                                            cWString(u"Which side"));
        filter->AddParameter(side[i]);
    }
    mStack->AddFilter(filter);
    cRowsPanel& panel = Panel();
    cFilterGUI& row = *panel.Row(0);
    cAIRequester* w = row.RowWindow();
    auto* field = EditorAt<cParameterEnumDefaultGUI>(row, 0);
    auto* buttons = EditorAt<cParameterEnumButtonsGUI>(row, 1);
    auto* icons = EditorAt<cParameterEnumIconsGUI>(row, 2);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(field->KeyId(), -1); // never animated

    // Two entries share the value: the field names the first, the menu marks both, the first button is selected.
    EXPECT_EQ(Label(w, field->ValueFieldId()), "Right");
    std::unique_ptr<cAIMenu> menu(field->BuildMenu());
    std::vector<std::pair<int32_t, bool>> items;
    for (const cAIMenuItem* item = menu->BuildTree(); item->label != nullptr; ++item)
        items.emplace_back(item->id, (item->flags & kMenuItemMarked) != 0);
    EXPECT_EQ(items, (std::vector<std::pair<int32_t, bool>>{{0, false}, {5, true}, {5, true}}));
    auto selected = [&](const std::vector<int32_t>& ids) {
        std::vector<bool> on;
        for (int32_t id : ids)
            on.push_back(w->IsGadgetSelected(id));
        return on;
    };
    EXPECT_EQ(selected(buttons->ButtonIds()), (std::vector<bool>{false, true, false}));

    // The three buttons share the 100 units: 33, 34 and 33, side by side, labelled with the names.
    std::vector<int32_t> widths;
    int32_t right = -1;
    for (int32_t id : buttons->ButtonIds()) {
        int32_t x = 0, y = 0, width = 0, height = 0;
        ASSERT_EQ(w->GetGadgetGeometry(id, &x, &y, &width, &height, false), 1);
        if (right >= 0) {
            EXPECT_EQ(x, right);
        }
        right = x + width;
        widths.push_back(width);
    }
    EXPECT_EQ(widths, (std::vector<int32_t>{33, 34, 33}));
    EXPECT_EQ(Label(w, buttons->ButtonIds()[2]), "Also right");
    // The icons editor of entries without icons: empty 25 x 25 buttons.
    ASSERT_EQ(icons->ButtonIds().size(), 3u);
    int32_t width = 0, height = 0;
    cAIRequester::GetGadgetSize(w, icons->ButtonIds()[0], &width, &height);
    EXPECT_EQ(width, 25);
    EXPECT_EQ(height, 25);

    // A click on a button stores its entry's value; the other editors of the same value are not touched.
    const int32_t previews = panel.previews;
    Click(w, buttons->ButtonIds()[0]);
    EXPECT_EQ(side[1]->Value(), kLeft);
    EXPECT_EQ(selected(buttons->ButtonIds()), (std::vector<bool>{true, false, false}));
    EXPECT_GT(panel.previews, previews);
    Click(w, icons->ButtonIds()[0]);
    EXPECT_EQ(side[2]->Value(), kLeft);
    EXPECT_EQ(selected(icons->ButtonIds()), (std::vector<bool>{true, false, false}));

    // A menu choice stores the value; a negative result is a cancel.
    field->Choose(kLeft);
    EXPECT_EQ(side[0]->Value(), kLeft);
    EXPECT_EQ(Label(w, field->ValueFieldId()), "Left");
    field->Choose(kBelow);
    EXPECT_EQ(side[0]->Value(), kLeft);

    // A value no entry has: the field shows stars and no button is selected.
    side[0]->SetValue(kNowhere);
    side[1]->SetValue(kNowhere);
    EXPECT_EQ(Label(w, field->ValueFieldId()), "*****");
    EXPECT_EQ(selected(buttons->ButtonIds()), (std::vector<bool>{false, false, false}));

    // The buttons and the icons take the press, so a click where they show reaches its release and stores the entry.
    ClickOnScreen(w, buttons->ButtonIds()[1]);
    EXPECT_EQ(side[1]->Value(), kRight);
    EXPECT_EQ(selected(buttons->ButtonIds()), (std::vector<bool>{false, true, false}));
    ClickOnScreen(w, icons->ButtonIds()[2]);
    EXPECT_EQ(side[2]->Value(), kRight);
}

// ---- The editor factory -----------------------------------------------------------------------------------------

TEST(ParameterEditorFactory, ChoosesTheEditorOfEachKindAndStyle) {
    struct {
        int32_t type, style;
        const char* editor;
        int32_t extra;
    } cases[] = {
        {kParameterTypeGroup, 0, "cParameterGUIGroup", 0},
        {kParameterTypeGroup, 2, "cParameterGUIGroupNoHeader", 0},
        {kParameterTypeGroup, 1, "cParameterGUINone", 0},
        {kParameterTypeGroupBool, 0, "cParameterGUIGroupBool", 0},
        {kParameterTypeGroupEnum, 2, "cParameterTabsGUIGroupEnum", 0},
        {kParameterTypeGroupEnum, 3, "cParameterGUIGroupEnum", 0},
        {kParameterTypeGroupEnum, 7, "cParameterCheckBoxGUIGroupEnum", 0},
        {kParameterTypeGroupEnum, 8, "cParameterTabsGUIGroupEnum", 1},
        {kParameterTypeGroupEnum, 0, "cParameterGUIGroupEnum", 1},
        {kParameterTypeGroupArray, 40, "cParameterGUIGroupArray", 0},
        {kParameterTypeGroupArray, 0, "cParameterGUIGroupArray", 1},
        {kParameterTypeInteger, 0, "cParameterIntegerDefaultGUI", 0},
        {kParameterTypeInteger, 1, "cParameterGUINone", 0},
        {kParameterTypeDouble, 0, "cParameterDoubleDefaultGUI", 0},
        {kParameterTypeDouble, 5, "cParameterDoublePercentGUI", 0},
        {kParameterTypeDouble, 6, "cParameterDoubleSliderGUI", 0},
        {kParameterTypeDouble, 7, "cParameterDoubleDefaultGUI", 0},
        {kParameterTypeDouble, 8, "cParameterDoubleDefaultGUI", 0},
        {kParameterTypeDouble, 9, "cParameterDoubleSliderTemperatureGUI", 0},
        {kParameterTypeDouble, 24, "cParameterDoubleSliderMagentaToRedGUI", 0},
        {kParameterTypeDouble, 25, "cParameterDoubleDefaultGUI", 0},
        {kParameterTypeDoubleVariation, 41, "cParameterDoubleVariationProfileGUI", 0},
        {kParameterTypeDoubleVariation, 0, "cParameterDoubleVariationDefaultGUI", 0},
        {kParameterTypeBool, 0, "cParameterBoolDefaultGUI", 0},
        {kParameterTypeEnum, 42, "cParameterEnumIconsGUI", 0},
        {kParameterTypeEnum, 43, "cParameterEnumButtonsGUI", 0},
        {kParameterTypeEnum, 0, "cParameterEnumDefaultGUI", 0},
        {kParameterTypeAngle, 0, "cParameterAngleDefaultGUI", 0},
        {kParameterTypeColor, 0, "cParameterColorDefaultGUI", 0},
        {kParameterTypeColorUnmultiplied, 0, "cParameterColorUnmultipliedDefaultGUI", 0},
        {kParameterTypeColorAlpha, 0, "cParameterColorAlphaDefaultGUI", 0},
        {kParameterTypePoint2, 0, "cParameterPoint2DefaultGUI", 0},
        {kParameterTypePoint3, 0, "cParameterPoint3DefaultGUI", 0},
        {kParameterTypeRotationH, 0, "cParameterRotationHPBDefaultGUI", 0},
        {kParameterTypeRotationP, 0, "cParameterRotationHPBDefaultGUI", 0},
        {kParameterTypeRotationB, 0, "cParameterRotationHPBDefaultGUI", 0},
        {kParameterTypeImageSource, 0, "cParameterImageSourceDefaultGUI", 0},
        {kParameterTypeImageChannel, 0, "cParameterImageChannelDefaultGUI", 0},
        {kParameterTypeProfile, 0, "cParameterProfileDefaultGUI", 0},
        {kParameterTypeGradient, 0, "cParameterGradientDefaultGUI", 0},
        {kParameterTypeSeparator, 0, "cParameterSeparatorDefaultGUI", 0},
        {kParameterTypeStroke, 0, "cParameterStrokeDefaultGUI", 0},
        {kParameterTypeFont, 0, "cParameterFontDefaultGUI", 0},
        {kParameterTypeTimeCode, 0, "cParameterTimeCodeDefaultGUI", 0},
        {kParameterTypeHistogram, 25, "cParameterHistogramLumaGUI", 0},
        {kParameterTypeHistogram, 29, "cParameterHistogramAlphaGUI", 0},
        {kParameterTypeHistogram, 0, "cParameterHistogramDefaultGUI", 0},
        {kParameterTypeSMHRange, 0, "cParameterSMHRangeDefaultGUI", 0},
        {kParameterTypeColorChannelRange, 30, "cParameterColorChannelRangeRedGUI", 0},
        {kParameterTypeColorChannelRange, 33, "cParameterColorChannelRangeDefaultGUI", 0},
        {kParameterTypeColorChannelRange, 38, "cParameterColorChannelRangeNoneGUI", 0},
        {kParameterTypeColorChannelRange, 39, "cParameterColorChannelRangeHWheelGUI", 0},
        {kParameterTypeColorRangePicker, 0, "cParameterColorRangePickerDefaultGUI", 0},
        {kParameterTypePointGrid3, 0, "cParameterPointGrid3DefaultGUI", 0},
        {kParameterTypeSequenceSource, 44, "cParameterSequenceSourceDefaultGUI", 0},
        {kParameterTypeSequenceSource, 0, "cParameterSequenceSourceDefaultGUI", 1},
        {kParameterTypePreviewPanel, 0, "cParameterPreviewPanelDefaultGUI", 0},
        {kParameterTypeWString, 0, "cParameterWStringDefaultGUI", 0},
        {kParameterTypeAction, 45, "cParameterActionMenuGUI", 0},
        {kParameterTypeAction, 46, "cParameterActionButtonsGUI", 0},
        {kParameterTypeAction, 47, "cParameterActionButtonsToggleExclusiveGUI", 0},
        {kParameterTypeAction, 48, "cParameterActionIconsGUI", 0},
        {kParameterTypeAction, 0, "cParameterActionMenuGUI", 0},
        {kParameterTypeQuaternion, 0, "cParameterQuaternionDefaultGUI", 0},
        {kParameterTypeConvolveMatrix, 0, "cParameterConvolveMatrixDefaultGUI", 0},
        {kParameterTypeArrayVector, 0, "cParameterArrayVectorDefaultGUI", 0},
        {kParameterTypeMultiColorReplacer, 0, "cParameterGUIMultiColorReplacer", 0},
        {kParameterTypeLineColorizeEnhanced, 0, "cParameterGUILineColorizeEnhanced", 0},
        {kParameterTypeLineColorizeEnhanced, 1, "cParameterGUINone", 0},
        // Kinds without an editor, even with style 1 they get the empty one.
        {40, 1, "cParameterGUINone", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " style " << c.style);
        const cParameterGUIChoice choice = ChooseParameterGUI(c.type, c.style);
        ASSERT_NE(choice.editorClass, nullptr);
        EXPECT_STREQ(choice.editorClass, c.editor);
        EXPECT_EQ(choice.extra, c.extra);
    }
    for (int32_t type : {5, 7, 12, 13, 22, 23, 32, 40, 42, 43, 50, 999, -1}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(ChooseParameterGUI(type, 0).editorClass, nullptr);
    }
}

// A kind without editor (or whose editor class is not registered) adds no line; the others of the filter keep
// theirs, in order.
TEST(ParameterEditorFactory, AParameterWithoutEditorAddsNoLine) {
    class cRow : public cFilterGUI {
    public:
        using cFilterGUI::cFilterGUI;
    };
    cTestFilter filter;
    filter.AddParameter(new cParameterInteger(&filter, cWString(u"A"), 1, false, 0, 0, cWString(), cWString()));
    filter.AddParameter(new cParameterDouble(&filter, cWString(u"B"), 1, false, 0, 6, cWString(), cWString(), 1));
    filter.AddParameter(new cParameterInteger(&filter, cWString(u"C"), 1, false, 0, 0, cWString(), cWString()));
    RegisterBuiltinParameterGUIs();
    const bool sliderBuilt = IsParameterGUIRegistered("cParameterDoubleSliderGUI");
    cRow row(&filter, nullptr);
    ASSERT_EQ(row.Count(), sliderBuilt ? 3 : 2);
    auto* first = dynamic_cast<cParameterIntegerDefaultGUI*>(row.Line(0));
    auto* last = dynamic_cast<cParameterIntegerDefaultGUI*>(row.Line(row.Count() - 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->Parameter(), filter.Parameter(0));
    EXPECT_EQ(last->Parameter(), filter.Parameter(2));

    // A maker registered under a class name is used for its kind; a parameter of another class gets nothing.
    EXPECT_EQ(MakeParameterGUI(&row, nullptr), nullptr);
    EXPECT_TRUE(IsParameterGUIRegistered("cParameterGUINone"));
}

} // namespace
