/*
 * Draws a list of separately styled text lines over a picture, optionally scrolled as one block,
 * and offers import, alignment and on-screen editing of them. The lines are parameter groups in
 * mLines, and mEngines holds one text engine per line at the same index, so lines and engines must
 * be added and removed together. Parameter changes arrive in ParameterListChanged, which passes
 * them to the import, editing-mode, align and selection handlers. Render measures the lines,
 * derives the scroll offset from their common box and then draws them in order. The on-screen
 * objects are bound to the lines' parameters and have to be cleared before lines are removed.
 */
#include "effects/text/multi_line_text_filter.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_enhanced_text.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_separator.h"
#include "effects/params/parameter_text.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/value_requester.h"
#include "image/mask_block.h"
#include "network/utf8_validation.h"
#include "shell/clipboard.h"
#include "shell/desktop_services.h"

namespace nFilterStack {

namespace {

// Ids of localised texts. The align labels stand in kAlignEntries, and the scroll mode names,
// 44041 to 44043, are computed in the constructor.
constexpr uint32_t kTextMultiLineName = 44000;
constexpr uint32_t kTextMultiLineEditMode = 44001;
constexpr uint32_t kTextMultiLineHandles = 44002;
constexpr uint32_t kTextMultiLineTyping = 44003;
constexpr uint32_t kTextMultiLineLines = 44020;
constexpr uint32_t kTextMultiLineLine = 44021;
constexpr uint32_t kTextMultiLineStepX = 44030;
constexpr uint32_t kTextMultiLineStepY = 44031;
constexpr uint32_t kTextMultiLineImport = 44035;
constexpr uint32_t kTextMultiLineImportFile = 44036;
constexpr uint32_t kTextMultiLineImportClipboard = 44037;
constexpr uint32_t kTextMultiLineKindCopy = 44038;
constexpr uint32_t kTextMultiLineKindDefault = 44039;
constexpr uint32_t kTextMultiLineScroll = 44040;
constexpr uint32_t kTextMultiLineScrollPosition = 44045;
constexpr uint32_t kTextMultiLineEditModeTip = 44050;
constexpr uint32_t kTextMultiLineAlignTip = 44051;
constexpr uint32_t kTextMultiLineScrollTip = 44060;
constexpr uint32_t kTextMultiLineScrollPositionTip = 44061;
constexpr uint32_t kTextMultiLinePercent = 1050;
constexpr uint32_t kTextMultiLineDamaged = 2350;
// These three are style arguments for parameters and groups, not text ids.
constexpr int32_t kMultiLineMenuStyle = 45;
constexpr int32_t kMultiLineButtonsStyle = 43;
constexpr int32_t kMultiLineGroupStyle = 2;

// The align action's entries: value, label text (0: the row break "/") and icon.
struct cAlignEntry {
    int32_t value;
    uint32_t text;
    const char16_t* icon;
};
// OnAlign tests these values by number: 1 to 6 align the other lines to the current one, 7 to 9
// ask for a step and space the lines out. Renumbering an entry means changing OnAlign as well.
constexpr cAlignEntry kAlignEntries[] = {
    {1, 44011, u"FX-MultiLineText-AlignLeft.dip"},
    {2, 44012, u"FX-MultiLineText-AlignCenter.dip"},
    {3, 44013, u"FX-MultiLineText-AlignRight.dip"},
    {4, 44014, u"FX-MultiLineText-AlignTop.dip"},
    {5, 44015, u"FX-MultiLineText-AlignMiddle.dip"},
    {6, 44016, u"FX-MultiLineText-AlignBottom.dip"},
    {0, 0, nullptr},
    {7, 44017, u"FX-MultiLineText-AlignXOffset.dip"},
    {8, 44018, u"FX-MultiLineText-AlignYOffset.dip"},
    {9, 44019, u"FX-MultiLineText-AlignXYOffset.dip"},
};

// A new line starts 50 from the left and a fifth of the way down, at y = 216 for a clip 1080 high.
// Without a current project y is 0.
cTextLineDefaults MultiLineDefaults() {
    cTextLineDefaults defaults;
    const cMultiProject* clip = GetCurrentProject();
    defaults.position = {50.0, clip != nullptr ? clip->mHeight * 0.2 : 0.0, 0};
    defaults.size = 30;
    defaults.faceColour = {255, 255, 255, 255};
    return defaults;
}

// Tabs become four spaces.
cWString ExpandTabs(const cWString& text) {
    // The width is fixed and ignores tab stops: a tab after one character gives the same four
    // spaces as a tab after three.
    cWString out;
    for (int32_t i = 0; i < text.Length(); ++i) {
        if (text.Text()[i] == u'\t')
            out += u"    ";
        else
            out += text.Text()[i];
    }
    return out;
}

// UTF-16 bytes with their byte order (after the mark) to narrow UTF-8, unpaired surrogates as U+FFFD.
std::string Utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian) {
    // Reads two bytes at a time; an odd byte at the end is dropped.
    std::u16string units;
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        // The bytes 41 00 in little-endian order and 00 41 in big-endian order both give the unit
        // 0x0041.
        const auto lo = uint8_t(bytes[i + (bigEndian ? 1 : 0)]), hi = uint8_t(bytes[i + (bigEndian ? 0 : 1)]);
        units += char16_t(lo | (hi << 8));
    }
    const cWString wide(units.c_str(), int32_t(std::min<size_t>(units.size(), 0x7fffffff)));
    const cNarrowText narrow(wide, true);
    return std::string(narrow.Data());
}

} // namespace

