/*
 * Checks the style page export at two levels: box arithmetic, layout kinds and option texts on
 * plain values, then pages written to a temporary folder for a six-clip project. For the second
 * level a fixture builds the document and the template logos. A test gives a page its folder, name
 * and options, then calls Build, which makes the page text, and where files matter Write, which
 * puts page and images on disk. A Python script parses the written page back into a few lines that
 * are easy to compare. The text hook, frame display mode, progress bar factory and current
 * storyboard are shared beyond one page, so they are set before the page is built.
 */
#include "storyboard/storyboard_html_style_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "formats/codecs/png_file.h"
#include "formats/image_files.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "storyboard/storyboard_html_export.h"

namespace {

// Expected sizes of one box: content width and height, then the outer width and height with
// margins, borders and paddings counted in.
struct cBoxSize {
    int32_t w, h, ow, oh;
};

// Compares the four sizes without stopping at the first difference. The name goes into the trace
// because a failure is reported at a line in this helper, which would not tell which box of the
// layout was wrong.
void ExpectBox(const cCSSBox& box, cBoxSize size, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(box.Width(), size.w);
    EXPECT_EQ(box.Height(), size.h);
    EXPECT_EQ(box.OuterWidth(), size.ow);
    EXPECT_EQ(box.OuterHeight(), size.oh);
}

// A new box spends 2 + 1 + 2 pixels on each side, so its frame takes 10 in each direction. The
// expected numbers below follow from that.
TEST(StyleBoxModel, SettersKeepOrGrowTheOuterSize) {
    cCSSBox box;
    EXPECT_EQ(Narrow(box.MarginRule()), "\tmargin: 2px 2px 2px 2px;\n");
    EXPECT_EQ(Narrow(box.BorderWidthRule()), "\tborder-width: 1px 1px 1px 1px;\n");
    EXPECT_EQ(Narrow(box.PaddingRule()), "\tpadding: 2px 2px 2px 2px;\n");

    // An outer width of 100 leaves 100 - 10 = 90 of content, while SetHeight(20) sets the content
    // itself and gives an outer height of 30.
    box.SetOuterWidth(100);
    box.SetHeight(20);
    // Raising the paddings from 2 to 5 adds 3 on each side, 6 per direction. With keepOuter 1 the
    // content pays for it: 90 becomes 84 and 20 becomes 14, and the outer sizes stay at 100 and
    // 30.
    box.SetPadding(5, kCSSSidesAll, 1);
    EXPECT_EQ(box.OuterWidth(), 100);
    EXPECT_EQ(box.OuterHeight(), 30);
    EXPECT_EQ(box.Width(), 84);
    EXPECT_EQ(box.Height(), 14);

    // No content height to give up: the outer height grows instead.
    cCSSBox empty;
    empty.SetOuterWidth(100);
    // The content height is 0 and cannot go negative, so the 6 extra pixels turn the outer height
    // of 10 into 16 even though keepOuter is 1.
    empty.SetPadding(5, kCSSSidesAll, 1);
    EXPECT_EQ(empty.Height(), 0);
    EXPECT_EQ(empty.OuterHeight(), 16);

    // keepOuter other than 1 moves the outer size; masks out of the set change nothing.
    cCSSBox grow;
    grow.SetMargin(7, kCSSSideLeft, 0);
    // Mask 3 is top plus right, which are neither opposite sides nor a single one, so it is
    // ignored, as is mask 0 on the next line. Only the left margin has changed when the widths are
    // checked.
    grow.SetMargin(9, 3, 1);
    grow.SetBorder(9, 0);
    // The sum runs from left to right: margin 7, border 1, padding 2, no content, then padding 2,
    // border 1, margin 2.
    EXPECT_EQ(grow.OuterWidth(), 7 + 1 + 2 + 2 + 1 + 2);
    EXPECT_EQ(Narrow(grow.MarginRule()), "\tmargin: 2px 2px 2px 7px;\n");
    EXPECT_EQ(grow.GetMargin(kCSSSidesHorizontal), 9);
    EXPECT_EQ(grow.GetMargin(kCSSSidesVertical), 4);
    // The mask for all four sides is valid when setting but not when reading: the getters take one
    // side or two opposite ones, and answer 0 here rather than the sum.
    EXPECT_EQ(grow.GetMargin(kCSSSidesAll), 0);
    EXPECT_EQ(grow.GetPadding(kCSSSideBottom), 2);

    cCSSBox zero;
    // An outer width of 0 clears the left and right margins, borders and paddings, since they
    // would otherwise still add up to 10. The vertical members are untouched, hence the 2px kept
    // at top and bottom in the rule.
    zero.SetOuterWidth(0);
    EXPECT_EQ(zero.OuterWidth(), 0);
    EXPECT_EQ(Narrow(zero.MarginRule()), "\tmargin: 2px 0px 2px 0px;\n");
    // A negative content size is stored as 0.
    zero.SetWidth(-5);
    EXPECT_EQ(zero.Width(), 0);
}

// The scaled sizes are rounded, not truncated: 123 x 0.6 = 73.8 gives 74, and the halves go up, as
// in 123 x 1.5 = 184.5 to 185 and 285 x 1.5 = 427.5 to 428. An unknown size (9) or orientation (2)
// leaves the preview at 0 x 0.
TEST(StyleBoxModel, PreviewSizeFollowsOrientationAndSize) {
    struct cCase {
        int32_t orientation, size, w, h;
    } cases[] = {{1, 0, 132, 74},  {1, 1, 220, 123}, {1, 2, 330, 185}, {0, 0, 171, 96},
                 {0, 1, 285, 160}, {0, 2, 428, 240}, {1, 9, 0, 0},     {2, 1, 0, 0}};
    for (const cCase& c : cases) {
        // The geometry depends on the numbers alone, so a null clip is enough here and in the
        // layout tests that follow.
        cClipLayout layout(nullptr, 3, c.orientation, c.size);
        EXPECT_EQ(layout.mPreviewWidth, c.w) << c.orientation << "/" << c.size;
        EXPECT_EQ(layout.mPreviewHeight, c.h) << c.orientation << "/" << c.size;
    }
}

// The boxes nest: the outer size of the image, 228 x 131, is the content of the preview box, and
// the outer sizes of header, preview and comments stack up to the clip's content height: 80 + 139
// + 278 = 497. A change to one margin therefore moves several of these numbers.
TEST(StyleBoxModel, VerticalNormalBlock) {
    cClipLayout layout(nullptr, 3, 1, 1);
    layout.Compute();
    ExpectBox(layout.mImageBox, {220, 123, 228, 131}, "image");
    ExpectBox(layout.mPreviewBox, {228, 131, 238, 139}, "preview");
    ExpectBox(layout.mHeaderBox, {228, 70, 238, 80}, "header");
    // Three items of outer height 90 fill the comments' content height of 270.
    ExpectBox(layout.mCommentsBox, {228, 270, 238, 278}, "comments");
    EXPECT_EQ(layout.mCommentsBox.GetPadding(kCSSSideBottom), 4);
    ExpectBox(layout.mItemBox, {224, 86, 228, 90}, "item");
    ExpectBox(layout.mClipBox, {238, 497, 246, 505}, "clip");
}

// In a horizontal block the parts stand side by side, so widths add up where heights did in the
// vertical one: 150 + 303 + 606 = 1059. The three share the outer height 178.
TEST(StyleBoxModel, HorizontalBlocks) {
    cClipLayout normal(nullptr, 3, 0, 1);
    normal.Compute();
    ExpectBox(normal.mHeaderBox, {140, 168, 150, 178}, "header");
    ExpectBox(normal.mImageBox, {285, 160, 293, 168}, "image");
    ExpectBox(normal.mPreviewBox, {293, 168, 303, 178}, "preview");
    // Three items of outer width 198 make the content width of 594.
    ExpectBox(normal.mCommentsBox, {594, 168, 606, 178}, "comments");
    EXPECT_EQ(normal.mCommentsBox.GetPadding(kCSSSideRight), 4);
    ExpectBox(normal.mItemBox, {194, 164, 198, 168}, "item");
    ExpectBox(normal.mClipBox, {1059, 178, 1067, 186}, "clip");

    cClipLayout wide(nullptr, 3, 0, 1);
    // The kind is set after construction and before Compute, which reads it. Kind 1 keeps the
    // block's width of 1059 but puts the comments under the preview, beside a header that runs the
    // full height: 354 + 10 = 364.
    wide.mKind = 1;
    wide.Compute();
    EXPECT_EQ(wide.mClipBox.Width(), 1059);
    EXPECT_EQ(wide.mClipBox.Height(), 364);
    EXPECT_EQ(wide.mHeaderBox.Width(), 140);
    EXPECT_EQ(wide.mHeaderBox.Height(), 354);
    EXPECT_EQ(wide.mPreviewBox.Width(), 899);
    EXPECT_EQ(wide.mPreviewBox.Height(), 172);
    // The left margin clears the header: its outer width of 150 plus the usual 2. With the other 8
    // pixels of frame the preview comes to 152 + 899 + 8 = 1059, the content width of the clip
    // box.
    EXPECT_EQ(wide.mPreviewBox.GetMargin(kCSSSideLeft), 152);
    EXPECT_EQ(wide.mCommentsBox.Width(), 897);
    EXPECT_EQ(wide.mCommentsBox.Height(), 174);
    EXPECT_EQ(wide.mCommentsBox.GetMargin(kCSSSideLeft), 152);
    // The comments have no top margin, so their outer height is 174 + 8 = 182. The preview also
    // takes 172 + 10 = 182, and the two halves fill the 364 exactly.
    EXPECT_EQ(wide.mCommentsBox.GetMargin(kCSSSideTop), 0);
    // The comments' 897 pixels are shared by three items of 299 each, of which 4 go to the item's
    // frame.
    EXPECT_EQ(wide.mItemBox.Width(), 295);
    EXPECT_EQ(wide.mItemBox.Height(), 170);
}

// With a comment count of 0 the item box must collapse completely, paddings included, since a
// leftover frame would still take up room in the page.
TEST(StyleBoxModel, VerticalWithoutComments) {
    cClipLayout normal(nullptr, 0, 1, 1);
    normal.Compute();
    EXPECT_EQ(normal.mItemBox.OuterHeight(), 0);
    EXPECT_EQ(normal.mItemBox.GetPadding(kCSSSidesVertical), 0);

    cClipLayout tall(nullptr, 0, 1, 1);
    // In kind 2 the comments normally take a place beside the preview. Without them their outer
    // width is 0 and the block narrows to one column, as wide as the header.
    tall.mKind = 2;
    tall.Compute();
    EXPECT_EQ(tall.mCommentsBox.OuterWidth(), 0);
    EXPECT_EQ(tall.mPreviewBox.OuterWidth(), tall.mHeaderBox.OuterWidth());
    EXPECT_EQ(tall.mClipBox.Width(), tall.mHeaderBox.OuterWidth());

    // Out-of-range kinds compute nothing.
    cClipLayout odd(nullptr, 3, 1, 1);
    odd.mKind = 4;
    odd.Compute();
    EXPECT_EQ(odd.mClipBox.Width(), 0);
}

// The kind picks the suffix (0 is 1-1, 3 is 2-2) and the orientation picks the places of header
// and comments. An orientation outside 0 and 1 gives an empty text, not a default.
TEST(StyleBoxModel, LayoutClassTexts) {
    EXPECT_EQ(Narrow(MakeClipLayoutClassText(1, 0)),
              "clip-inner-layout-vertical-1-1 clip-inner-layout-header-top clip-inner-layout-comments-vertical");
    EXPECT_EQ(Narrow(MakeClipLayoutClassText(0, 3)),
              "clip-inner-layout-horizontal-2-2 "
              "clip-inner-layout-header-left clip-inner-layout-comments-horizontal");
    EXPECT_TRUE(MakeClipLayoutClassText(2, 0).IsEmpty());
}

// The region grows in one direction until it has the shape of the box, and is never cropped. For
// 285 x 160 the width becomes 1080 x 285 / 160 = 1923.75, rounded to 1924, and x is (1920 - 1924)
// / 2 = -2. For a square box the height grows to 1920 and y is (1080 - 1920) / 2 = -420.
TEST(StyleBoxModel, FitRegionCentresTheBoxShape) {
    struct cCase {
        int32_t boxW, boxH, x, y, w, h;
    } cases[] = {{285, 160, -2, 0, 1924, 1080}, {160, 160, 0, -420, 1920, 1920}};
    for (const cCase& c : cases) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        FitRegionToBox(0, 0, 1920, 1080, 1.0, c.boxW, c.boxH, &x, &y, &w, &h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

// The width follows the height: 200 x 100 at height 30 gives 60. For 40000 x 10 the width would be
// 120000, so it is held at 10000 and the height is worked out again from it: 10000 x 10 / 40000 =
// 2.5, truncated to 2.
TEST(StyleBoxModel, LogosScaleToTheirHeight) {
    struct cCase {
        int32_t width, height, target, outWidth, outHeight;
    } cases[] = {{200, 100, 30, 60, 30}, {1000, 300, 75, 250, 75}, {40000, 10, 30, 10000, 2}};
    for (const cCase& c : cases) {
        cRGBABlock source(c.width, c.height);
        // The caller owns the returned image, so it goes straight into a unique_ptr.
        std::unique_ptr<cRGBABlock> scaled(ScaleImageToHeight(&source, c.target));
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(scaled->Width(), c.outWidth);
        EXPECT_EQ(scaled->Height(), c.outHeight);
    }
    EXPECT_EQ(ScaleImageToHeight(nullptr, 30), nullptr);
    cRGBABlock thin(1, 1000);
    // 1 x 30 / 1000 is below one pixel, so there is no image to return and the answer is null.
    EXPECT_EQ(ScaleImageToHeight(&thin, 30), nullptr) << "a width that truncates to 0";
}

// Answers each id with a text that spells the id, so an expected string shows which texts were
// asked for and in which order. The texts live in a static map because the hook returns a
// reference; adding entries to a std::map does not move the ones already handed out.
const cWString& StyleOptionText(uint32_t id) {
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(id);
    if (found == texts.end())
        found = texts.emplace(id, cWString::Format(u"T%u", unsigned(id))).first;
    return found->second;
}

// Installs the hook for one test and removes it afterwards, so that tests without this fixture do
// not get the made-up texts.
class StyleOptionTexts : public testing::Test {
protected:
    void SetUp() override { nBase::nUserInteraction::SetLocalizedTextHook(&StyleOptionText); }
    void TearDown() override { nBase::nUserInteraction::SetLocalizedTextHook(nullptr); }
};

TEST_F(StyleOptionTexts, NamesAndDescriptions) {
    cStyleOptions options;
    EXPECT_EQ(Narrow(MakeStyleDefaultName(options)), "T9580413 - T9580417 - T9580427 - T9580438 - T9580439");
    EXPECT_EQ(Narrow(MakeStyleDescription(options)), "T9580412: T9580413\nT9580416: T9580417\nT9580425: T9580427\n"
                                                     "T9580436: T9580438\nT9580441: T9580439");
    // With both preview views at 1 the name ends after the image view; the animation view gets no
    // part of its own.
    options.clipPreviewAnimationView = 1;
    EXPECT_EQ(Narrow(MakeStyleDefaultName(options)), "T9580413 - T9580417 - T9580427 - T9580438");

    // 5 is binary 101, so the bit of value 2 is missing and its text alone is listed. In the name
    // the list stands in brackets behind the text for hidden.
    options.clipDisplayInfos = 5;
    EXPECT_EQ(Narrow(MakeStyleHiddenList(options)), "T9580332");
    EXPECT_EQ(Narrow(MakeStyleDefaultName(options)), "T9580413 - T9580417 - T9580427 - T9580438 - T9580322(T9580332)");
    // When a whole group is hidden, one text stands for the group instead of a list of its
    // members.
    options.clipDisplayInfos = 0;
    options.clipDisplayComments = 0;
    EXPECT_EQ(Narrow(MakeStyleHiddenList(options)), "T9580324-T9580326");
    // Mask 2 shows the middle comment, so the first and the third are listed after the text for
    // the hidden information group.
    options.clipDisplayComments = 2;
    EXPECT_EQ(Narrow(MakeStyleHiddenList(options)), "T9580324-T9580210-T9580212");

    cStyleOptions horizontal;
    horizontal.clipOrientation = 0;
    // A preview size out of range has an empty text, but its place between the separators stays,
    // which gives the two spaces in the name. A horizontal style has no separation part, neither
    // in the name nor in the description.
    horizontal.clipPreviewSize = 9;
    EXPECT_EQ(Narrow(MakeStyleDefaultName(horizontal)), "T9580414 -  - T9580438 - T9580439");
    EXPECT_EQ(Narrow(MakeStyleDescription(horizontal)),
              "T9580412: T9580414\nT9580425: \nT9580436: T9580438\nT9580441: T9580439");
}

// A new page has an empty description, which is first filled in when an option is set. The style
// name is made from the current options on request until SetStyleName gives it a fixed text.
TEST_F(StyleOptionTexts, ThePageKeepsItsDescriptionWithItsOptions) {
    cStoryboard::cExportHTMLSingle page(cFilePath(), nullptr);
    EXPECT_TRUE(page.GetDescription().IsEmpty());
    EXPECT_EQ(Narrow(page.GetStyleName()), "T9580413 - T9580417 - T9580427 - T9580438 - T9580439");
    page.SetClipOrientation(0);
    EXPECT_EQ(Narrow(page.GetDescription()), "T9580412: T9580414\nT9580425: T9580427\nT9580436: T9580438\n"
                                             "T9580441: T9580439");
    // The setter stores the 9 as it is; the range matters when the texts are made, where the size
    // comes out empty.
    page.SetClipPreviewSize(9);
    EXPECT_EQ(page.GetClipPreviewSize(), 9);
    EXPECT_EQ(Narrow(page.GetStyleName()), "T9580414 -  - T9580438 - T9580439");
    page.SetStyleName(cWString(u"Mine"));
    EXPECT_EQ(Narrow(page.GetStyleName()), "Mine");
}

// The number of bits counts, not their position: masks 1, 2 and 4 give 1, and masks 3, 5 and 6
// give 2. Values outside 0 to 7, here 8 and -1, count as 3.
TEST(StyleOptionCounts, CommentCount) {
    const int32_t expected[9] = {0, 1, 1, 2, 1, 2, 2, 3, 3};
    for (int32_t mask = 0; mask < 9; ++mask)
        EXPECT_EQ(CountDisplayedComments(mask), expected[mask]) << mask;
    EXPECT_EQ(CountDisplayedComments(-1), 3);
}

} // namespace

// ---- The style page written for a small project -----------------------------------------------------------------

namespace {

// Runs a python3 script file over a written page and returns what it prints (stderr included).
std::string RunStylePagePython(const std::string& scriptPath, const std::string& script, const std::string& page) {
    if (!WriteTestFile(scriptPath, script))
        return "error: script not written";
    // Wraps an argument in single quotes for the shell. A quote inside the text closes the string,
    // adds an escaped quote and opens the string again, which is needed because one test uses a
    // page name that contains quotes.
    auto quoted = [](const std::string& text) {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    // Sending stderr to the same pipe puts a Python traceback into the returned text, so a script
    // that breaks shows up in the comparison instead of passing as empty output.
    const std::string command = "python3 " + quoted(scriptPath) + " " + quoted(page) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "error: no python3";
    std::string output;
    char block[4096];
    size_t got = 0;
    // Reads until fread returns 0 at the end of the stream. A short block is appended with its
    // real length, since the buffer has no terminator.
    while ((got = fread(block, 1, sizeof block, pipe)) > 0)
        output.append(block, got);
    pclose(pipe);
    return output;
}

// Parses the page with xml.etree and prints: the body's blocks in order ("scene <heading>" or "clip <classes> |
// <title> | <scene> | <clip> | <duration> | <action> | <dialog> | <notes>"), then every local image and link that
// names no existing file ("missing <path>"), then the size of every image file of the page ("size <src> <w>x<h>").
const char kStylePageDump[] = R"PY(
import os, struct, sys, urllib.parse, xml.etree.ElementTree as E
page = sys.argv[1]
try:
    root = E.parse(page).getroot()
except E.ParseError as e:
    print("error", e); sys.exit(0)
ns = "{http://www.w3.org/1999/xhtml}"
def text(e):
    return "".join(e.itertext()) if e is not None else "-"
def find(e, cls):
    for d in e.iter(ns + "div"):
        if d.get("class") == cls:
            return d
    return None
body = [d for d in root.iter(ns + "div") if d.get("id") == "crv_body"][0]
for block in body:
    cls = block.get("class")
    if cls.startswith("scene "):
        print("scene", text(block.find(ns + "h3")).strip(), "|", cls)
    else:
        values = [text(find(find(block, c), "value")) for c in ("action", "dialog", "notes")]
        items = [text(find(block, c).findall(ns + "span")[1]) for c in ("title", "no_scene", "no_clip", "duration")]
        print("clip", cls, "|", " | ".join(items + values))
folder = os.path.dirname(page)
def size(path):
    data = open(path, "rb").read()
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack(">II", data[16:24])
    if data[:3] == b"GIF":
        return struct.unpack("<HH", data[6:10])
    i = 2
    while i < len(data):
        marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack(">HH", data[i + 5:i + 9])
            return (w, h)
        i += 2 + length
    return (0, 0)
for e in root.iter():
    for attr in ("src", "href"):
        ref = e.get(attr)
        if ref is None or ref.startswith("http"):
            continue
        path = os.path.join(folder, urllib.parse.unquote(ref))
        if not os.path.isfile(path):
            print("missing", ref)
        elif e.tag == ns + "img" or ref.endswith(".gif"):
            print("size", ref, "%dx%d" % size(path))
)PY";

// Supplies readable labels for the texts the tests look at and an empty text for other ids. Both
// are static because the hook returns a reference that has to outlive the call.
const cWString& StylePageText(uint32_t id) {
    static const std::map<uint32_t, cWString> texts = {
        {9580006, cWString(u"Title")},  {9580007, cWString(u"Information")}, {9580012, cWString(u"Copyright")},
        {9580210, cWString(u"Action")}, {9580211, cWString(u"Dialog")},      {9580212, cWString(u"Notes")},
        {9580330, cWString(u"Scene")},  {9580331, cWString(u"Scene no.")},   {9580332, cWString(u"Clip no.")},
        {9580333, cWString(u"Length")}, {9580334, cWString(u"Name")},        {9580100, cWString(u"Untitled")}};
    static const cWString none;
    const auto found = texts.find(id);
    return found != texts.end() ? found->second : none;
}

// Packs a pixel as 0xRRGGBB and drops its alpha, so that it can be compared with a clip colour
// masked with 0xFFFFFF.
uint32_t StylePixel(const cRGBABlock& image, int32_t x, int32_t y) {
    const cRGBAPixel p = image.Row(y)[x];
    return (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
}

// Compares red, green and blue separately and accepts a difference of up to 12 in each, because
// JPEG coding and GIF palettes do not keep colours exactly. 0xC0 against 0xCC passes; 0xCD does
// not.
bool NearColour(uint32_t a, uint32_t b) {
    for (int32_t shift = 0; shift < 24; shift += 8)
        if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > 12)
            return false;
    return true;
}

// A project of 320 x 180 at 24 frames per second with three shots of two, three and one clips (six clips, the
// fourth hidden), each clip six frames long on a background of its own colour. The second clip is named <b>"&'.
class StylePageExport : public cProjectTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp leaves just that function; the wrapper stops this one
        // too, before it uses a half-made project.
        ASSERT_NO_FATAL_FAILURE(cProjectTest::SetUp());
        nBase::nUserInteraction::SetLocalizedTextHook(&StylePageText);
        mDocument = NewDocument(320, 180);
        mDocument->SetFilePath(cFilePath(Wide(mFolder / "Board & co.crv")));
        // The angle brackets check that the information text is escaped in the page header.
        mDocument->SetInfo(cWString(u"A <small> test"));
        // The new document's shot already has one clip, and so does each shot inserted here; the
        // further drawings bring the counts to 2, 3 and 1.
        mDocument->GetShot(0)->InsertNewDrawing(1);
        mDocument->InsertShot(1, true)->InsertNewDrawing(1);
        mDocument->GetShot(1)->InsertNewDrawing(2);
        mDocument->InsertShot(2, true);
        int32_t index = 0;
        for (int32_t s = 0; s < mDocument->CountShots(); ++s) {
            for (int32_t c = 0; c < mDocument->GetShot(s)->CountDrawings(); ++c) {
                cStoryboard::cDrawing* clip = mDocument->GetShot(s)->GetDrawing(c);
                SetLength(clip, 6);
                // The index runs on across shots, so the colours follow document order, the same
                // order as mClips. The table has six entries and must grow with the number of
                // clips.
                clip->GetContent()->mBackgroundColor1 = kColours[index++];
                mClips.push_back(clip);
            }
        }
        ASSERT_EQ(mClips.size(), 6u);
        mClips[1]->SetName(cWString(u"<b>\"&'"));
        mClips[1]->SetDialog(cWString(u"first line\nsecond & last"));
        mClips[0]->SetAction(cWString(u"runs"));
        // Index 3 in document order is the second clip of the second shot, which the page calls
        // scene_2_clip_2.
        mClips[3]->SetHidden(true);

        // Template logos: 200 x 100 and a banner of 1000 x 300.
        mTemplates = cFilePath(Wide(mFolder / "storyboard"));
        ASSERT_TRUE(mTemplates.MakeDirectory(true, 0777));
        // The sizes are chosen so that scaling shows: at 30 rows the logo becomes 60 x 30, and at
        // 75 rows the banner becomes 250 x 75.
        cRGBABlock logo(200, 100);
        cRGBABlock banner(1000, 300);
        const uint32_t opaque = 0xFF336699u;
        logo.Fill(&opaque);
        banner.Fill(&opaque);
        ASSERT_EQ(SavePng32(cFilePath::CombineText(mTemplates, u"logo.png"), &logo, -1), 1);
        ASSERT_EQ(SavePng32(cFilePath::CombineText(mTemplates, u"banner.png"), &banner, -1), 1);
    }

    // Builds and writes a page with default options into the out folder. Build comes first because
    // it makes the text that Write saves. The checks are EXPECT since ASSERT returns without a
    // value and cannot be used in a function that returns one.
    std::unique_ptr<cStoryboard::cExportHTMLSingle> WritePage(const char16_t* name) {
        auto page = std::make_unique<cStoryboard::cExportHTMLSingle>(mTemplates, mDocument);
        page->SetFolder(cFilePath(Wide(mFolder / "out")));
        page->SetPageName(cWString(name));
        EXPECT_EQ(page->Build(), 0);
        EXPECT_EQ(page->Write(), 0);
        return page;
    }

    std::string Dump(const cStoryboard::cExportHTMLSingle& page) {
        return RunStylePagePython(mFolder / "dump.py", kStylePageDump, Narrow(page.GetPagePath().GetText()));
    }

    // Alpha, red, green, blue, one colour per clip. They lie far enough apart that NearColour
    // cannot take one clip's picture for another's.
    static constexpr uint32_t kColours[6] = {0xFFC02020u, 0xFF20C020u, 0xFF2020C0u,
                                             0xFFC0C020u, 0xFF20C0C0u, 0xFFC020C0u};
    cTempFolder mFolder;
    cStoryboard* mDocument = nullptr;
    cFilePath mTemplates;
    std::vector<cStoryboard::cDrawing*> mClips;
};

TEST_F(StylePageExport, SixClipBlocksFollowTheirSceneHeadingsWithExistingPreviews) {
    // Mode 0 writes durations as plain frame counts, so six frames read as 6 and the hidden clip
    // as 0.
    SetFrameDisplayMode(0);
    auto page = WritePage(u"Board");
    const std::string dump = Dump(*page);
    const std::string vertical =
        "clip-layout-no-separation clip-inner-layout-vertical-1-1 clip-inner-layout-header-top "
        "clip-inner-layout-comments-vertical";
    // Empty values appear as a no-break space, the bytes C2 A0. The dialog's line feed leaves no
    // character in the dump, hence "first linesecond". The clip classes alternate anew in each
    // scene and the scene classes from scene to scene. Each visible clip gives a gif, the link's
    // target, before the jpg shown in the page; the hidden one has a single 10 x 10 png. The logo
    // comes again before the images of each scene.
    EXPECT_EQ(dump, "scene Scene 1/3 | scene scene-layout-no-separation\n"
                    "clip clip " +
                        vertical +
                        " clip_pair clip_scene_pair | \xC2\xA0 | 1/3 | 1/2 | 6 | runs | \xC2\xA0 | "
                        "\xC2\xA0\n"
                        "clip clip " +
                        vertical +
                        " clip_impair clip_scene_pair | <b>\"&' | 1/3 | 2/2 | 6 | \xC2\xA0 | "
                        "first linesecond & last | \xC2\xA0\n"
                        "scene Scene 2/3 | scene scene-layout-no-separation\n"
                        "clip clip " +
                        vertical +
                        " clip_pair clip_scene_impair | \xC2\xA0 | 2/3 | 1/3 | 6 | \xC2\xA0 | \xC2\xA0 | "
                        "\xC2\xA0\n"
                        "clip clip " +
                        vertical +
                        " clip_impair clip_scene_impair | \xC2\xA0 | 2/3 | 2/3 | 0 | \xC2\xA0 | \xC2\xA0 | "
                        "\xC2\xA0\n"
                        "clip clip " +
                        vertical +
                        " clip_pair clip_scene_impair | \xC2\xA0 | 2/3 | 3/3 | 6 | \xC2\xA0 | \xC2\xA0 | "
                        "\xC2\xA0\n"
                        "scene Scene 3/3 | scene scene-layout-no-separation\n"
                        "clip clip " +
                        vertical +
                        " clip_pair clip_scene_pair | \xC2\xA0 | 3/3 | 1/1 | 6 | \xC2\xA0 | \xC2\xA0 | "
                        "\xC2\xA0\n"
                        "size Board_files/banner.png 250x75\n"
                        "size Board_files/logo.png 60x30\n"
                        "size Board_files/scene_1_clip_1.gif 220x123\n"
                        "size Board_files/scene_1_clip_1.jpg 220x123\n"
                        "size Board_files/scene_1_clip_2.gif 220x123\n"
                        "size Board_files/scene_1_clip_2.jpg 220x123\n"
                        "size Board_files/logo.png 60x30\n"
                        "size Board_files/scene_2_clip_1.gif 220x123\n"
                        "size Board_files/scene_2_clip_1.jpg 220x123\n"
                        "size Board_files/scene_2_clip_2.png 10x10\n"
                        "size Board_files/scene_2_clip_3.gif 220x123\n"
                        "size Board_files/scene_2_clip_3.jpg 220x123\n"
                        "size Board_files/logo.png 60x30\n"
                        "size Board_files/scene_3_clip_1.gif 220x123\n"
                        "size Board_files/scene_3_clip_1.jpg 220x123\n");

    // The page shows the clip name as text: no element of the name's making.
    const std::string text = ReadTestFile(mFolder / "out/Board.html");
    // The dump shows parsed text, where an escaped name and a raw one can look alike, so the
    // escaping is checked on the raw file.
    EXPECT_EQ(text.find("<b>"), std::string::npos);
    EXPECT_NE(text.find("&lt;b&gt;&quot;&amp;&#39;"), std::string::npos);

    // Each still shows its clip's background; the hidden clip's placeholder is transparent.
    for (size_t i = 0; i < mClips.size(); ++i) {
        SCOPED_TRACE(i);
        // The name is made from the shot's index and the clip's index in that shot, without an
        // extension; the hidden clip's placeholder is a png, the others are stills in jpg.
        const cWString name = page->GetClipImageName(mDocument->GetShotIndex(mClips[i]->mShot),
                                                     mClips[i]->mShot->GetDrawingIndex(mClips[i]));
        cFilePath path = cFilePath::Combine(page->GetImageFolderPath(), name);
        path.SetExtensionName(mClips[i]->IsHidden() ? u"png" : u"jpg");
        std::unique_ptr<cRGBABlock> image(LoadImageFile(path));
        ASSERT_NE(image, nullptr);
        if (mClips[i]->IsHidden()) {
            EXPECT_TRUE(image->IsEmpty());
            continue;
        }
        // The point 110, 61 is the middle of a 220 x 123 preview, away from the edges where
        // scaling or a border could mix in another colour.
        EXPECT_TRUE(NearColour(StylePixel(*image, 110, 61), kColours[i] & 0xFFFFFFu))
            << std::hex << StylePixel(*image, 110, 61);
    }
}

// Each case builds the page text without writing it and looks for pieces that must or must not
// occur.
TEST_F(StylePageExport, HeaderAuthorItemsFollowTheSettings) {
    const cFilePath authorBanner(Wide(mFolder / "author_banner.png"));
    const cFilePath authorLogo(Wide(mFolder / "author_logo.png"));
    cRGBABlock picture(40, 20);
    ASSERT_EQ(SavePng32(authorBanner, &picture, -1), 1);
    ASSERT_EQ(SavePng32(authorLogo, &picture, -1), 1);
    struct cCase {
        const char* label;
        cFilePath banner, logo;
        const char16_t* link;
        const char16_t* copyright;
        std::vector<const char*> present, absent;
    };
    const char16_t misread[] = {u'(', 0x00C2, 0x00A9, u')', u' ', u'X', 0};
    const cCase cases[] = {
        {"no banner",
         cFilePath(),
         cFilePath(),
         u"",
         u"",
         {"<li class=\"name\">"},
         {"<h1 class=\"author\">", "<li class=\"copyright\">", "logo_author"}},
        {"banner folder",
         cFilePath(Wide(mFolder.Path())),
         cFilePath(),
         u"https://studio.example/",
         u"(c) 2020 Studio",
         {"&#169;(c) 2020 Studio"},
         {"<h1 class=\"author\">"}},
        {"banner and link",
         authorBanner,
         authorLogo,
         u"https://studio.example/?a=1&b=2",
         misread,
         {"\t<h1 class=\"author\">\n\t\t<a href=\"https://studio.example/?a=1&amp;b=2\" onclick=",
          "\t\t\t<img src=\"Board_files/banner_author.png\"", "(&#169;) X",
          "\t\t<a href=\"https://studio.example/?a=1&amp;b=2\" onclick=\"window.open(this.href); return false;\">\n"
          "\t\t\t<img src=\"Board_files/logo_author.png\""},
         {}},
        {"logo without link",
         authorBanner,
         authorLogo,
         u"javascript:alert(1)",
         u"",
         {"\t\t\t<img src=\"Board_files/banner_author.png\" alt=\"\" title=\"\" />",
          "\t\t<img src=\"Board_files/logo_author.png\" alt=\"\" title=\"\" />"},
         {"javascript"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto page = std::make_unique<cStoryboard::cExportHTMLSingle>(mTemplates, mDocument);
        page->SetFolder(cFilePath(Wide(mFolder / "out")));
        page->SetPageName(cWString(u"Board"));
        page->SetAuthorLogoBig(c.banner);
        page->SetAuthorLogoSmall(c.logo);
        page->SetAuthorURL(cWString(c.link));
        page->SetAuthorCopyright(cWString(c.copyright));
        ASSERT_EQ(page->Build(), 0);
        const std::string text = Narrow(page->GetPageText());
        for (const char* piece : c.present)
            EXPECT_NE(text.find(piece), std::string::npos) << piece;
        for (const char* piece : c.absent)
            EXPECT_EQ(text.find(piece), std::string::npos) << piece;
        EXPECT_NE(
            text.find("<li class=\"info\">\n\t\t\t<h4>Information </h4>\n\t\t\t<div class=\"value\">A &lt;small&gt; "
                      "test</div>"),
            std::string::npos);
    }

    // With the author's pictures the image folder gets them scaled: the logo to 30 rows, the banner to 75.
    auto page = std::make_unique<cStoryboard::cExportHTMLSingle>(mTemplates, mDocument);
    page->SetFolder(cFilePath(Wide(mFolder / "author")));
    page->SetPageName(cWString(u"Board"));
    page->SetAuthorLogoBig(authorBanner);
    page->SetAuthorLogoSmall(authorLogo);
    ASSERT_EQ(page->Build(), 0);
    ASSERT_EQ(page->Write(), 0);
    EXPECT_EQ(Dump(*page).find("missing"), std::string::npos);
    // The source pictures are 40 x 20, so here the scaling enlarges: 40 x 30 / 20 = 60 and 40 x 75
    // / 20 = 150.
    for (const auto& [name, width, height] :
         {std::tuple{u"logo_author.png", 60, 30}, {u"banner_author.png", 150, 75}}) {
        std::unique_ptr<cRGBABlock> image(LoadImageFile(cFilePath::CombineText(page->GetImageFolderPath(), name)));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), width);
        EXPECT_EQ(image->Height(), height);
    }
}

// With the animation files off, the link that otherwise leads to the gif must lead to the jpg. No
// mouse-over code may remain either, as it would ask for a file that is not written.
TEST_F(StylePageExport, WithoutAnimationsTheLinksNameTheStills) {
    auto page = std::make_unique<cStoryboard::cExportHTMLSingle>(mTemplates, mDocument);
    page->SetFolder(cFilePath(Wide(mFolder / "out")));
    page->SetPageName(cWString(u"Still"));
    page->SetExportFileAnimation(0);
    ASSERT_EQ(page->Build(), 0);
    ASSERT_EQ(page->Write(), 0);
    const std::string text = Narrow(page->GetPageText());
    EXPECT_NE(
        text.find(
            "\t\t\t<a href=\"Still_files/scene_1_clip_1.jpg\" onclick=\"window.open(this.href); return false;\">\n"
            "\t\t\t\t<img src=\"Still_files/scene_1_clip_1.jpg\" alt=\"scene_1_clip_1\" "
            "title=\"scene_1_clip_1\" />\n"),
        std::string::npos);
    EXPECT_EQ(text.find("onmouseover"), std::string::npos);
    EXPECT_EQ(text.find(".gif"), std::string::npos);
    EXPECT_FALSE(cFilePath::CombineText(page->GetImageFolderPath(), u"scene_1_clip_1.gif").Exists());
    EXPECT_EQ(Dump(*page).find("missing"), std::string::npos);
}

// Mode 1 writes time fields, and those that are zero at the front are dropped, leaving seconds and
// frames.
TEST_F(StylePageExport, DurationsDropLeadingZeroFieldsAndNamesFillIn) {
    SetFrameDisplayMode(1);
    mClips[0]->SetName(cWString());
    // Both names have to be cleared. While one clip has a name, the unnamed ones get a no-break
    // space as their title, as in the first page test; with no name at all the titles are truly
    // empty.
    mClips[1]->SetName(cWString());
    mClips[0]->SetMarkInEnabled(true);
    // Frames count from 0, so marking in at frame 1 leaves 6 - 1 = 5 of the six frames.
    mClips[0]->SetMarkInFrame(1); // 5 frames
    auto page = std::make_unique<cStoryboard::cExportHTMLSingle>(mTemplates, mDocument);
    ASSERT_EQ(page->Build(), 0);
    const std::string text = Narrow(page->GetPageText());
    // The mode is shared with other tests and goes back as soon as the text is built; the checks
    // below work on the finished string.
    SetFrameDisplayMode(0);
    EXPECT_NE(text.find("<span class=\"value\">00:05</span>"), std::string::npos);
    EXPECT_NE(text.find("<span class=\"value\">00:00</span>"), std::string::npos) << "the hidden clip";
    // No clip has a name: every title is empty.
    EXPECT_NE(text.find("<span class=\"value\"></span>"), std::string::npos);
    // A title filled with a no-break space would stand directly before the scene number, and this
    // is the sequence that must not occur.
    EXPECT_EQ(text.find("&#160;</span>\n\t\t\t</div>\n\t\t\t<div class=\"no_scene\">"), std::string::npos);
    EXPECT_NE(text.find("<div class=\"header header-empty-clip\">"), std::string::npos);
}

// A gauge that asks to stop once its position reaches a limit.
int32_t gStylePageStopAt = 0;
class cStylePageStoppingGauge : public nBase::nUserInteraction::cProgressBarDefault {
public:
    // Returning true asks the export to stop.
    bool SetPosition(int32_t position) override { return position >= gStylePageStopAt; }
};

TEST_F(StylePageExport, StoppingKeepsTheImagesSoFarAndWritesNoLogos) {
    gStylePageStopAt = 6; // reached after the second clip (durations 6 + 6: position 11)
    // The factory applies to later exports as well, so it is reset right after Write and before
    // the checks.
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cStylePageStoppingGauge; });
    auto page = std::make_unique<cStoryboard::cExportHTMLSingle>(mTemplates, mDocument);
    page->SetFolder(cFilePath(Wide(mFolder / "out")));
    page->SetPageName(cWString(u"Board"));
    ASSERT_EQ(page->Build(), 0);
    // A stop is told apart from success, which is 0, by its own result code.
    EXPECT_EQ(page->Write(), FourCC("stop"));
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    const cFilePath images = page->GetImageFolderPath();
    // A stopped export still leaves its page file. The clip during which the limit was reached
    // keeps its still, the next clip gets none, and the logos, which come after the clips, are not
    // written.
    EXPECT_TRUE(page->GetPagePath().Exists());
    EXPECT_TRUE(cFilePath::CombineText(images, u"scene_1_clip_1.jpg").Exists());
    EXPECT_TRUE(cFilePath::CombineText(images, u"scene_1_clip_2.jpg").Exists());
    EXPECT_FALSE(cFilePath::CombineText(images, u"scene_2_clip_1.jpg").Exists());
    EXPECT_FALSE(cFilePath::CombineText(images, u"logo.png").Exists());
}

