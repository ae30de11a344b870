/*
 * Maps a blending mode number to its names and to the pixel functions that carry it out, and
 * applies a mode or an opacity to a span of pixels. A fixed table feeds a shared registry of
 * parallel lists, filled once on first use, and the name queries search it by number. The kernel
 * getters don't touch the registry: they switch on the number and hand back a function pointer,
 * which the span functions call at once. Display texts come through a lookup callback that may be
 * set before or after the registry is filled.
 */
#include "image/blending_modes.h"

#include <emmintrin.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "foundation/byte_helpers.h"
#include "foundation/system_info.h"

namespace {

// One mode as the table lists it. The number is what callers pass as a mode, the name goes into
// the registry unchanged in wording, and textId is handed to the text lookup to get the display
// name.
struct cModeRow {
    int32_t number;
    const char* name;
    uint32_t textId;
};

// Row position and mode number are different things: Add has number 7 but sits in row 9, because
// 28 and 27 come before it. The order here becomes the order of the public lists, so moving a row
// changes what a caller sees at a given index. The first row also serves as the answer for unknown
// numbers. There is no row named Inside, although the kernel switches have a case for it.
const cModeRow kRows[] = {
    {0, "Color", 23850},       {1, "Behind", 23852},     {2, "Erase", 23856},        {3, "Shade", 23854},
    {4, "Light", 23853},       {5, "Colorize", 23862},   {6, "Hue", 23861},          {28, "Saturation", 23882},
    {27, "Value", 23883},      {7, "Add", 23866},        {8, "Sub", 23867},          {9, "Multiply", 23868},
    {10, "Screen", 23869},     {11, "Replace", 23876},   {12, "Copy", 23877},        {15, "Difference", 23884},
    {16, "Divide", 23885},     {17, "Overlay", 23880},   {29, "Overlay2", 11023898}, {18, "Light2", 23886},
    {19, "Shade2", 23887},     {20, "HardLight", 23888}, {21, "SoftLight", 23889},   {22, "GrainExtract", 23890},
    {23, "GrainMerge", 23891}, {24, "Sub2", 23892},      {25, "Darken", 23893},      {26, "Lighten", 23894},
};

// Three parallel lists: index i in each belongs to row i of kRows. Anything that adds to one must
// add to the others, or names would be paired with the wrong numbers.
struct cRegistry {
    cValueArray<int32_t> numbers;
    cWStringList names;
    cWStringList displayNames;
};

// Process-wide and never freed, so that no caller outlives it at exit.
cRegistry& Registry() {
    static cRegistry* registry = new cRegistry;
    return *registry;
}

// Null until a lookup is set. A fill that finds null here stores empty display names.
std::atomic<tBlendingModeTextLookup> gTextLookup{nullptr};
std::once_flag gFillOnce;
// Tells SetBlendingModeTextLookup whether there are display names to rewrite, since a once_flag
// can't be asked whether its call has already happened.
std::atomic<bool> gFilled{false};

// Runs through call_once in RegisterBlendingModes and must not be called directly, as a second run
// would append all the rows again.
void Fill() {
    cRegistry& registry = Registry();
    tBlendingModeTextLookup lookup = gTextLookup.load();
    for (const cModeRow& row : kRows) {
        registry.numbers.Append(row.number);
        registry.names.Append(MultiByteToWString(row.name, 0));
        // Without a lookup an empty string is still appended, which keeps this list as long as the
        // others and gives a later lookup an element to overwrite.
        registry.displayNames.Append(lookup ? lookup(row.textId) : cWString());
    }
    // Set after the loop, so whoever reads true finds complete lists.
    gFilled.store(true);
}

// The row of a mode: 13 reads as 12; no match gives the first row.
int32_t RowOf(int32_t mode) {
    // Fills the lists if nobody has yet; without it the search would run over empty lists and the
    // caller would index row 0 of nothing.
    RegisterBlendingModes();
    // The table has no row for 13, so it is turned into 12 before the search. Both then end at row
    // 14, "Copy".
    if (mode == kBlendCopy2)
        mode = kBlendCopy;
    const cValueArray<int32_t>& numbers = Registry().numbers;
    for (int32_t i = 0; i < numbers.Count(); ++i) {
        if (numbers[i] == mode)
            return i;
    }
    // An unknown number such as 99 is therefore named "Color", which agrees with the default case
    // of the kernel switches.
    return 0;
}

} // namespace