namespace nFSFMultiLineSimpleTextLOCAL {

cTextArray::cTextArray(cFSFMultiLineSimpleText* owner)
    : cParameterGroupArray(owner, GetLocalizedText(kTextMultiLineLines), 0, cWString()), mOwner(owner) {}

cTextArray::~cTextArray() = default;

// The names are fetched at the first call and kept for later ones.
cWStringList cTextArray::ElementTypeNames() {
    if (mKindNames.Count() == 0) {
        mKindNames.Append(GetLocalizedText(kTextMultiLineKindCopy));
        mKindNames.Append(GetLocalizedText(kTextMultiLineKindDefault));
    }
    return mKindNames;
}

// An index outside the list, such as a selection of -1, gives a set of null pointers, which
// Complete() or a test of the single pointer detects.
cTextLineParameters cTextArray::Line(int32_t index) const {
    if (index < 0 || index >= ChildCount())
        return {};
    return TextLineOf(dynamic_cast<cParameterGroup*>(Child(index)));
}

// Builds a line with the default values, adds it, and for the copy kind overwrites it from the
// line before. The engine and the on-screen objects come last because both are made from the
// finished line at the end of the list.
void cTextArray::CreateItem(int32_t type) {
    if (type != kKindCopy && type != kKindDefault)
        return;
    // The number in the name keeps counting up when lines are removed: after removing the second
    // of three lines the next one is still number 4.
    auto* group =
        new cParameterGroup(mOwner, GetLocalizedText(kTextMultiLineLine) + cWString::Format(u" %d", mNextNumber++),
                            kMultiLineGroupStyle, cWString());
    BuildTextLineParameters(mOwner, MultiLineDefaults(), [group](cParameter* child) { group->Add(child); });
    AddItem(group, type);
    // n already counts the new line. With three lines present it becomes 4, and Line(3) is filled
    // from Line(2) using the filter's steps. The very first line has nothing to copy and keeps the
    // defaults.
    const int32_t n = ChildCount();
    if (n > 1 && type == kKindCopy)
        CopyTextLine(Line(n - 1), Line(n - 2), mOwner->LineStepX(), mOwner->LineStepY());
    mOwner->AppendLineEngine();
    if (mOwner->Hud() != nullptr)
        mOwner->AddLineHud(mOwner->Hud(), n - 1);
}

// Overwrites an existing line and passes zero steps, unlike CreateItem. No engine is added, since
// the number of lines stays the same.
void cTextArray::CopyItem(cParameter* destination, cParameter* source, int32_t type) {
    if (type != kKindCopy && type != kKindDefault)
        return;
    CopyTextLine(TextLineOf(dynamic_cast<cParameterGroup*>(destination)),
                 TextLineOf(dynamic_cast<cParameterGroup*>(source)), 0, 0);
}

// The on-screen objects go first because they are bound to parameters of the group being removed.
// The engine is erased at the same index as the line so that the later lines keep their own
// engines, and the remaining objects are then rebuilt.
void cTextArray::RemoveCurrent() {
    const int32_t index = Value();
    if (index < 0 || index >= ChildCount())
        return;
    mOwner->ClearHud(mOwner->Hud());
    mOwner->RemoveLineEngine(index);
    cParameterGroupArray::RemoveCurrent();
    if (mOwner->Hud() != nullptr)
        mOwner->BuildHud(mOwner->Hud());
}

// Restarts the numbering, so the next line is number 1 again. Engines and on-screen objects are
// not touched here; Reset clears them around this call.
void cTextArray::RemoveAll() {
    cParameterGroupArray::RemoveAll();
    mNextNumber = 1;
}

} // namespace nFSFMultiLineSimpleTextLOCAL

using nFSFMultiLineSimpleTextLOCAL::cTextArray;

const cGUID& cFSFMultiLineSimpleText::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("04327068-2B9D-11D6-8378-00105AAFAAAB");
    return id;
}

const cGUID& cFSFMultiLineSimpleText::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("04335D20-2B9D-11D6-8FCB-00105AAFAAAB");
    return id;
}

void cFSFMultiLineSimpleText::Register() {
    RegisterFilterClassAndBin<cFSFMultiLineSimpleText>(cWString(u"MultiLineSimpleText"));
}