TEST_F(StylePageExport, ExistingPreviewFilesAreKept) {
    auto page = WritePage(u"Board");
    const cFilePath still = cFilePath::CombineText(page->GetImageFolderPath(), u"scene_1_clip_1.jpg");
    const int64_t size = still.Size();
    // Makes sure the first export really wrote this file; otherwise the rest would test a file
    // that only the test had made.
    ASSERT_GT(size, 0);
    // The marker text is no image, so an unchanged file proves that it was neither drawn again nor
    // replaced, although the clip's background has changed since.
    ASSERT_TRUE(WriteTestFile(Narrow(still.GetText()), "kept"));
    mClips[0]->GetContent()->mBackgroundColor1 = 0xFF000000u;
    // The path is passed without an extension; the still checked below is this name with jpg
    // added.
    page->WriteClipImages(mClips[0], cFilePath::Combine(page->GetImageFolderPath(), cWString(u"scene_1_clip_1")));
    EXPECT_EQ(ReadTestFile(Narrow(still.GetText())), "kept");
}

TEST_F(StylePageExport, CameraTravelFramesThePreviewAndWidensTheBlock) {
    // The camera tests make this document the current one before its camera and framing are used,
    // and take it back at the end so that nothing refers to it after the test.
    SetCurrentStoryboard(mDocument);
    mDocument->GetCamera().width = 160;
    mDocument->GetCamera().height = 90;
    cCameraPath& still = mClips[0]->GetContent()->mCameraPath;
    // One point means a camera that stands still. Centred on 100, 50 with 160 x 90 pixels it
    // covers x 20 to 180 and y 5 to 95.
    still.mPoints.push_back({100.0, 50.0, 0.0, 1.0});
    const cPreviewFraming standing(mClips[0], 3);
    // The extent is the camera's area with 20 more pixels on each side: x 0 to 200 and y -15 to
    // 115, so 200 x 130. The frame has the same corner and is 20 larger in each direction.
    // Negative coordinates are allowed, as the camera may look past the document's edge.
    EXPECT_EQ(
        std::vector<int32_t>({standing.mExtent.x, standing.mExtent.y, standing.mExtent.width, standing.mExtent.height}),
        std::vector<int32_t>({0, -15, 200, 130}));
    EXPECT_EQ(
        std::vector<int32_t>({standing.mFrame.x, standing.mFrame.y, standing.mFrame.width, standing.mFrame.height}),
        std::vector<int32_t>({0, -15, 220, 150}));
    // Views 0 and 1 show the document; view 2 frames nothing.
    const cPreviewFraming whole(mClips[0], 1);
    EXPECT_EQ(whole.mFrame.width, 320);
    EXPECT_EQ(whole.mExtent.height, 180);
    EXPECT_EQ(cPreviewFraming(mClips[0], 2).mFrame.width, 0);

    // A camera that pans across the document needs a preview twice as wide.
    cCameraPath& pan = mClips[2]->GetContent()->mCameraPath;
    // The centre moves from 60 to 260, so the 160 pixel wide camera sweeps from -20 to 340, or 360
    // pixels, while the height it covers does not change. That is why the block becomes wider but
    // not taller.
    pan.mPoints.push_back({60.0, 45.0, 0.0, 1.0});
    pan.mPoints.push_back({260.0, 45.0, 0.0, 1.0});
    auto page = std::make_unique<cStoryboard::cExportHTMLSingle>(mTemplates, mDocument);
    page->SetFolder(cFilePath(Wide(mFolder / "out")));
    page->SetPageName(cWString(u"Camera"));
    page->SetClipPreviewImageView(3);
    // The first 30 characters end just after the kind, so the classes for header and comments stay
    // out of the comparison.
    EXPECT_EQ(Narrow(page->GetClipInnerLayoutClass(mClips[2])).substr(0, 30), "clip-inner-layout-vertical-1-2");
    EXPECT_EQ(Narrow(page->GetClipInnerLayoutClass(mClips[0])).substr(0, 30), "clip-inner-layout-vertical-1-1");
    EXPECT_EQ(Narrow(page->GetClipInnerLayoutClass(mClips[3])).substr(0, 30), "clip-inner-layout-vertical-1-1")
        << "a hidden clip";
    ASSERT_EQ(page->Build(), 0);
    ASSERT_EQ(page->Write(), 0);
    const std::string dump = Dump(*page);
    EXPECT_NE(dump.find("size Camera_files/scene_2_clip_1.jpg 466x192\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("size Camera_files/scene_2_clip_1.gif 466x192\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("missing"), std::string::npos) << dump;
    SetCurrentStoryboard(nullptr);
}
// The folder on disk keeps the name as typed, while addresses in the page write the percent sign
// as %25 and the number sign as %23. Left as they are, the first would start an escape and the
// second would cut off the rest of the address as a fragment.
TEST_F(StylePageExport, PageNamesThatLookLikeAddressPartsStillLinkTheirImages) {
    auto page = WritePage(u"50% & 'co' #1");
    EXPECT_EQ(Narrow(page->GetImageFolderName()), "50% & 'co' #1_files");
    const std::string dump = Dump(*page);
    EXPECT_EQ(dump.find("missing"), std::string::npos) << dump;
    EXPECT_NE(dump.find("size 50%25 & 'co' %231_files/scene_3_clip_1.jpg 220x123"), std::string::npos) << dump;
}

TEST_F(StylePageExport, AnimationsOverTheClipFramesTakeThePreviewSize) {
    for (int32_t view : {0, 1, 3}) {
        SCOPED_TRACE(view);
        auto page = std::make_unique<cStoryboard::cExportHTMLSingle>(mTemplates, mDocument);
        page->SetFolder(cFilePath(Wide(mFolder / "views")));
        // Each view gets its own page name and with it its own image folder. Files that already
        // exist are kept, so with one shared name the later views would be checked against the
        // first view's animation.
        page->SetPageName(cWString::Format(u"View%d", view));
        page->SetClipPreviewAnimationView(view);
        ASSERT_EQ(page->Build(), 0);
        ASSERT_EQ(page->Write(), 0);
        const std::string dump = Dump(*page);
        EXPECT_EQ(dump.find("missing"), std::string::npos) << dump;
        EXPECT_NE(dump.find("_files/scene_1_clip_2.gif 220x123\n"), std::string::npos) << dump;
        std::unique_ptr<cRGBABlock> frame(
            LoadImageFile(cFilePath::CombineText(page->GetImageFolderPath(), u"scene_1_clip_2.gif")));
        ASSERT_NE(frame, nullptr);
        // The size alone would also fit an empty picture, so the middle pixel must show the colour
        // of the second clip.
        EXPECT_TRUE(NearColour(StylePixel(*frame, 110, 61), kColours[1] & 0xFFFFFFu));
    }
}

} // namespace
