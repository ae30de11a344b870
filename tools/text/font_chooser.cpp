// The font chooser: four lists side by side (families, the chosen family's styles and scripts, sizes), a field above
// each, the tool's text previewed below in the chosen font, and OK and Cancel. Its placement is kept in the
// configuration section "FontPanel".
#include "tools/text/font_chooser.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "image/vector_font_list.h"
#include "tools/framework/paint_context.h"
#include "tools/text/text_tool.h"

namespace nFontChooser {

// The codes with which the requester calls ChooserEvent. What the data pointer refers to depends
// on the code, so OnEvent casts it branch by branch: a cAILayoutRect for size limits, a
// cStringChangeRecord for typing, a cAIScrollEvent for scrolling.
constexpr uint32_t kChooserEventSaveState = 99;
constexpr uint32_t kChooserEventClosed = 101;
constexpr uint32_t kChooserEventResized = 105;
constexpr uint32_t kChooserEventTyped = 106;
constexpr uint32_t kChooserEventSizeLimits = 107;
constexpr uint32_t kChooserEventAction = 201;
constexpr uint32_t kChooserEventStep = 212;
constexpr uint32_t kChooserEventScrollMove = 213;
constexpr uint32_t kChooserEventScrollEnd = 214;
constexpr uint32_t kChooserEventKeys = 230;

constexpr uint32_t kChooserTextTitle = 9524285;
constexpr uint32_t kChooserTextFamilies = 9524288;
constexpr uint32_t kChooserTextStyles = 9524289;
constexpr uint32_t kChooserTextScripts = 9524290;
constexpr uint32_t kChooserTextSizes = 9524291;
constexpr uint32_t kChooserTextOk = 1005;
constexpr uint32_t kChooserTextCancel = 1006;
constexpr uint32_t kChooserFlags = 0x2000040;
constexpr char16_t kChooserSection[] = u"FontPanel";

// Positions and sizes are given for interface scale 1. SavePlacement divides by the scale to get
// back to these units, and the size limit event multiplies by it.
constexpr int32_t kChooserDefaultX = 160;
constexpr int32_t kChooserDefaultY = 200;
constexpr int32_t kChooserDefaultWidth = 573;
constexpr int32_t kChooserDefaultHeight = 382;
constexpr int32_t kChooserMinimumWidth = 573;
constexpr int32_t kChooserMinimumHeight = 246;
constexpr int32_t kChooserRowHeight = 17;
constexpr int32_t kChooserSizeColumn = 102;
constexpr int32_t kChooserScrollerWidth = 12;
constexpr int32_t kChooserButtonWidth = 75;
constexpr int32_t kChooserPreviewHeight = 72;

// This array and the ones below for frames, scrollers, rows and titles run in parallel. Their
// index is the list number used throughout: 0 families, 1 styles, 2 scripts, 3 sizes.
constexpr int32_t kChooserFieldIds[4] = {kFontChooserFamilyField, kFontChooserStyleField, kFontChooserScriptField,
                                  kFontChooserSizeField};
constexpr int32_t kChooserFrameIds[4] = {3, 8, 13, 19};
constexpr int32_t kChooserScrollerIds[4] = {kFontChooserFamilyScroller, kFontChooserStyleScroller,
                                     kFontChooserScriptScroller, kFontChooserSizeScroller};
// Holds the id of each list's first row; row k has that id plus k. The ids of two lists therefore
// have to lie further apart than the number of visible rows, or a click would be taken for the
// wrong list.
constexpr int32_t kChooserRowIds[4] = {kFontChooserFamilyRows, kFontChooserStyleRows, kFontChooserScriptRows,
                                kFontChooserSizeRows};
constexpr int32_t kChooserTitleIds[4] = {1, 6, 11, 16};

constexpr double kChooserSizes[kFontChooserSizeCount] = {6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24,
                                                  26, 28, 32, 36, 40, 44, 48, 54, 60, 66, 72, 80, 88, 96};

// The current choice, kept outside the chooser so that it outlives the window and the next chooser
// opens on it. Style and script are positions within the lists of the chosen family and mean
// nothing without it.
cFontChooserState gChooserState;
// Set only while RunFontChooserModal runs; it points at a local object of that function.
cFontChooser* gOpenChooser = nullptr;

const cWString& ChooserText(uint32_t id) {
    // One string per thread, overwritten by the next call, so two results must not be held by
    // reference at the same time.
    static thread_local cWString text;
    text = GetLocalizedText(id);
    return text;
}

double ClampChooserSize(double size) {
    // NaN and infinities become 4, because std::clamp would pass a NaN through. Finite sizes are
    // limited: 2 becomes 4 and 5000 becomes 3072.
    return std::isfinite(size) ? std::clamp(size, 4.0, 3072.0) : 4.0;
}

// The number of items and the selected position of a list.
int32_t ChooserItemCount(int32_t list) {
    switch (list) {
    case 0:
        return GetVectorFontCount();
    case 1:
        return GetVectorFontStyleCount(gChooserState.family);
    // Depends on the chosen family, so the count changes with each SelectFamily that takes another
    // one.
    case 2:
        return GetVectorFontScriptCount(gChooserState.family);
    default:
        return kFontChooserSizeCount;
    }
}

// The tolerance lets a size that went through text or arithmetic still find its row. A size that
// is not listed, such as 17, gives -1: no row is then marked and the list does not scroll to it.
int32_t ChooserSizePosition(double size) {
    for (int32_t i = 0; i < kFontChooserSizeCount; ++i) {
        if (std::fabs(kChooserSizes[i] - size) < 0.001) {
            return i;
        }
    }
    return -1;
}

int32_t ChooserSelected(int32_t list) {
    switch (list) {
    case 0:
        return gChooserState.family;
    case 1:
        return gChooserState.style;
    case 2:
        return gChooserState.script;
    default:
        return ChooserSizePosition(gChooserState.size);
    }
}

cWString ChooserItemName(int32_t list, int32_t index) {
    switch (list) {
    case 0:
        return GetFontFamilyName(index);
    case 1:
        return GetVectorFontStyle(gChooserState.family, index);
    case 2:
        return GetVectorFontScript(gChooserState.family, index);
    default:
        // The format prints whole sizes without decimals, 12 rather than 12.000000. An index
        // outside the table, such as the -1 of an unlisted size, gives an empty name.
        return index >= 0 && index < kFontChooserSizeCount ? cWString::Format(u"%g", kChooserSizes[index]) : cWString();
    }
}

// The clip's background behind the preview: its plain colour, its checkerboard of 16-pixel squares, or white.
void FillChooserBackground(cRGBABlock& canvas) {
    const cMultiProject* clip = GetCurrentProject();
    const uint32_t mode = clip != nullptr ? clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask : 0;
    // The colour has blue in its lowest byte: 0xFF8040 gives blue 0x40, green 0x80 and red 0xFF.
    // Alpha is always set to 255, so the text is later blended onto an opaque ground.
    const auto pixel = [](uint32_t argb) {
        return cRGBAPixel{uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), 255};
    };
    const cRGBAPixel white{255, 255, 255, 255};
    for (int32_t y = 0; y < canvas.mHeight; ++y) {
        for (int32_t x = 0; x < canvas.mWidth; ++x) {
            cRGBAPixel colour = white;
            if (mode == cMultiProject::kBackgroundPlain) {
                colour = pixel(clip->mBackgroundColor1);
            } else if (mode == cMultiProject::kBackgroundChecker) {
                // The squares alternate with the parity of their column and row: pixel 20, 5 is in
                // square 1, 0 and takes the second colour, pixel 20, 20 in square 1, 1 takes the
                // first.
                colour = pixel(((x / 16 + y / 16) & 1) == 0 ? clip->mBackgroundColor1 : clip->mBackgroundColor2);
            }
            canvas.At(x, y) = colour;
        }
    }
}