// Returns null instead of throwing when there is no memory for the filter object itself.
cFilter* cFSFMultiLineSimpleText::Create(cFilterStack* stack) {
    return new (std::nothrow) cFSFMultiLineSimpleText(stack);
}

// Creates the parameters and keeps pointers to the ones whose changes or values the other methods
// need. The value and name lists are filled in pairs, because an entry is matched to its name by
// position.
cFSFMultiLineSimpleText::cFSFMultiLineSimpleText(cFilterStack* stack)
    : cFilter(stack, cWString(u"MultiLineSimpleText"), GetLocalizedText(kTextMultiLineName), true) {
    cValueArray<int32_t> importValues;
    cWStringList importNames;
    importValues.Append(kImportFile);
    importNames.Append(GetLocalizedText(kTextMultiLineImportFile));
    importValues.Append(kImportClipboard);
    importNames.Append(GetLocalizedText(kTextMultiLineImportClipboard));
    mImport = new cParameterAction(this, GetLocalizedText(kTextMultiLineImport), 0, importValues, importNames,
                                   kMultiLineMenuStyle, cWString());
    AddParameter(mImport);

    cValueArray<int32_t> editValues;
    cWStringList editNames;
    editValues.Append(eHudEditsHandles);
    editNames.Append(GetLocalizedText(kTextMultiLineHandles));
    editValues.Append(eHudEditsText);
    editNames.Append(GetLocalizedText(kTextMultiLineTyping));
    mHudEdits =
        new cParameterEnum<eHudEdits>(this, GetLocalizedText(kTextMultiLineEditMode), eHudEditsHandles, editValues,
                                      editNames, kMultiLineButtonsStyle, GetLocalizedText(kTextMultiLineEditModeTip));
    AddParameter(mHudEdits);

    cValueArray<int32_t> alignValues;
    cWStringList alignNames;
    cPointerArray alignIcons;
    // The row break goes into all three lists too, with a null icon, so that value, name and icon
    // keep the same position.
    for (const cAlignEntry& entry : kAlignEntries) {
        alignValues.Append(entry.value);
        alignNames.Append(entry.text != 0 ? GetLocalizedText(entry.text) : cWString(u"/"));
        cRGBABlock* icon = entry.icon != nullptr ? LoadIconCopy(cWString(entry.icon)) : nullptr;
        // The filter owns the loaded copies and deletes them in its destructor; the action
        // receives the bare pointers.
        if (icon != nullptr)
            mAlignIcons.push_back(icon);
        alignIcons.Append(icon);
    }
    mAlign = new cParameterAction(this, cWString(), 0, alignValues, alignNames, alignIcons, kActionStyleIcons,
                                  GetLocalizedText(kTextMultiLineAlignTip));
    AddParameter(mAlign);

    mLines = new cTextArray(this);
    AddParameter(mLines);
    AddParameter(new cParameterSeparator(this, 0));

    cValueArray<int32_t> scrollValues;
    cWStringList scrollNames;
    // Gives the values 0, 1 and 2 the names 44041, 44042 and 44043. The values are read back as
    // eScrollMode, so their order has to follow that enum.
    for (int32_t i = 0; i < 3; ++i) {
        scrollValues.Append(i);
        scrollNames.Append(GetLocalizedText(44041 + uint32_t(i)));
    }
    mScrollMode =
        new cParameterEnum<eScrollMode>(this, GetLocalizedText(kTextMultiLineScroll), eScrollModeNone, scrollValues,
                                        scrollNames, 0, GetLocalizedText(kTextMultiLineScrollTip));
    AddParameter(mScrollMode);
    // A percentage from 0 to 100; ComputeScroll multiplies by 0.01 to turn it into a fraction of
    // the way.
    mScrollPosition = new cParameterBoundedDouble(this, GetLocalizedText(kTextMultiLineScrollPosition), 0.0, 0.0, 100.0,
                                                  false, 0, 0, GetLocalizedText(kTextMultiLineScrollPositionTip),
                                                  GetLocalizedText(kTextMultiLinePercent), 1.0);
    AddParameter(mScrollPosition);
}

cFSFMultiLineSimpleText::~cFSFMultiLineSimpleText() {
    DeleteEngines();
    for (cRGBABlock* icon : mAlignIcons)
        delete icon;
}

cFilter* cFSFMultiLineSimpleText::NewInstance() {
    return Create(Stack());
}

// Afterwards LineEngine returns null for any index, and Render copies the source unchanged until
// engines are added again.
void cFSFMultiLineSimpleText::DeleteEngines() {
    mEngines.clear();
}