void SetBlendingModeTextLookup(tBlendingModeTextLookup lookup) {
    // Stored before the check below, so that a fill starting after this point already picks up the
    // new lookup and needs no rewrite.
    gTextLookup.store(lookup);
    // A lookup set after the registry was filled (something asked for a mode before the texts were loaded) takes
    // the display names again, so they never stay empty for the rest of the run.
    if (lookup == nullptr || !gFilled.load())
        return;
    // Elements are replaced in place, so a reference obtained earlier from
    // GetBlendingModeDisplayNames shows the new texts too. Passing null never reaches this point:
    // texts already stored stay, and null matters just for a fill still to come.
    cWStringList& displayNames = Registry().displayNames;
    for (int32_t i = 0; i < displayNames.Count(); ++i)
        displayNames[i] = lookup(kRows[i].textId);
}

// May be called any number of times and from several threads: call_once lets one caller run Fill
// and holds the others until it has finished. The list getters and RowOf call it themselves, so
// callers need no setup step.
void RegisterBlendingModes() {
    std::call_once(gFillOnce, Fill);
}

// Returns the shared list itself, not a copy. The reference stays valid for the whole run because
// the registry is never freed. An index into it fits the two name lists as well.
const cValueArray<int32_t>& GetBlendingModeNumbers() {
    RegisterBlendingModes();
    return Registry().numbers;
}

const cWStringList& GetBlendingModeNames() {
    RegisterBlendingModes();
    return Registry().names;
}

const cWStringList& GetBlendingModeDisplayNames() {
    RegisterBlendingModes();
    return Registry().displayNames;
}

// Registry() yields just a reference to the list here; RowOf fills the list before the element is
// read, so the first call of the run works too. The result is a separate string, unlike the list
// getters.
cWString GetBlendingModeName(int32_t mode) {
    return Registry().names[RowOf(mode)];
}

// Gives an empty string when the registry was filled without a lookup and none has been set since.
cWString GetBlendingModeDisplayName(int32_t mode) {
    return Registry().displayNames[RowOf(mode)];
}

// The body of a switch, shared by the span and full getters so that their mode lists can't drift
// apart. The argument is the name of a function-like macro, which turns the bare mode word into a
// function name: with CORVANA_SPAN, Add becomes BlendSpanAdd. The default case covers Color and
// unknown numbers, so the getters never return null. A new mode needs a case here and another in
// GetBlendingModeRunKernel, which is written out by hand; a forgotten case silently blends as
// Color.
#define CORVANA_MODE_CASES(kernel)                                                                                     \
    case kBlendBehind:                                                                                                 \
        return kernel(Behind);                                                                                         \
    case kBlendErase:                                                                                                  \
        return kernel(Erase);                                                                                          \
    case kBlendShade:                                                                                                  \
        return kernel(Shade);                                                                                          \
    case kBlendLight:                                                                                                  \
        return kernel(Light);                                                                                          \
    case kBlendColorize:                                                                                               \
        return kernel(Colorize);                                                                                       \
    case kBlendHue:                                                                                                    \
        return kernel(Hue);                                                                                            \
    case kBlendAdd:                                                                                                    \
        return kernel(Add);                                                                                            \
    case kBlendSub:                                                                                                    \
        return kernel(Sub);                                                                                            \
    case kBlendMultiply:                                                                                               \
        return kernel(Multiply);                                                                                       \
    case kBlendScreen:                                                                                                 \
        return kernel(Screen);                                                                                         \
    case kBlendReplace:                                                                                                \
        return kernel(Replace);                                                                                        \
    case kBlendCopy:                                                                                                   \
    case kBlendCopy2:                                                                                                  \
        return kernel(Copy);                                                                                           \
    case kBlendInside:                                                                                                 \
        return kernel(Inside);                                                                                         \
    case kBlendDifference:                                                                                             \
        return kernel(Difference);                                                                                     \
    case kBlendDivide:                                                                                                 \
        return kernel(Divide);                                                                                         \
    case kBlendOverlay:                                                                                                \
        return kernel(Overlay);                                                                                        \
    case kBlendLight2:                                                                                                 \
        return kernel(Light2);                                                                                         \
    case kBlendShade2:                                                                                                 \
        return kernel(Shade2);                                                                                         \
    case kBlendHardLight:                                                                                              \
        return kernel(HardLight);                                                                                      \
    case kBlendSoftLight:                                                                                              \
        return kernel(SoftLight);                                                                                      \
    case kBlendGrainExtract:                                                                                           \
        return kernel(GrainExtract);                                                                                   \
    case kBlendGrainMerge:                                                                                             \
        return kernel(GrainMerge);                                                                                     \
    case kBlendSub2:                                                                                                   \
        return kernel(Sub2);                                                                                           \
    case kBlendDarken:                                                                                                 \
        return kernel(Darken);                                                                                         \
    case kBlendLighten:                                                                                                \
        return kernel(Lighten);                                                                                        \
    case kBlendValue:                                                                                                  \
        return kernel(Value);                                                                                          \
    case kBlendSaturation:                                                                                             \
        return kernel(Saturation);                                                                                     \
    case kBlendOverlay2:                                                                                               \
        return kernel(Overlay2);                                                                                       \
    default:                                                                                                           \
        return kernel(Color);

