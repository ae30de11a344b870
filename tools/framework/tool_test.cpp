/*
 * Checks the tool record, a header followed by function pointers that each kind replaces as it
 * needs, together with the helpers for its display name, its comparison and the tools lock. Two
 * makers supply heap records: NewPlainTool keeps the default slots, and NewTestBrush installs its
 * own Free, Equals and Clone, as a real kind would. Heap records are released through their own
 * Free slot, which must fit the way they were allocated. Tests that need just a header use a cTool
 * on the stack and never call Free on it.
 */
#include "tools/framework/tool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "foundation/wide_string.h"
#include "shell/input_queue.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"

namespace {

// A tool kind with settings after the header, with a copy constructor as kinds write them.
struct cTestBrush : cTool {
    double size;
    int32_t shape;
};

// The name is a separate allocation held by the record, so it goes before the record that points
// to it. The delete uses cTestBrush, the type NewTestBrush allocated.
void FreeTestBrush(cTool* tool, int32_t flags) {
    (void)flags;
    ReleaseToolDisplayName(tool);
    delete static_cast<cTestBrush*>(tool);
}

bool TestBrushEquals(const cTool* tool, const cTool* other) {
    // The headers come first, and a difference there ends the comparison before the settings are
    // read. Identifier and display name play no part, which is why a clone with its own identifier
    // still compares equal. The casts below presume that both records are cTestBrush.
    if (ToolHeadersDiffer(tool, other)) {
        return false;
    }
    const auto* a = static_cast<const cTestBrush*>(tool);
    const auto* b = static_cast<const cTestBrush*>(other);
    return a->size == b->size && a->shape == b->shape;
}

// Declared early because NewTestBrush stores its address and its body calls NewTestBrush in turn.
cTool* CloneTestBrush(const cTool* tool);

cTestBrush* NewTestBrush() {
    auto* brush = new cTestBrush;
    // Must run before the slots are set, since it writes the whole header, including Equals, which
    // it leaves null. It knows nothing of the settings after the header, so size and shape are
    // given values below.
    InitToolBase(brush);
    brush->Free = FreeTestBrush;
    brush->Equals = TestBrushEquals;
    brush->Clone = CloneTestBrush;
    SetToolDisplayName(brush, cWString(u"Test brush"));
    brush->size = 4.0;
    brush->shape = 1;
    return brush;
}

cTool* CloneTestBrush(const cTool* tool) {
    const auto* source = static_cast<const cTestBrush*>(tool);
    // Building a new brush instead of copying the bytes gives the clone its own identifier and its
    // own name. A byte copy would leave two records holding one name, and both would release it.
    cTestBrush* copy = NewTestBrush();
    // NewTestBrush has already set a name, which is released before the source's name takes its
    // place.
    ReleaseToolDisplayName(copy);
    SetToolDisplayName(copy, GetToolDisplayName(source));
    // Kind, drawing mode and gradient flag are the header fields that ToolHeadersDiffer looks at;
    // with the two settings they make the copy equal to its source.
    copy->kind = source->kind;
    copy->drawingMode = source->drawingMode;
    copy->usesGradient = source->usesGradient;
    copy->size = source->size;
    copy->shape = source->shape;
    return copy;
}

// A plain record on the heap, as the default Free expects.
cTool* NewPlainTool() {
    void* memory = ::operator new(sizeof(cTool));
    // Fills the memory with a non-zero pattern, so a field that InitToolBase failed to clear would
    // not pass for null or zero.
    std::memset(memory, 0xA5, sizeof(cTool));
    auto* tool = static_cast<cTool*>(memory);
    InitToolBase(tool);
    return tool;
}

} // namespace