// Replaces the present lines with the saved ones while keeping engines and on-screen objects
// matched to them.
bool cFSFMultiLineSimpleText::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    // While this is set OnImport returns at once, so a change of the import parameter during
    // loading opens no file dialog and adds no lines.
    mLoading = 1;
    // The saved lines replace the present ones, and their engines with them.
    ClearHud(Hud());
    DeleteEngines();
    const bool loaded = cFilter::Load(file, folder, section);
    // Lines the array dropped while loading leave their engines behind: one per line, in order.
    while (int32_t(mEngines.size()) > mLines->ChildCount())
        mEngines.erase(mEngines.begin());
    mLoading = 0;
    // BuildHud returns at once if objects were already added for lines created during loading.
    if (Hud() != nullptr)
        BuildHud(Hud());
    return loaded;
}

// Handles the position of a line and no other parameter: it goes to the middle of the clip, 960,
// 540 for 1920 by 1080, not to the place where new lines start. Without a current project nothing
// changes.
void cFSFMultiLineSimpleText::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    for (int32_t i = 0; i < mLines->ChildCount(); ++i) {
        const cTextLineParameters line = mLines->Line(i);
        if (line.position != nullptr && parameter == line.position) {
            line.position->SetValue(cPathPoint2D{clip->mWidth / 2.0, clip->mHeight / 2.0, 0});
            return;
        }
    }
}

// The order matters: the on-screen objects refer to the lines' parameters and must go before the
// lines do.
void cFSFMultiLineSimpleText::Reset() {
    cFilter::Reset();
    ClearHud(Hud());
    mLines->RemoveAll();
    DeleteEngines();
    if (cMetaHudContext* context = Hud())
        context->Redraw();
}

// Scroll mode and position need no handler, because ComputeScroll reads them afresh for every
// rendering.
void cFSFMultiLineSimpleText::ParameterListChanged(cParameter* parameter) {
    cFilter::ParameterListChanged(parameter);
    if (parameter == mImport)
        OnImport();
    else if (parameter == mHudEdits)
        OnHudEditsChanged();
    else if (parameter == mAlign)
        OnAlign();
    else if (parameter == mLines)
        OnLinesChanged();
}

// Null means either an index out of range or a line for which no engine could be made, so callers
// have to test the result.
nRender8::cEnhancedText* cFSFMultiLineSimpleText::LineEngine(int32_t index) const {
    if (index < 0 || index >= int32_t(mEngines.size()))
        return nullptr;
    return mEngines[size_t(index)].get();
}

// Makes an engine from the line's present values, prepared for measuring and without needing a
// source picture. An incomplete line gives null.
std::unique_ptr<nRender8::cEnhancedText> cFSFMultiLineSimpleText::CreateLineEngine(int32_t index) const {
    const cTextLineParameters line = mLines->Line(index);
    if (!line.Complete())
        return nullptr;
    cTextLineFills fills;
    fills.PrepareToMeasure(line);
    return fills.MakeEngine(line, 0, 0, 1.0, 0);
}

// Expects the new line to be in the list already. A null engine is appended as well: leaving it
// out would shift the engines of later lines against their lines.
void cFSFMultiLineSimpleText::AppendLineEngine() {
    mEngines.push_back(CreateLineEngine(mLines->ChildCount() - 1));
}

void cFSFMultiLineSimpleText::RemoveLineEngine(int32_t index) {
    if (index >= 0 && index < int32_t(mEngines.size()))
        mEngines.erase(mEngines.begin() + index);
}

// Sets the engine up from the current values with no scroll, a pixel aspect of 1.0 and field 0.
// The result stays in the engine, where GetBounds and GetGlyphPositions read it afterwards.
void cFSFMultiLineSimpleText::MeasureLine(int32_t index) {
    nRender8::cEnhancedText* engine = LineEngine(index);
    const cTextLineParameters line = mLines->Line(index);
    if (engine == nullptr || !line.Complete())
        return;
    cTextLineFills fills;
    fills.PrepareToMeasure(line);
    fills.Configure(*engine, line, 0, 0, 1.0, 0);
}

// Needs mUnionBox (left, top, right, bottom) to be filled first. The text enters at the bottom or
// right edge at 0 percent and has just left at the opposite edge at 100.
void cFSFMultiLineSimpleText::ComputeScroll(int32_t width, int32_t height) {
    const double p = mScrollPosition->Value();
    mScrollX = mScrollY = 0;
    switch (mScrollMode->Value()) {
    case eScrollModeVertical:
        // With height 1000, top 200 and bottom 400, position 0 gives 800 and puts the top at 1000,
        // just below the picture. Position 50 gives 200, and position 100 gives -400, which puts
        // the bottom at 0.
        mScrollY = (height - mUnionBox[1]) - p * (height + mUnionBox[3] - mUnionBox[1]) * 0.01;
        break;
    case eScrollModeHorizontal:
        mScrollX = (width - mUnionBox[0]) - p * (width + mUnionBox[2] - mUnionBox[0]) * 0.01;
        break;
    default:
        break;
    }
}

