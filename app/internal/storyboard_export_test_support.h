#pragma once
// Test support for the storyboard exports: the project they export (three shots, six clips, each clip's picture one
// flat colour, one clip named with the characters HTML must escape) and the outside checks of what an export wrote:
// Python's xml.etree, tarfile and its own link walk for the HTML pages, chromium run headless for the pages as a
// browser shows them, poppler's pdfinfo, pdftotext and pdftoppm for the PDF.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/layer.h"
#include "document/shot.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"

namespace nStoryboardExportTest {

// The clip that HTML must escape.
inline const char16_t* const kAwkwardClipName = u"<b>\"&'";
constexpr int32_t kShots = 3;
constexpr int32_t kClips = 6;

// The picture colour of clip i (0xRRGGBB): strong, far apart, none grey, none near white or black.
inline uint32_t ClipColour(int32_t clip) {
    static const uint32_t colours[kClips] = {0xd02020, 0x20a020, 0x2040d0, 0xd0a000, 0xa020c0, 0x00a0b0};
    return colours[clip % kClips];
}

// The clip names, in storyboard order.
inline cWString ClipName(int32_t clip) {
    if (clip == 3)
        return cWString(kAwkwardClipName);
    return cWString::Format(u"Panel %d", clip + 1);
}

// Fills a document made with its first shot and clip to three shots of two clips each, every clip's only frame one
// flat colour and named (ClipName).
inline void BuildSixClipStoryboard(cStoryboard* document) {
    while (document->CountShots() < kShots)
        document->InsertShot(document->CountShots(), true);
    for (int32_t s = 0; s < kShots; ++s) {
        cStoryboard::cShot* shot = document->GetShot(s);
        while (shot->CountDrawings() < 2)
            shot->InsertNewDrawing(shot->CountDrawings());
    }
    const int32_t width = document->GetWidth();
    const int32_t height = document->GetHeight();
    cRGBABlock image(width, height);
    for (int32_t i = 0; i < kClips; ++i) {
        cStoryboard::cDrawing* clip = document->GetDrawingAt(i);
        ASSERT_NE(clip, nullptr);
        clip->SetName(ClipName(i));
        cLayer* layer = clip->GetContent()->mCurrentLayer;
        ASSERT_NE(layer, nullptr);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image.At(x, y) = ArgbPixel(0xff000000u | ClipColour(i));
        ASSERT_EQ(layer->SetImage(image, 0, nullptr), 1);
    }
}

// Python: checks an exported HTML folder. Arguments: the index page, then the number of style pages and of clip
// blocks per style page expected. Prints one line per finding that is wrong, then "pages N styles N clips a,b" on
// success.
inline constexpr const char* kCheckHtmlExport = R"(import os, re, sys, xml.etree.ElementTree as ET
from urllib.parse import urlsplit, unquote
index, want_styles, want_clips = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
awkward = '<b>"&\''
X = '{http://www.w3.org/1999/xhtml}'
problems = []
def local_target(page, link):
    parts = urlsplit(link)
    if parts.scheme or parts.netloc or not parts.path:
        return None
    return os.path.normpath(os.path.join(os.path.dirname(page), unquote(parts.path)))
def check_css(path, seen):
    if path in seen: return
    seen.add(path)
    for link in re.findall(r'url\(\s*[\'"]?([^\'")]+)', open(path, encoding='utf-8').read()):
        target = local_target(path, link)
        if target and not os.path.exists(target):
            problems.append('broken link %s in %s' % (link, path))
def check_page(path, css_seen):
    text = open(path, encoding='utf-8').read()
    if '-//W3C//DTD XHTML 1.0 Strict//EN' not in text:
        problems.append('not XHTML 1.0 Strict: ' + path)
    if awkward in text:
        problems.append('unescaped clip name in ' + path)
    try:
        root = ET.fromstring(text)
    except ET.ParseError as error:
        problems.append('does not parse: %s: %s' % (path, error))
        return None
    for element in root.iter():
        for attribute in ('href', 'src'):
            link = element.get(attribute)
            if link is None: continue
            target = local_target(path, link)
            if target is None: continue
            if not os.path.exists(target):
                problems.append('broken link %s in %s' % (link, path))
            elif target.endswith('.css'):
                check_css(target, css_seen)
        if element.tag == X + 'b':
            problems.append('a <b> element from project text in ' + path)
    return root
css_seen = set()
root = check_page(index, css_seen)
styles = []
if root is not None:
    for element in root.iter(X + 'a'):
        target = local_target(index, element.get('href') or '')
        if target and target.endswith('.html') and target != os.path.normpath(index) and target not in styles:
            styles.append(target)
if len(styles) != want_styles:
    problems.append('the index links %d style pages' % len(styles))
clips = []
for style in styles:
    page = check_page(style, css_seen) if os.path.exists(style) else None
    if page is None: continue
    blocks = [e for e in page.iter() if 'clip-inner-layout-' in (e.get('class') or '')]
    clips.append(len(blocks))
    if len(blocks) != want_clips:
        problems.append('%d clip blocks in %s' % (len(blocks), style))
    if not any(awkward in ''.join(e.itertext()) for e in page.iter()):
        problems.append('the clip name does not show as text in ' + style)
for problem in problems:
    print(problem)
if not problems:
    print('pages %d styles %d clips %s' % (1 + len(styles), len(styles), ','.join(map(str, clips))))
)";