// The name as a list row shows it: whole when it fits the row, else shortened as a pop-up field shortens its choice.
cWString ChooserRowText(cAIRequester* requester, int32_t row, const cWString& name) {
    const cAIButton* gadget = cAIRequester::FindGadget(requester, row);
    if (gadget == nullptr)
        return name;
    // The edges are inclusive, hence the + 1. A row from 0 to 99 with UiScale(4) equal to 4 leaves
    // 100 - 8 - 2 = 90 for the text. Without any room the name is returned whole.
    const int32_t room = gadget->mX2 - gadget->mX1 + 1 - 2 * UiScale(4) - 2;
    return room > 0 ? FitTextWithEllipsis(name, room) : name;
}

int64_t ChooserEvent(cAIRequester* requester, uint32_t code, void* data) {
    // The user data is null until the constructor has set it and again once the chooser has let go
    // of the requester; events arriving then get the same answer, 1, that OnEvent gives.
    auto* chooser = static_cast<cFontChooser*>(cAIRequester::GetUserData(requester));
    return chooser != nullptr ? chooser->OnEvent(code, data) : 1;
}

} // namespace nFontChooser

using namespace nFontChooser;


cFontChooserState& GetFontChooserState() {
    return gChooserState;
}

double GetFontChooserSize(int32_t index) {
    // 0 stands for an index outside the table, as no listed size is 0.
    return index >= 0 && index < kFontChooserSizeCount ? kChooserSizes[index] : 0.0;
}