// Does nothing unless both pictures have pixels and the same size. Otherwise the destination ends
// up as a copy of the source with the lines drawn on it.
void cFSFMultiLineSimpleText::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // Taking the smaller count keeps the index valid in both lists should they differ.
    const int32_t count = std::min<int32_t>(int32_t(mEngines.size()), mLines->ChildCount());
    if (count == 0) {
        cRGBABlock::CopyPixelsTo(source, destination);
        return;
    }
    const int32_t width = destination->Width(), height = destination->Height();
    // Measuring comes before drawing because the scroll offset of each line depends on the box
    // around the lines together.
    for (int32_t i = 0; i < count; ++i)
        MeasureLine(i);
    for (int32_t i = 0; i < count; ++i) {
        cPoint2D topLeft, bottomRight;
        if (mEngines[size_t(i)] == nullptr)
            continue;
        mEngines[size_t(i)]->GetBounds(width, height, &topLeft, &bottomRight);
        if (i == 0) {
            mUnionBox[0] = topLeft.x, mUnionBox[1] = topLeft.y, mUnionBox[2] = bottomRight.x,
            mUnionBox[3] = bottomRight.y;
            continue;
        }
        mUnionBox[0] = std::min(mUnionBox[0], topLeft.x);
        mUnionBox[1] = std::min(mUnionBox[1], topLeft.y);
        mUnionBox[2] = std::max(mUnionBox[2], bottomRight.x);
        mUnionBox[3] = std::max(mUnionBox[3], bottomRight.y);
    }
    cMask16Block scratch(width, height, 0);
    ComputeScroll(width, height);
    // The copy is made before the scratch mask is checked, so the picture still passes through
    // when the mask has no memory.
    cRGBABlock::CopyPixelsTo(source, destination);
    if (!scratch.HasSamples())
        return;
    int32_t pass = 0;
    ForEachField(*this, context, [&](int32_t field) {
        // The second field is at its own time: the scroll position is read again, the box is kept.
        if (pass++ > 0)
            ComputeScroll(width, height);
        // Lines are drawn in list order into the same destination, so a later line covers an
        // earlier one where they overlap. The untouched source is passed along for preparing the
        // fills.
        for (int32_t i = 0; i < count; ++i)
            RenderLine(i, source, destination, field, context, &scratch);
        return true;
    });
}

// Draws one line for one field. Any missing piece, such as the engine, a parameter, a fill or a
// work buffer, skips this line and leaves the others to be drawn.
void cFSFMultiLineSimpleText::RenderLine(int32_t index, const cRGBABlock* source, cRGBABlock* destination,
                                         int32_t field, cFilterRenderContext& context, cMask16Block* scratch) {
    nRender8::cEnhancedText* engine = LineEngine(index);
    const cTextLineParameters line = mLines->Line(index);
    if (engine == nullptr || !line.Complete())
        return;
    cTextLineFills fills;
    if (!fills.PrepareToDraw(line, source, context))
        return;
    // Measuring left the engine without scroll and with an aspect of 1.0, so it is set up again
    // with the real offset, pixel aspect and field.
    fills.Configure(*engine, line, mScrollX, mScrollY, context.PixelAspect, field);
    cMask16Block* mask = context.WorkMask();
    cRGBABlock* work = context.WorkImage();
    if (mask == nullptr || work == nullptr)
        return;
    // The work mask is shared by the lines, and without clearing it the shapes of the previous
    // line would still be in it.
    mask->Clear();
    engine->Render(destination, work, mask, scratch);
}

// Adds a copy of the last line, so imported lines inherit its look and are placed by the steps,
// then replaces its text and justification. Returns false once the user has asked to stop; the
// caller then ends its loop and the lines added so far stay.
bool cFSFMultiLineSimpleText::AppendImportedLine(const cWString& text) {
    mLines->CreateItem(cTextArray::kKindCopy);
    const cTextLineParameters line = mLines->Line(mLines->ChildCount() - 1);
    if (line.Complete()) {
        line.text->SetValue(text);
        line.justification->SetValue(nRender8::cEnhancedText::kStart);
    }
    return !IsUserBreak();
}

// Dispatches on the chosen source. Leaving the file dialog without a choice changes nothing.
void cFSFMultiLineSimpleText::OnImport() {
    if (mLoading != 0)
        return;
    if (mImport->Value() == kImportFile) {
        cFileBrowser chooser = cFileBrowser::cFileBrowserAtDrive();
        chooser.SetTitle(cWString(u"Import TXT File"));
        chooser.SetPattern(cWString(u"TXT"), cWString(u"*.txt"));
        chooser.SetDirectory(cWString());
        if (!chooser.Run(1))
            return;
        ImportTextFile(cFilePath(chooser.GetPath()));
    } else if (mImport->Value() == kImportClipboard) {
        ImportText(GetClipboardText());
    }
}