TEST(ToolRecord, InitToolBaseClearsTheHeaderAndGivesTheDefaults) {
    cTool* tool = NewPlainTool();
    EXPECT_EQ(tool->prev, nullptr);
    EXPECT_EQ(tool->next, nullptr);
    EXPECT_EQ(tool->kind, nullptr);
    EXPECT_EQ(tool->presetPath, nullptr);
    EXPECT_EQ(tool->displayName, nullptr);
    EXPECT_EQ(tool->modeList, nullptr);
    EXPECT_EQ(tool->modeList2, nullptr);
    EXPECT_EQ(tool->drawingMode, 0u);
    EXPECT_EQ(tool->usesGradient, 0);
    EXPECT_EQ(tool->hasLivePreview, 0);
    EXPECT_TRUE(tool->uid.IsSet());

    // The optional slots stay null.
    EXPECT_EQ(tool->Equals, nullptr);
    EXPECT_EQ(tool->LoadPreset, nullptr);
    EXPECT_EQ(tool->LoadFile, nullptr);
    EXPECT_EQ(tool->SaveFile, nullptr);
    EXPECT_EQ(tool->ResetDefaults, nullptr);
    EXPECT_EQ(tool->AdjustInteractive, nullptr);
    EXPECT_EQ(tool->Nudge, nullptr);

    // Every other slot holds a body, and the walking slots hold the default walks.
    for (const void* slot : {(const void*)tool->Free,
                             (const void*)tool->BuildPanel,
                             (const void*)tool->SavePreset,
                             (const void*)tool->ParseScriptArgs,
                             (const void*)tool->Clone,
                             (const void*)tool->IncreaseParameter,
                             (const void*)tool->DecreaseParameter,
                             (const void*)tool->GetIconImage,
                             (const void*)tool->GetDabMask,
                             (const void*)tool->GetLabel,
                             (const void*)tool->GetBrushSource,
                             (const void*)tool->CompositeRegion,
                             (const void*)tool->Hover,
                             (const void*)tool->PreviewDab,
                             (const void*)tool->BeginStroke,
                             (const void*)tool->ContinueStroke,
                             (const void*)tool->EndStroke,
                             (const void*)tool->ContextChanged,
                             (const void*)tool->Dab,
                             (const void*)tool->FillPolygon}) {
        EXPECT_NE(slot, nullptr);
    }
    EXPECT_EQ(tool->PreviewSegment, DefaultPreviewSegment);
    EXPECT_EQ(tool->PreviewCurve, DefaultPreviewCurve);
    EXPECT_EQ(tool->Segment, DefaultSegment);
    EXPECT_EQ(tool->Curve, DefaultCurve);
    EXPECT_EQ(tool->RectangleOutline, DefaultRectangleOutline);
    EXPECT_EQ(tool->EllipseOutline, DefaultEllipseOutline);
    tool->Free(tool, 1);
}

TEST(ToolRecord, ABaseToolIsHarmlessAndOffersNothing) {
    cTool* tool = NewPlainTool();
    cPaintContext context{};
    // The stroke slots take a context and no tool, so the context has to name the tool they work
    // for.
    context.tool = tool;
    const cPenEvent sample(3.5, 4.5);

    // Stroke calls on a context without images paint nothing and do not fail.
    tool->BeginStroke(&context, sample, 0);
    tool->Dab(&context, sample, kToolDabFirst);
    tool->Segment(&context, sample, sample, 1);
    tool->Curve(&context, sample, sample, sample, 1);
    tool->ContinueStroke(&context, sample, 0);
    tool->EndStroke(&context, sample, 0);
    tool->Hover(&context, sample, 0);
    tool->PreviewDab(&context, sample, 1);
    tool->RectangleOutline(&context, sample, sample);
    tool->EllipseOutline(&context, 1.0, 2.0, 3.0, 4.0, 0.5, sample);
    tool->FillPolygon(&context, nullptr, 0.0, 0.0, 1.0, 1.0, 0);
    tool->CompositeRegion(&context, 0, 0, 4, 4);
    tool->ContextChanged(&context, kContextGeneral);
    tool->IncreaseParameter(&context, 0);
    tool->DecreaseParameter(&context, 1);
    tool->BuildPanel(&context);
    cWString answer(u"kept");
    tool->ParseScriptArgs(tool, cWString(u"size 3"), answer);
    // The text set beforehand is still there, so the default parser leaves the answer alone
    // instead of emptying it.
    EXPECT_EQ(answer, cWString(u"kept"));

    // Starts full of letters, so the empty string expected afterwards proves that GetLabel wrote a
    // terminator.
    char label[8] = "xxxxxxx";
    EXPECT_EQ(tool->GetLabel(tool, label, int32_t(sizeof(label))), 0);
    EXPECT_STREQ(label, "");
    EXPECT_EQ(tool->SavePreset(tool, nullptr, cWString(u"tooltype 0")), 1);
    EXPECT_EQ(tool->Clone(tool), nullptr);
    EXPECT_EQ(tool->GetIconImage(tool), nullptr);
    EXPECT_EQ(tool->GetDabMask(tool), nullptr);
    EXPECT_EQ(tool->GetBrushSource(tool), nullptr);
    tool->Free(tool, 1);
}