cFontChooser* GetOpenFontChooser() {
    return gOpenChooser;
}

cFontChooser::cFontChooser(cPaintContext* ctx, cTextTool* tool)
    : mContext(ctx), mTool(tool), mPlacement{false, kChooserDefaultX, kChooserDefaultY, kChooserDefaultWidth, kChooserDefaultHeight} {
    for (int32_t list = 0; list < 4; ++list) {
        // Leaves two rows above the selected one: item 10 makes the list start at 8. A selection
        // near the top, or none (-1), starts it at 0. Layout fills the rows from these values, so
        // they have to be set first.
        mFirst[list] = std::max(0, ChooserSelected(list) - 2);
    }
    const cWString section(kChooserSection);
    auto read = [&](const char16_t* key, int32_t fallback) {
        // A missing or empty entry takes the default.
        const cWString text = GetConfigString(section, cWString(key), cWString());
        return text.IsEmpty() ? fallback : text.ToInt();
    };
    mPlacement.x = read(u"WIN_X", kChooserDefaultX);
    mPlacement.y = read(u"WIN_Y", kChooserDefaultY);
    // A stored width below the minimum is raised, for example 300 to 573; the position is taken as
    // stored.
    mPlacement.width = std::max(read(u"WIDTH", kChooserDefaultWidth), kChooserMinimumWidth);
    mPlacement.height = std::max(read(u"HEIGHT", kChooserDefaultHeight), kChooserMinimumHeight);
    mRequester = CreateRequester(mPlacement, kChooserFlags, ChooserText(kChooserTextTitle), ChooserEvent);
    // Without a requester the object stays empty, and RunFontChooserModal finds that out through
    // Requester().
    if (mRequester == nullptr) {
        return;
    }
    // Set before Layout, so that an event raised while the gadgets are being added already finds
    // this object.
    cAIRequester::SetUserData(mRequester, this);
    Layout();
}

cFontChooser::~cFontChooser() {
    // The requester may have gone by itself in the meantime, so its validity is checked first.
    // Clearing the user data before the deletion keeps events sent during it from reaching an
    // object that is being destroyed.
    if (mRequester != nullptr && IsRequesterValid(mRequester)) {
        cAIRequester::SetUserData(mRequester, nullptr);
        cAIRequester::Delete(mRequester);
    }
    mRequester = nullptr;
}

// Drops the pointer without deleting anything, for a caller that has already dealt with the
// requester; the destructor then has nothing left to do.
void cFontChooser::ForgetGadgets() {
    mRequester = nullptr;
}