// Returns false when the file cannot be opened or its content is rejected, before any line has
// been added. A user break still returns true, with the lines imported up to then.
bool cFSFMultiLineSimpleText::ImportTextFile(const cFilePath& path) {
    const cNarrowText name(path.GetText(), true);
    FILE* file = std::fopen(name.Data(), "rt");
    if (file == nullptr)
        return false;
    // No more than the reads take is read: at most 500 lines of at most 4094 bytes each.
    constexpr size_t kMostBytes = size_t(kImportMaxReads) * size_t(kImportMaxLineBytes);
    // The four extra bytes leave room for a byte-order mark, so a full-length text is not
    // shortened when the mark is taken off. The string is then cut to the number of bytes really
    // read.
    std::string bytes(kMostBytes + 4, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    // A byte-order mark names the encoding; without one the text is the narrow code page's (UTF-8 here).
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)
        bytes = Utf16ToUtf8(bytes, 2, false);
    else if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF)
        bytes = Utf16ToUtf8(bytes, 2, true);
    else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    if (bytes.size() > kMostBytes)
        bytes.resize(kMostBytes);
    // A NUL byte or a broken UTF-8 form is not text: nothing is added and the user hears why.
    if (bytes.find('\0') != std::string::npos || !IsValidUTF8(bytes.c_str())) {
        const cWString message = GetLocalizedText(kTextMultiLineDamaged);
        nBase::nUserInteraction::WarningDefaultButton(message + u"\n" + path.GetText());
        return false;
    }
    ClearHud(Hud());
    size_t at = 0;
    for (int32_t read = 0; read < kImportMaxReads && at < bytes.size(); ++read) {
        // The newline belongs to the piece: in "ab\ncd" the first piece ends at 3 and the second,
        // which has no newline, at 5. A line over the limit goes on in the next piece, so 5000
        // bytes become two text lines of 4094 and 906 bytes, if no character is split.
        size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end + 1;
        end = std::min(end, at + size_t(kImportMaxLineBytes));
        // A cut inside a UTF-8 form moves back to the form's start.
        while (end > at + 1 && end < bytes.size() && (uint8_t(bytes[end]) & 0xC0) == 0x80)
            --end;
        std::string piece = bytes.substr(at, end - at);
        at = end;
        // Takes the line end off, so "ab\r\n" becomes "ab". An empty line in the file stays an
        // empty text line.
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
        if (!piece.empty() && piece.back() == '\r')
            piece.pop_back();
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
        if (!AppendImportedLine(ExpandTabs(MultiByteToWString(piece.c_str(), 0))))
            break;
    }
    // Rebuilds the on-screen objects from the finished lines, since CreateItem made them before
    // the imported text was set.
    OnHudEditsChanged();
    return true;
}

// Turns each clipboard line into a text line. Returns false and leaves everything as it is when
// nothing remains after the carriage returns are dropped.
bool cFSFMultiLineSimpleText::ImportText(const cWString& clipboard) {
    cWString text;
    for (int32_t i = 0; i < clipboard.Length(); ++i)
        if (clipboard.Text()[i] != u'\r')
            text += clipboard.Text()[i];
    text = ExpandTabs(text);
    if (text.IsEmpty())
        return false;
    ClearHud(Hud());
    int32_t start = 0;
    // "a\n\nb" gives three lines, the middle one empty, while a newline at the very end adds no
    // further line.
    while (start < text.Length()) {
        int32_t end = start;
        while (end < text.Length() && text.Text()[end] != u'\n')
            ++end;
        if (!AppendImportedLine(cWString(text.Text() + start, end - start)))
            break;
        start = end + 1;
    }
    // CreateItem added objects before each line had its text, so they are thrown away and built
    // anew.
    if (Hud() != nullptr) {
        ClearHud(Hud());
        BuildHud(Hud());
    }
    return true;
}

// The kind of on-screen object depends on the editing mode, so they are all replaced. Clearing
// first is required because BuildHud returns at once while objects exist.
void cFSFMultiLineSimpleText::OnHudEditsChanged() {
    if (Hud() == nullptr)
        return;
    ClearHud(Hud());
    BuildHud(Hud());
    OnLinesChanged();
}

// Gives left, top, right and bottom of the upright box around a line, or zeros without an engine.
// It reads what the engine last measured, so MeasureLine has to run first.
void cFSFMultiLineSimpleText::LineBox(int32_t index, double box[4]) {
    box[0] = box[1] = box[2] = box[3] = 0;
    nRender8::cEnhancedText* engine = LineEngine(index);
    if (engine == nullptr)
        return;
    cPoint2D origin, advance, ascent;
    engine->GetGlyphPositions(origin, advance, ascent, nullptr);
    // A turned or slanted line is a parallelogram, so all four corners count. Origin (100, 200),
    // advance (50, 0) and ascent (0, -30) give the box 100, 170, 150, 200.
    const cPoint2D corners[4] = {origin, origin + advance, origin + ascent, origin + advance + ascent};
    box[0] = box[2] = corners[0].x;
    box[1] = box[3] = corners[0].y;
    for (const cPoint2D& c : corners) {
        box[0] = std::min(box[0], c.x);
        box[1] = std::min(box[1], c.y);
        box[2] = std::max(box[2], c.x);
        box[3] = std::max(box[3], c.y);
    }
}