#define CORVANA_SPAN(name) BlendSpan##name
#define CORVANA_FULL(name) BlendSpan##name##Full

// Kernels from here take an opacity as their last argument; those of GetBlendingModeFullKernel
// have the same arguments without it.
tBlendSpanKernel GetBlendingModeSpanKernel(int32_t mode) {
    switch (mode) { CORVANA_MODE_CASES(CORVANA_SPAN) }
}

// The modes listed answer false, and any other number, unknown ones included, answers true. Copy
// shows why the difference matters: it writes the source over the destination, so an empty source
// pixel wipes what was there and can't be skipped. Both Copy numbers must be named, since nothing
// merges them here as RowOf does.
bool BlendingModeKeepsUnderEmptySource(int32_t mode) {
    return mode != kBlendBehind && mode != kBlendCopy && mode != kBlendCopy2 && mode != kBlendInside;
}

tBlendSpanFullKernel GetBlendingModeFullKernel(int32_t mode) {
    switch (mode) { CORVANA_MODE_CASES(CORVANA_FULL) }
}

// Written out instead of using the shared case macro because some modes have an SSE variant and
// others a single version. Where both exist, the processor check picks one at the time of the
// call, and the pointer returned keeps that choice.
tBlendRunKernel GetBlendingModeRunKernel(int32_t mode) {
    const bool vector = nOS::UseSSE();
    switch (mode) {
    case kBlendBehind:
        return vector ? BlendRunRowBehindSSE : BlendRunRowBehind;
    case kBlendErase:
        return vector ? BlendRunRowEraseSSE : BlendRunRowErase;
    case kBlendShade:
        return vector ? BlendRunRowShadeSSE : BlendRunRowShade;
    case kBlendLight:
        return vector ? BlendRunRowLightSSE : BlendRunRowLight;
    case kBlendColorize:
        return BlendRunRowColorize;
    case kBlendHue:
        return BlendRunRowHue;
    case kBlendAdd:
        return vector ? BlendRunRowAddSSE : BlendRunRowAdd;
    case kBlendSub:
        return vector ? BlendRunRowSubSSE : BlendRunRowSub;
    case kBlendMultiply:
        return vector ? BlendRunRowMultiplySSE : BlendRunRowMultiply;
    case kBlendScreen:
        return vector ? BlendRunRowScreenSSE : BlendRunRowScreen;
    case kBlendReplace:
        return BlendRunRowReplace;
    case kBlendCopy:
    case kBlendCopy2:
        return vector ? BlendRunRowCopySSE : BlendRunRowCopy;
    case kBlendInside:
        return BlendRunRowInside;
    case kBlendDifference:
        return BlendRunRowDifference;
    case kBlendDivide:
        return BlendRunRowDivide;
    case kBlendOverlay:
        return BlendRunRowOverlay;
    case kBlendLight2:
        return BlendRunRowLight2;
    case kBlendShade2:
        return BlendRunRowShade2;
    case kBlendHardLight:
        return BlendRunRowHardLight;
    case kBlendSoftLight:
        return BlendRunRowSoftLight;
    case kBlendGrainExtract:
        return BlendRunRowGrainExtract;
    case kBlendGrainMerge:
        return BlendRunRowGrainMerge;
    case kBlendSub2:
        return vector ? BlendRunRowSub2SSE : BlendRunRowSub2;
    case kBlendDarken:
        return BlendRunRowDarken;
    case kBlendLighten:
        return BlendRunRowLighten;
    case kBlendValue:
        return BlendRunRowValue;
    case kBlendSaturation:
        return BlendRunRowSaturation;
    case kBlendOverlay2:
        return BlendRunRowOverlay2;
    default:
        return vector ? BlendRunRowColorSSE : BlendRunRowColor;
    }
}