// Python: lists a tar archive's top-level names, sorted, comma-separated; "unreadable" when tarfile refuses it.
inline constexpr const char* kListTarTop = R"(import sys, tarfile
try:
    with tarfile.open(sys.argv[1]) as archive:
        names = archive.getnames()
except Exception as error:
    print('unreadable', error); sys.exit(0)
print(','.join(sorted({n.split('/')[0] for n in names})), len(names))
)";

// Python: the places of the clip colours in a PPM or PNG screenshot (PNG read through zlib, 8-bit RGB or RGBA, no
// interlace): for each colour given as hex, the centre "x:y" of its pixels within 12 steps per channel and their
// count, or "-" when fewer than 200 pixels have it.
inline constexpr const char* kFindColours = R"(import struct, sys, zlib
def read_png(path):
    data = open(path, 'rb').read()
    width, height, depth, kind = struct.unpack('>IIBB', data[16:26])
    chunks, i = [], 8
    while i < len(data):
        length, tag = struct.unpack('>I4s', data[i:i + 8])
        if tag == b'IDAT': chunks.append(data[i + 8:i + 8 + length])
        i += 12 + length
    raw = zlib.decompress(b''.join(chunks))
    bpp = 4 if kind == 6 else 3
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    return width, height, bpp, rows
width, height, bpp, rows = read_png(sys.argv[1])
targets = [int(h, 16) for h in sys.argv[2:]]
found = [[0, 0, 0] for _ in targets]
for y in range(0, height, 2):
    row = rows[y]
    for x in range(0, width, 2):
        r, g, b = row[x * bpp], row[x * bpp + 1], row[x * bpp + 2]
        for i, t in enumerate(targets):
            if abs(r - (t >> 16)) <= 12 and abs(g - ((t >> 8) & 255)) <= 12 and abs(b - (t & 255)) <= 12:
                found[i][0] += x; found[i][1] += y; found[i][2] += 1
print(' '.join('%d:%d' % (f[0] // f[2], f[1] // f[2]) if f[2] >= 50 else '-' for f in found))
)";

// The colours as the arguments kFindColours takes.
inline std::vector<std::string> ClipColourArguments() {
    std::vector<std::string> arguments;
    for (int32_t i = 0; i < kClips; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%06x", ClipColour(i));
        arguments.emplace_back(text);
    }
    return arguments;
}

// The centres printed by kFindColours; {-1, -1} for a colour not found.
inline std::vector<std::pair<int32_t, int32_t>> ParseCentres(const std::string& line) {
    std::vector<std::pair<int32_t, int32_t>> centres;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find_first_of(" \n", at);
        if (end == std::string::npos)
            end = line.size();
        const std::string word = line.substr(at, end - at);
        if (!word.empty()) {
            const size_t colon = word.find(':');
            if (colon == std::string::npos)
                centres.emplace_back(-1, -1);
            else
                centres.emplace_back(std::stoi(word.substr(0, colon)), std::stoi(word.substr(colon + 1)));
        }
        at = end + 1;
    }
    return centres;
}

// Whether chromium can be run here.
inline bool HasChromium() {
    return RunProgram({"chromium", "--version"}) == 0;
}

} // namespace nStoryboardExportTest