void cFSFMultiLineSimpleText::OnAlign() {
    const int32_t value = mAlign->Value();
    const int32_t c = mLines->Value();
    const int32_t n = mLines->ChildCount();
    if (value >= 1 && value <= 6) {
        if (c < 0 || c >= n)
            return;
        const cTextLineParameters current = mLines->Line(c);
        // The centre and middle entries copy the current line's x or y position to the others; the
        // text boxes play no part, so no measuring is needed.
        if (value == 2 || value == 5) {
            if (n < 2)
                return;
            for (int32_t i = 0; i < n; ++i) {
                const cTextLineParameters line = mLines->Line(i);
                if (i == c || line.position == nullptr)
                    continue;
                cPathPoint2D at = line.position->Value();
                (value == 2 ? at.x : at.y) = value == 2 ? current.position->Value().x : current.position->Value().y;
                line.position->SetValue(at);
            }
            return;
        }
        // Edges: the boxes of the lines' present values.
        for (int32_t i = 0; i < n; ++i)
            MeasureLine(i);
        // Index into the box: value 1 takes left (0), 3 right (2), 4 top (1) and 6 bottom (3).
        const int32_t edge = value == 1 ? 0 : value == 3 ? 2 : value == 4 ? 1 : 3;
        double target[4];
        LineBox(c, target);
        for (int32_t i = 0; i < n; ++i) {
            const cTextLineParameters line = mLines->Line(i);
            if (i == c || line.position == nullptr)
                continue;
            double box[4];
            LineBox(i, box);
            // Moves the position by the distance between the edges, as the position need not lie
            // on the edge itself. A target left of 100 and a box left of 130 shift the line by
            // -30.
            cPathPoint2D at = line.position->Value();
            (edge == 0 || edge == 2 ? at.x : at.y) += target[edge] - box[edge];
            line.position->SetValue(at);
        }
        return;
    }
    if (value < 7 || value > 9)
        return;
    if (value == 7 || value == 9) {
        // The request works on a copy, so cancelling keeps the old step and moves no line.
        double step = mLineStepX;
        if (RequestReal(GetLocalizedText(kTextMultiLineStepX), &step, -1000000, 1000000) != 0)
            return;
        mLineStepX = step;
    }
    if (value == 8 || value == 9) {
        double step = mLineStepY;
        if (RequestReal(GetLocalizedText(kTextMultiLineStepY), &step, -1000000, 1000000) != 0)
            return;
        mLineStepY = step;
    }
    // With fewer than two lines there is nothing to space out, but the steps are already stored
    // and CreateItem uses them for the next copied line.
    if (n < 2)
        return;
    const cPathPoint2D first = mLines->Line(0).position->Value();
    // Counted from the first line, whichever line is current: with x = 100 and a step of 20 the
    // third line lands at 140. Earlier uneven spacing therefore disappears.
    for (int32_t i = 1; i < n; ++i) {
        const cTextLineParameters line = mLines->Line(i);
        cPathPoint2D at = line.position->Value();
        if (value == 7 || value == 9)
            at.x = first.x + i * mLineStepX;
        if (value == 8 || value == 9)
            at.y = first.y + i * mLineStepY;
        line.position->SetValue(at);
    }
}

// Turns editing on for the text object bound to the current line and off for the other text
// objects. In handles mode the cast finds no text object and the call just redraws.
void cFSFMultiLineSimpleText::OnLinesChanged() {
    auto* hud = dynamic_cast<cMetaHudContext*>(Hud());
    if (hud == nullptr)
        return;
    const cTextLineParameters current = mLines->Line(mLines->Value());
    for (cMetaObject* object : mHudObjects)
        if (auto* text = dynamic_cast<cMetaEnhancedText*>(object))
            text->SetEditing(current.text != nullptr && text->IsBoundTo(current.text));
    hud->Redraw();
}

// The copy is taken from the last line, even if another one is being edited, and its text is then
// emptied. The new line becomes the current one, and mEditorRefresh makes the next DrawHud set the
// editing marks again.
void cFSFMultiLineSimpleText::OnNewLine() {
    mEditorRefresh = 1;
    mLines->CreateItem(cTextArray::kKindCopy);
    const int32_t last = mLines->ChildCount() - 1;
    const cTextLineParameters line = mLines->Line(last);
    if (line.text != nullptr)
        line.text->SetValue(cWString());
    mLines->SetValue(last);
    mLines->NotifyChanged(0);
    OnLinesChanged();
}