// Creates all gadgets from the present inner size and fills them. It needs a live requester
// without the chooser's gadgets: the constructor calls it on a new one, and the resize event
// deletes the old gadgets first.
void cFontChooser::Layout() {
    cAIRequester* r = mRequester;
    // Gadgets are placed in the inner area's own coordinates: its top left corner is (0, 0).
    const cIntRect inner = r->GetInnerRect();
    const int32_t x0 = 2;
    const int32_t width = inner.width - 4;
    // The three font lists share what the size list and three gaps of 4 leave. An inner width of
    // 573 gives width 569 and (569 - 102 - 12) / 3 = 151 for each column.
    const int32_t columnWidth = (width - kChooserSizeColumn - 3 * 4) / 3;
    int32_t columnX[4];
    int32_t columnW[4];
    for (int32_t i = 0; i < 3; ++i) {
        columnX[i] = x0 + i * (columnWidth + 4);
        columnW[i] = columnWidth;
    }
    // Placed from the right edge, so the remainder of the division only widens the gap before this
    // column.
    columnX[3] = x0 + width - kChooserSizeColumn;
    columnW[3] = kChooserSizeColumn;
    const uint32_t titles[4] = {kChooserTextFamilies, kChooserTextStyles, kChooserTextScripts, kChooserTextSizes};
    int32_t y = 2;
    for (int32_t i = 0; i < 4; ++i) {
        r->AddTextAligned(kChooserTitleIds[i], cIntRect{false, columnX[i], y, columnW[i], kChooserRowHeight}, ChooserText(titles[i]), 0);
    }
    y += kChooserRowHeight + 2;
    for (int32_t i = 0; i < 4; ++i) {
        // The size field gives up 40 units: 38 for the step gadget beside it and 2 as a gap.
        const int32_t fieldWidth = i == 3 ? columnW[i] - 40 : columnW[i];
        r->AddStringGadget(kChooserFieldIds[i], cIntRect{false, columnX[i], y, fieldWidth, kChooserRowHeight}, cWString());
        if (i == 1 || i == 2) {
            // Style and script can only be picked from their lists; family and size can also be
            // typed.
            cAIRequester::SetStringGadgetReadOnly(r, kChooserFieldIds[i], true);
        }
    }
    r->AddGadgetKind14(kFontChooserSizeSteps, cIntRect{false, columnX[3] + columnW[3] - 38, y, 38, kChooserRowHeight},
                       cWString());
    y += kChooserRowHeight + 2;
    // The lower parts are placed upwards from the bottom edge and the lists get the height in
    // between. With an inner height of 382 the buttons start at 363, the preview at 285, and the
    // lists run from 40 to 279: 239 units, or 14 rows.
    const int32_t bottom = inner.height - 2;
    const int32_t buttonsY = bottom - kChooserRowHeight;
    const int32_t previewY = buttonsY - 6 - kChooserPreviewHeight;
    const int32_t listsBottom = previewY - 6;
    // A very low window still keeps one row, so mVisibleRows is never 0.
    const int32_t listHeight = std::max(kChooserRowHeight, listsBottom - y);
    mVisibleRows = std::max(1, listHeight / kChooserRowHeight);
    for (int32_t i = 0; i < 4; ++i) {
        r->AddArea(kChooserFrameIds[i], cIntRect{false, columnX[i], y, columnW[i], listHeight});
        const int32_t rowWidth = columnW[i] - kChooserScrollerWidth - 1;
        for (int32_t k = 0; k < mVisibleRows; ++k) {
            // There are only as many row gadgets as fit, not one for each item. They are created
            // empty, and RefreshList gives them new labels whenever the list scrolls.
            r->AddStatButton(kChooserRowIds[i] + k, cIntRect{false, columnX[i], y + k * kChooserRowHeight, rowWidth, kChooserRowHeight},
                             cWString());
        }
        r->AddScroller(kChooserScrollerIds[i],
                       cIntRect{false, columnX[i] + columnW[i] - kChooserScrollerWidth, y, kChooserScrollerWidth, listHeight}, true,
                       1, mVisibleRows, 0);
    }
    r->AddSeparator(22, 0, cIntRect{false, x0, previewY - 4, width, 2}, cWString());
    r->AddArea(kFontChooserPreview, cIntRect{false, x0, previewY, width, kChooserPreviewHeight});
    r->AddSeparator(24, 0, cIntRect{false, x0, buttonsY - 4, width, 2}, cWString());
    r->AddActionButton(kFontChooserOk,
                       cIntRect{false, x0 + width - 2 * kChooserButtonWidth - 4, buttonsY, kChooserButtonWidth, kChooserRowHeight},
                       ChooserText(kChooserTextOk));
    r->AddActionButton(kFontChooserCancel, cIntRect{false, x0 + width - kChooserButtonWidth, buttonsY, kChooserButtonWidth, kChooserRowHeight},
                       ChooserText(kChooserTextCancel));
    // 0x17 sets all four flags of RefreshList, since the new gadgets have no text, no marked row
    // and no scroller values yet.
    RefreshFamilies(0x17);
    RefreshStyles(0x17);
    RefreshScripts(0x17);
    RefreshSizes(0x17);
    RefreshPreview();
}

