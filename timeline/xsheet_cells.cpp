/*
 * Reads exposure-sheet cell texts into their parts, writes them back, and picks a free name for a
 * new source. Parsing settles the empty and hold texts first, then splits at the separator and
 * hands the label to a digit-by-digit reader; formatting rebuilds the text from the parts. The
 * count of leading zeros is carried along so that "007" comes back as "007", not "7".
 */
#include "timeline/xsheet_cells.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "document/multi_project.h"
#include "document/xsheet_layer.h"

namespace nXSheet {

namespace {

constexpr char16_t kSeparator = u':';
constexpr int32_t kLetters = 26;
constexpr int32_t kNameCandidates = 676;

// Stops at the first fault met from the left, and writes the two results only on success.
eCellError ParseLabel(std::u16string_view text, int32_t& label, int32_t& leadingZeros) {
    if (text.empty()) {
        return eCellError::kNoNumber;
    }
    int64_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return eCellError::kNoNumber;
        }
        value = value * 10 + (c - u'0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is;
        // 2147483647 passes and 2147483648 is refused.
        if (value > INT32_MAX) {
            return eCellError::kNumberTooLarge;
        }
    }
    // The zeros before the first significant digit; "0" alone is the number, not a zero before it.
    const size_t zeros = std::min(text.find_first_not_of(u'0'), text.size() - 1);
    label = int32_t(value);
    leadingZeros = int32_t(zeros);
    return eCellError::kNone;
}

// The label as written: its leading zeros, then its digits.
cWString LabelText(const cCellText& cell) {
    cWString text;
    for (int32_t i = 0; i < cell.leadingZeros; ++i) {
        text += u'0';
    }
    text += cWString::Format(u"%d", int(cell.label));
    return text;
}

// Candidate k: the letter k mod 26, preceded while q = k / 26 is not 0 by the letter (q - 1) mod 26, q becoming
// q / 26.
cWString Candidate(int32_t k) {
    cWString name;
    // k = 27 gives "B", then q = 1 puts "A" before it for "AB"; k = 675 gives "YZ".
    name += char16_t(u'A' + k % kLetters);
    for (int32_t q = k / kLetters; q != 0; q /= kLetters) {
        const char16_t letter = char16_t(u'A' + (q - 1) % kLetters);
        name.Prepend(&letter, 1);
    }
    return name;
}

} // namespace

eCellError ParseCellText(const cWString& text, cCellText& cell) {
    const std::u16string_view view = text.View();
    cCellText read;
    if (view.empty()) {
        cell = read;
        return eCellError::kNone;
    }
    if (view == std::u16string_view(kContinueCell)) {
        read.kind = eCellKind::kHold;
        cell = read;
        return eCellError::kNone;
    }
    const size_t colon = view.find(kSeparator);
    std::u16string_view label = view;
    if (colon != std::u16string_view::npos) {
        // Checked before the label is read, so "B:1:x" reports the separators, not the number.
        if (view.find(kSeparator, colon + 1) != std::u16string_view::npos) {
            return eCellError::kTooManySeparators;
        }
        read.kind = eCellKind::kNamed;
        // The name may be empty: ":5" is accepted as label 5 of a source with no name.
        read.source = cWString(view.data(), int32_t(colon));
        label = view.substr(colon + 1);
    } else {
        read.kind = eCellKind::kNumber;
    }
    const eCellError error = ParseLabel(label, read.label, read.leadingZeros);
    if (error != eCellError::kNone) {
        return error;
    }
    cell = read;
    return eCellError::kNone;
}

cWString FormatCellText(const cCellText& cell) {
    switch (cell.kind) {
    case eCellKind::kEmpty:
        return cWString();
    case eCellKind::kHold:
        return cWString(kContinueCell);
    case eCellKind::kNumber:
        return LabelText(cell);
    case eCellKind::kNamed: {
        cWString text = cell.source;
        text += kSeparator;
        text += LabelText(cell);
        return text;
    }
    }
    return cWString();
}

cWString NewSourceName(const cMultiProject& clip) {
    cWString name;
    for (int32_t k = 0; k < kNameCandidates; ++k) {
        name = Candidate(k);
        bool taken = false;
        for (const cXSheetSource& source : clip.mXSheetSources) {
            // The comparison is exact, so a source named "a" leaves "A" free.
            if (source.mName.View() == name.View()) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            return name;
        }
    }
    return name;
}

} // namespace nXSheet