void cFSFMultiLineSimpleText::OnStepLine(int32_t step) {
    const int32_t n = mLines->ChildCount();
    if (n == 0)
        return;
    mEditorRefresh = 1;
    const int32_t c = mLines->Value();
    mLines->SetValue(((c + n + step) % n + n) % n);
    mLines->NotifyChanged(0);
    OnLinesChanged();
}

// Finds the object's line through mHudOwners, which holds the line's group at the same position as
// the object. The group is looked up among the present lines to get its index, and picking a part
// of the line already selected changes nothing.
void cFSFMultiLineSimpleText::OnHudObjectPicked(cMetaObject& object) {
    for (size_t k = 0; k < mHudObjects.size(); ++k) {
        if (mHudObjects[k] != &object)
            continue;
        for (int32_t i = 0; i < mLines->ChildCount(); ++i) {
            if (mLines->Child(i) != mHudOwners[k])
                continue;
            if (mLines->Value() != i) {
                mLines->SetValue(i);
                mLines->NotifyChanged(0);
                OnLinesChanged();
            }
            return;
        }
        return;
    }
}

// Carries out the refresh requested by OnNewLine and OnStepLine before the objects are drawn. In
// handles mode the request stays pending.
void cFSFMultiLineSimpleText::DrawHud(cMetaHudContext* context) {
    if (mHudEdits->Value() == eHudEditsText && mEditorRefresh != 0) {
        const cTextLineParameters current = mLines->Line(mLines->Value());
        for (cMetaObject* object : mHudObjects)
            if (auto* text = dynamic_cast<cMetaEnhancedText*>(object))
                text->SetEditing(current.text != nullptr && text->IsBoundTo(current.text));
        mEditorRefresh = 0;
    }
    cFilter::DrawHud(context);
}

// The lists and the flag are reset without deleting any object; a flag still set from before would
// make BuildHud leave the new context empty.
cMetaHudContext* cFSFMultiLineSimpleText::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    mHudObjects.clear();
    mHudOwners.clear();
    mHudBuilt = 0;
    BuildHud(context);
    return context;
}

// The flag is set in AddLineHud, so it stays 0 while no line has produced an object and a later
// call tries again.
void cFSFMultiLineSimpleText::BuildHud(cMetaContext* context) {
    if (mHudBuilt != 0)
        return;
    for (int32_t i = 0; i < mLines->ChildCount(); ++i)
        AddLineHud(context, i);
}

// Adds the objects for one line: a single text editor in typing mode, or a position, a size and an
// angle handle otherwise. They share the picked callback, so touching any of them selects the
// line.
void cFSFMultiLineSimpleText::AddLineHud(cMetaContext* context, int32_t index) {
    if (dynamic_cast<cMetaHudContext*>(context) == nullptr)
        return;
    const cTextLineParameters line = mLines->Line(index);
    if (!line.Complete())
        return;
    const tMetaCallable picked = [this](cMetaObject& object) { OnHudObjectPicked(object); };
    // Object and owner are appended together; OnHudObjectPicked relies on both lists having the
    // same order.
    auto add = [&](cMetaObject* object) {
        context->AddMetaObject(object);
        mHudObjects.push_back(object);
        mHudOwners.push_back(mLines->Child(index));
    };
    if (mHudEdits->Value() == eHudEditsText) {
        cMetaTextBinding binding;
        binding.text = line.text;
        binding.font = line.font;
        binding.position = line.position;
        binding.size = line.size;
        binding.percent[0] = line.xScale;
        binding.percent[1] = line.spacing;
        binding.percent[2] = line.slant;
        binding.percent[3] = line.advanceScale;
        binding.angle = line.angle;
        binding.justification = line.justification;
        add(new cMetaEnhancedText(
            line.text, binding, picked, [this](int32_t step) { OnStepLine(step); }, [this] { OnNewLine(); }));
    } else {
        auto* path = new cMetaPath(line.position, mLines->Child(index)->Name(), 0, picked);
        path->SetEnabled(1);
        add(path);
        add(new cMetaSizeHeight(line.position, line.size, picked));
        const int32_t plainArrow = 0;
        add(new cMetaAngle(line.position, line.angle, plainArrow, picked));
    }
    mHudBuilt = 1;
}

// Takes the recorded objects out of the context and deletes them, then empties the lists and lets
// BuildHud work again. With a null context the cast gives null, so nothing is deleted and just the
// records are reset.
void cFSFMultiLineSimpleText::ClearHud(cMetaContext* context) {
    if (mHudBuilt != 0)
        if (auto* hud = dynamic_cast<cMetaHudContext*>(context))
            for (cMetaObject* object : mHudObjects)
                delete hud->RemoveMetaObject(object);
    mHudObjects.clear();
    mHudOwners.clear();
    mHudBuilt = 0;
}

} // namespace nFilterStack