// Flag 0x10 scrolls the selected item into view, 4 fills and marks the rows, 2 sets the scroller
// and 1 writes the field. The scrolling comes first because the rows and the scroller use the
// start it finds.
void cFontChooser::RefreshList(int32_t list, uint32_t flags) {
    cAIRequester* r = mRequester;
    if (r == nullptr) {
        return;
    }
    const int32_t count = ChooserItemCount(list);
    const int32_t selected = ChooserSelected(list);
    int32_t& first = mFirst[list];
    if ((flags & 0x10) != 0 && selected >= 0) {
        const int32_t last = first + mVisibleRows - 1;
        // With 14 rows starting at 0, item 14 is just below the last row and moves the list by
        // one, so stepping down scrolls smoothly. Item 20 is further off and makes the list start
        // at 18, two rows above it.
        if (selected < first || selected > last + 1) {
            first = std::max(0, selected - 2);
        } else if (selected == last + 1) {
            ++first;
        }
    }
    if ((flags & 4) != 0) {
        for (int32_t k = 0; k < mVisibleRows; ++k) {
            const int32_t item = first + k;
            const int32_t row = kChooserRowIds[list] + k;
            // Rows past the last item are emptied and unmarked, so nothing remains from a longer
            // list shown before.
            r->SetGadgetLabel(row, item < count ? ChooserRowText(r, row, ChooserItemName(list, item)) : cWString());
            cAIRequester::SelectGadget(r, kChooserRowIds[list] + k, item < count && item == selected);
        }
    }
    if ((flags & 1) != 0) {
        if (list == 3) {
            cAIRequester::SetStringGadgetText(r, kFontChooserSizeField, cWString::Format(u"%g", gChooserState.size));
        } else if (list != 0 || GetActiveInputGadget() != cAIRequester::FindGadget(r, kFontChooserFamilyField)) {
            // The family field is left alone while it has the input, as the full name would
            // overwrite what the user is typing.
            cAIRequester::SetStringGadgetText(r, kChooserFieldIds[list], ChooserItemName(list, selected));
        }
    }
    if ((flags & 2) != 0) {
        const int32_t total = list == 0 ? count : (list == 3 ? kFontChooserSizeCount + 1 : count + 1);
        r->SetScrollerValues(kChooserScrollerIds[list], total, mVisibleRows, first);
    }
}

void cFontChooser::RefreshFamilies(uint32_t flags) {
    RefreshList(0, flags);
}
void cFontChooser::RefreshStyles(uint32_t flags) {
    RefreshList(1, flags);
}
void cFontChooser::RefreshScripts(uint32_t flags) {
    RefreshList(2, flags);
}
void cFontChooser::RefreshSizes(uint32_t flags) {
    RefreshList(3, flags);
}