#undef CORVANA_SPAN
#undef CORVANA_FULL
#undef CORVANA_MODE_CASES

// Looks the kernel up on each call, so a loop over many rows can fetch it once from
// GetBlendingModeSpanKernel instead. Copy gets no shortcut here, because its kernel has to receive
// the opacity.
void ApplyBlendingModeSpanWithOpacity(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity,
                                      int32_t mode) {
    GetBlendingModeSpanKernel(mode)(source, destination, count, opacity);
}

void ApplyBlendingModeSpan(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t mode) {
    // Copy without opacity is a plain byte copy, so its full kernel is not used on this path.
    if (mode == kBlendCopy || mode == kBlendCopy2) {
        // Widened before multiplying: 600,000,000 pixels make 2,400,000,000 bytes, more than an
        // int32_t holds.
        CopyBytes(destination, source, int64_t(count) * 4);
        return;
    }
    GetBlendingModeFullKernel(mode)(source, destination, count);
}

// Multiplies all four bytes of each pixel by factor/256, in place and rounding down. With factor
// 128, a byte of 255 becomes 255 * 128 >> 8 = 127. A factor of 256 means unchanged, while 255
// still darkens slightly: 255 becomes 254.
void ScaleSpanByOpacity(cRGBAPixel* pixels, int32_t count, int32_t factor) {
    // The low 16 bits count, read as unsigned, so -1 becomes 65535 and falls under the unchanged
    // case below.
    uint32_t f = uint16_t(factor);
    // The count test must come before the split below: -1 & 3 is 3, which would scale three pixels
    // that don't belong to the span.
    if (f >= 256 || count <= 0)
        return;
    if (f == 0) {
        ZeroBytes(pixels, int64_t(count) * 4);
        return;
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(pixels);
    // With SSE the odd pixels are done first, so that the rest is a multiple of four and the
    // vector loop never runs past the end. For a count of 10, pixels 0 and 1 go through the scalar
    // loop, then groups start at 2 and 6. Without SSE, lead equals count and the vector loop has
    // nothing to do.
    int32_t lead = nOS::UseSSE() ? (count & 3) : count;
    for (int32_t i = 0; i < lead; ++i) {
        uint8_t* p = bytes + 4 * int64_t(i);
        for (int32_t c = 0; c < 4; ++c)
            p[c] = uint8_t((p[c] * f) >> 8);
    }
    // Groups of four: a zero pixel scales to zero, so no test is needed.
    __m128i zero = _mm_setzero_si128();
    // Fits a signed 16-bit lane, since f lies between 1 and 255 here.
    __m128i scale = _mm_set1_epi16(int16_t(f));
    for (int32_t i = lead; i < count; i += 4) {
        // Unaligned load and store are required: the lead moves the start by up to three pixels,
        // and the caller's pointer may have any alignment.
        __m128i* p = reinterpret_cast<__m128i*>(bytes + 4 * int64_t(i));
        __m128i v = _mm_loadu_si128(p);
        // Bytes are widened to 16 bits so the product fits: at most 255 * 255 = 65025. The shift
        // must be the logical one, because products above 32767 would count as negative in an
        // arithmetic shift. The results match the scalar loop exactly.
        __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), scale), 8);
        __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), scale), 8);
        // Each lane is at most 254 by now, so the saturating pack changes no value and just
        // restores the byte order.
        _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
    }
}