TEST(ToolRecord, ToolsMadeInARowHaveDifferentIdentifiers) {
    cTool* first = NewPlainTool();
    cTool* second = NewPlainTool();
    EXPECT_TRUE(cGUID::Differs(first->uid, second->uid));
    // A clone is a new tool with its own identifier.
    cTestBrush* brush = NewTestBrush();
    cTool* copy = brush->Clone(brush);
    EXPECT_TRUE(cGUID::Differs(brush->uid, copy->uid));
    copy->Free(copy, 1);
    brush->Free(brush, 1);
    second->Free(second, 1);
    first->Free(first, 1);
}

TEST(ToolRecord, HeadersDifferByKindModeOrGradient) {
    // Both hold 0 and differ in address alone, so the kinds are told apart by pointer. They are
    // not real kind records, and the comparison must not read through them.
    static const int32_t kindA = 0;
    static const int32_t kindB = 0;
    struct cCase {
        const char* name;
        const void* kind;
        uint32_t mode;
        int32_t gradient;
        bool differs;
    };
    const std::vector<cCase> cases = {
        {"same header", &kindA, 3, 0, false},
        {"other kind", &kindB, 3, 0, true},
        {"other drawing mode", &kindA, 4, 0, true},
        {"paints with the gradient", &kindA, 3, 1, true},
        {"any non-zero gradient flag counts", &kindA, 3, 2, true},
    };
    cTool base;
    InitToolBase(&base);
    base.kind = reinterpret_cast<cToolKind*>(const_cast<int32_t*>(&kindA));
    base.drawingMode = 3;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTool other;
        InitToolBase(&other);
        other.kind = reinterpret_cast<cToolKind*>(const_cast<void*>(c.kind));
        other.drawingMode = c.mode;
        other.usesGradient = c.gradient;
        EXPECT_EQ(ToolHeadersDiffer(&base, &other), c.differs);
        // The result must not depend on the order of the arguments, so each case is checked both
        // ways.
        EXPECT_EQ(ToolHeadersDiffer(&other, &base), c.differs);
    }
}

TEST(ToolRecord, ClonesCompareEqualUntilASettingOrTheGradientDiffers) {
    cTestBrush* brush = NewTestBrush();
    brush->drawingMode = 2;
    brush->size = 12.5;
    auto* copy = static_cast<cTestBrush*>(brush->Clone(brush));
    // Asserted rather than expected, because the next lines read through the pointer.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetToolDisplayName(copy), cWString(u"Test brush"));
    // Equal text at a different address: each record has its own name to release.
    EXPECT_NE(copy->displayName, brush->displayName);
    EXPECT_TRUE(brush->Equals(brush, copy));

    copy->usesGradient = 1;
    EXPECT_FALSE(brush->Equals(brush, copy));
    // Put back so that the size is the one remaining difference, 12.5 against 12.0.
    copy->usesGradient = 0;
    copy->size = 12.0;
    EXPECT_FALSE(brush->Equals(brush, copy));
    copy->Free(copy, 1);
    brush->Free(brush, 1);
}

TEST(ToolRecord, DisplayNameIsNeverNull) {
    cTool tool;
    InitToolBase(&tool);
    // Held by reference, so the address can be compared with that of a later call.
    const cWString& none = GetToolDisplayName(&tool);
    EXPECT_TRUE(none.IsEmpty());
    // One shared empty text.
    EXPECT_EQ(&GetToolDisplayName(&tool), &none);

    SetToolDisplayName(&tool, cWString(u"Airbrush"));
    EXPECT_EQ(GetToolDisplayName(&tool), cWString(u"Airbrush"));
    ReleaseToolDisplayName(&tool);
    EXPECT_EQ(tool.displayName, nullptr);
    EXPECT_TRUE(GetToolDisplayName(&tool).IsEmpty());
    // Releasing twice is harmless.
    ReleaseToolDisplayName(&tool);
}

TEST(ToolRecord, ToolLockIsRecursiveAndReleasedByItsOwner) {
    LockTools();
    LockTools();
    bool entered = false;
    // Two locks need two unlocks. Were one level still held, the other thread would wait in
    // LockTools and join would not return.
    UnlockTools();
    UnlockTools();
    std::thread other([&entered] {
        LockTools();
        entered = true;
        UnlockTools();
    });
    other.join();
    EXPECT_TRUE(entered);
}