void cFontChooser::RefreshPreview() {
    cAIRequester* r = mRequester;
    if (r == nullptr || mTool == nullptr) {
        return;
    }
    const cAIButton* gadget = cAIRequester::FindGadget(r, kFontChooserPreview);
    if (gadget == nullptr) {
        return;
    }
    const int32_t width = std::max(1, gadget->mX2 - gadget->mX1);
    const int32_t height = std::max(1, gadget->mY2 - gadget->mY1);
    auto* canvas = new cRGBABlock(width, height);
    FillChooserBackground(*canvas);

    // The tool's text in a temporary copy of the tool with the chosen font and size.
    auto copy = std::make_unique<cTextTool>();
    CopyTextTool(copy.get(), mTool);
    cTextToolParams& p = copy->text;
    // The copy starts without a font, so p.font is set below only when SelectTextFont supplied
    // one. With no valid family, the preview shows the background alone.
    p.font = nullptr;
    p.previewImage = nullptr;
    // The copy is no panel's tool: the panel keeps showing the tool's own font while the choice is open.
    p.panel = nullptr;
    p.biggerTextWindow = nullptr;
    p.Size = std::max(gChooserState.size, 0.5);
    p.fontIndex = gChooserState.family;
    p.fontStyle = gChooserState.style;
    p.fontScript = gChooserState.script;
    if (gChooserState.family >= 0 && gChooserState.family < GetVectorFontCount()) {
        SelectTextFont(gChooserState.family, copy.get());
    }
    ResetTextFactors(copy.get());
    SetTextTransform(copy.get());
    // Without a context or a pen colour the text is drawn in opaque black, and without a usable
    // aspect the factor is 1.
    const cRGBAPixel colour =
        mContext != nullptr && mContext->aPenColour != nullptr ? *mContext->aPenColour : cRGBAPixel{0, 0, 0, 255};
    const double aspect = mContext != nullptr && mContext->pixelAspect > 0.0 ? mContext->pixelAspect : 1.0;
    double x = 0.0;
    double y = 0.0;
    cRGBABlock* text = p.font != nullptr ? RenderTextImage(copy.get(), colour, copy->GetGlyphs(), x, y, 1, aspect)
                                         : nullptr;
    // The font was needed for the rendering only. The pointer is cleared because the copy itself
    // is destroyed later, at the end of the method.
    delete p.font;
    p.font = nullptr;
    if (text != nullptr) {
        // An opacity of 100 gives 256, which leaves the values below unchanged as they are divided
        // by 256; 50 gives 128, half of each channel.
        const int32_t scale = p.OpacityOn != 0 ? int32_t(p.Opacity * 2.56) : 256;
        // Centres the text. A text wider than the preview gives a negative start, 300 in 200
        // pixels gives -50, and the range checks in the loops cut it off evenly on both sides.
        const int32_t left = (width - text->mWidth) / 2;
        const int32_t top = (height - text->mHeight) / 2;
        for (int32_t ty = 0; ty < text->mHeight; ++ty) {
            const int32_t cy = top + ty;
            if (cy < 0 || cy >= height) {
                continue;
            }
            for (int32_t tx = 0; tx < text->mWidth; ++tx) {
                const int32_t cx = left + tx;
                if (cx < 0 || cx >= width) {
                    continue;
                }
                cRGBAPixel s = text->At(tx, ty);
                // An all-zero pixel would leave the background as it is, so skipping it only saves
                // work.
                if (s.a == 0 && s.r == 0 && s.g == 0 && s.b == 0) {
                    continue;
                }
                s = cRGBAPixel{uint8_t(s.b * scale / 256), uint8_t(s.g * scale / 256), uint8_t(s.r * scale / 256),
                               uint8_t(s.a * scale / 256)};
                cRGBAPixel& d = canvas->At(cx, cy);
                const int32_t keep = 255 - s.a;
                // The source colour is added without being multiplied by its alpha, so it is taken
                // as already premultiplied; that is why the opacity above scales all four channels
                // alike. Blue 128 with alpha 128 over blue 255 gives 128 + 255 * 127 / 255 = 255.
                d = cRGBAPixel{uint8_t(s.b + d.b * keep / 255), uint8_t(s.g + d.g * keep / 255),
                               uint8_t(s.r + d.r * keep / 255), 255};
            }
        }
        delete text;
    }
    // The canvas is handed to the gadget and is not deleted here.
    cAIRequester::SetGadgetImage(r, kFontChooserPreview, canvas, 0);
    r->RedrawGadget(kFontChooserPreview);
}

void cFontChooser::SavePlacement() {
    // Does nothing once the requester is gone, since there is no geometry left to read.
    if (mRequester == nullptr || !IsRequesterValid(mRequester)) {
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    mRequester->GetGeometry(&x, &y, &width, &height);
    // Stored values are independent of the scale: a width of 1146 at scale 2 is written as 573.
    // The lower bound of 1 keeps the divisions valid.
    const int32_t scale = std::max(1, GetUiScale());
    const cWString section(kChooserSection);
    SetConfigString(section, cWString(u"WIN_X"), cWString::Format(u"%d", x / scale));
    SetConfigString(section, cWString(u"WIN_Y"), cWString::Format(u"%d", y / scale));
    SetConfigString(section, cWString(u"WIDTH"), cWString::Format(u"%d", width / scale));
    SetConfigString(section, cWString(u"HEIGHT"), cWString::Format(u"%d", height / scale));
}

void cFontChooser::Close(bool accept) {
    // The result and the placement are recorded while the requester still exists. Ending the modal
    // loop comes last; RunFontChooserModal then continues and deletes the requester.
    gChooserState.accepted = accept;
    SavePlacement();
    if (mRequester != nullptr) {
        cAIRequester::EndModal(mRequester);
    }
}

void cFontChooser::SelectFamily(int32_t family) {
    if (family < 0 || family >= GetVectorFontCount()) {
        return;
    }
    // Style and script are positions in the old family's lists, so another family starts at the
    // first of each with both lists scrolled to the top. Choosing the same family again keeps
    // them.
    if (family != gChooserState.family) {
        gChooserState.style = 0;
        gChooserState.script = 0;
        mFirst[1] = 0;
        mFirst[2] = 0;
    }
    gChooserState.family = family;
}

int64_t cFontChooser::OnEvent(uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kChooserEventSaveState:
        SavePlacement();
        return 1;
    case kChooserEventClosed:
        // From here on the refresh methods and SavePlacement return at once, and the destructor
        // leaves the requester alone.
        mRequester = nullptr;
        return 1;
    case kChooserEventResized:
        if (mRequester != nullptr) {
            // The gadgets have fixed positions, so a new size means building them again. The
            // choice and the scroll positions are kept outside the gadgets and survive this.
            cAIRequester::DeleteGadgets(mRequester);
            Layout();
        }
        return 1;
    case kChooserEventSizeLimits: {
        auto* limits = static_cast<cAILayoutRect*>(data);
        if (limits != nullptr) {
            const int32_t scale = std::max(1, GetUiScale());
            // The limits are in scaled units: at scale 2 the window may not become smaller than
            // 1146 by 492.
            limits->SetWidth(std::max(limits->width, kChooserMinimumWidth * scale));
            limits->SetHeight(std::max(limits->height, kChooserMinimumHeight * scale));
        }
        return 1;
    }
    case kChooserEventTyped: {
        auto* edit = static_cast<cStringChangeRecord*>(data);
        if (edit == nullptr) {
            return 1;
        }
        if (edit->gadget == kFontChooserSizeField) {
            // Only filters the text while it is typed; the size is taken over when the field's
            // action event arrives.
            KeepUnsignedReal(edit->text);
        } else if (edit->gadget == kFontChooserFamilyField && !edit->text.IsEmpty()) {
            const int32_t count = GetVectorFontCount();
            // Takes the first family in list order that begins with the typed text, whatever its
            // case; without a match the choice stays. An empty text is kept out above because it
            // would match the first family.
            for (int32_t i = 0; i < count; ++i) {
                const cWString& name = GetFontFamilyName(i);
                if (name.Length() >= edit->text.Length() &&
                    cWString(cWString(name).Left(edit->text.Length())).EqualsNoCase(edit->text)) {
                    SelectFamily(i);
                    // The flags lack 1, so the field that is being typed in is not rewritten.
                    RefreshFamilies(0x16);
                    RefreshStyles(0x17);
                    RefreshScripts(0x17);
                    RefreshPreview();
                    break;
                }
            }
        }
        return 1;
    }
    case kChooserEventAction: {
        if (pointer == nullptr) {
            return 1;
        }
        const int32_t gadget = pointer->gadget;
        if (gadget == kFontChooserOk || gadget == kFontChooserCancel) {
            Close(gadget == kFontChooserOk);
            return 1;
        }
        if (gadget == kFontChooserSizeField) {
            // The refresh writes the limited size back, so a typed 2 turns into 4 in the field.
            gChooserState.size = ClampChooserSize(cAIRequester::GetGadgetText(mRequester, gadget).ToDouble());
            RefreshSizes(0x17);
        } else if (gadget >= kFontChooserFamilyRows && gadget < kFontChooserFamilyRows + mVisibleRows) {
            // The row's offset is added to the first item shown: the third row of a list starting
            // at 8 is item 10. Clicks on empty rows past the end change nothing.
            const int32_t item = mFirst[0] + gadget - kFontChooserFamilyRows;
            if (item < GetVectorFontCount()) {
                SelectFamily(item);
            }
            RefreshFamilies(0x17);
            // A new family brings other styles and scripts, so those lists are filled again too.
            RefreshStyles(0x17);
            RefreshScripts(0x17);
        } else if (gadget >= kFontChooserStyleRows && gadget < kFontChooserStyleRows + mVisibleRows) {
            const int32_t item = mFirst[1] + gadget - kFontChooserStyleRows;
            if (item < ChooserItemCount(1)) {
                gChooserState.style = item;
            }
            RefreshStyles(0x17);
        } else if (gadget >= kFontChooserScriptRows && gadget < kFontChooserScriptRows + mVisibleRows) {
            const int32_t item = mFirst[2] + gadget - kFontChooserScriptRows;
            if (item < ChooserItemCount(2)) {
                gChooserState.script = item;
            }
            RefreshScripts(0x17);
        } else if (gadget >= kFontChooserSizeRows && gadget < kFontChooserSizeRows + mVisibleRows) {
            const int32_t item = mFirst[3] + gadget - kFontChooserSizeRows;
            if (item < kFontChooserSizeCount) {
                gChooserState.size = kChooserSizes[item];
            }
            RefreshSizes(0x17);
        } else {
            // Other gadgets do not touch the choice, so the preview need not be rendered again.
            return 1;
        }
        RefreshPreview();
        return 1;
    }
    case kChooserEventStep:
        if (pointer != nullptr && pointer->gadget == kFontChooserSizeSteps) {
            // The step lands on a whole size: 12.5 with a step of 1 gives 13, with a step of -1 it
            // gives 11. The 0.001 keeps a sum that falls just short of a whole number from being
            // cut to the one below.
            gChooserState.size = ClampChooserSize(std::trunc(pointer->value + gChooserState.size + 0.001));
            RefreshSizes(0x17);
            RefreshPreview();
        }
        return 1;
    case kChooserEventScrollMove:
    case kChooserEventScrollEnd: {
        const auto* scroll = static_cast<const cAIScrollEvent*>(data);
        if (scroll == nullptr) {
            return 1;
        }
        for (int32_t list = 0; list < 4; ++list) {
            if (scroll->gadget == kChooserScrollerIds[list]) {
                mFirst[list] = std::max(0, scroll->valueY);
                // Fills only the rows. Scrolling to the selected item as well would undo the
                // user's movement.
                RefreshList(list, 4);
            }
        }
        return 1;
    }
    case kChooserEventKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed == nullptr) {
            return 1;
        }
        const int32_t key = typed->keyCode & 0xFFFF;
        if ((typed->keyCode & 0x20000) == 0 && (key == 40 || key == 38)) {
            const int32_t count = GetVectorFontCount();
            // Key 40 goes to the next family, key 38 to the previous one, stopping at either end.
            // With no fonts, key 40 gives -1, which the check below rejects.
            const int32_t next = key == 40 ? std::min(gChooserState.family + 1, count - 1) : std::max(gChooserState.family - 1, 0);
            if (next >= 0 && next != gChooserState.family) {
                SelectFamily(next);
                // Going up past the first row scrolls by one. Done before the refresh, which would
                // otherwise find the item hidden and jump to two rows above it.
                if (next < mFirst[0]) {
                    mFirst[0] = next;
                }
            }
            RefreshFamilies(0x17);
            RefreshStyles(0x17);
            RefreshScripts(0x17);
            RefreshPreview();
            return 1;
        }
        for (int32_t i = 0; i < typed->text.Length(); ++i) {
            const char16_t c = typed->text.Text()[i];
            // Carriage return accepts and escape cancels; the loop ends there, so Close runs once
            // even if more such characters follow.
            if (c == 13 || c == 27) {
                Close(c == 13);
                break;
            }
        }
        return 1;
    }
    default:
        return 1;
    }
}

// Returns once the modal loop has ended. The outcome is in the shared state, and the tool itself
// is not changed here. Cancel does not put an earlier choice back; it only sets accepted to false.
void RunFontChooserModal(cPaintContext* ctx, cTextTool* tool) {
    if (tool == nullptr) {
        return;
    }
    cFontChooser chooser(ctx, tool);
    cAIRequester* shown = chooser.Requester();
    if (shown == nullptr) {
        return;
    }
    gOpenChooser = &chooser;
    // The requester may be deleted while the loop runs and another one may get its address, so the
    // serial number is remembered to tell them apart afterwards.
    const int32_t serial = shown->mSerial;
    if (chooser.Requester() != nullptr) {
        cAIRequester::RunModal(shown, 0);
    }
    gOpenChooser = nullptr;
    // The validity check has to come first, because the serial may only be read from a requester
    // that still exists.
    if (IsRequesterValid(shown) && shown->mSerial == serial) {
        cAIRequester::SetUserData(shown, nullptr);
        cAIRequester::Delete(shown);
    }
    // The requester is gone by now, so the chooser's destructor must not find a pointer to it.
    chooser.ForgetGadgets();
}
