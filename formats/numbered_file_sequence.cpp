/*
 * Turns one file name into a pattern with a number field or a timecode, then probes the disk for
 * the files that fit it. ParseNumberedFileName builds the object with its pattern and the given
 * number in mFirst. FormatName prints that pattern for a number, and both scans test the names it
 * yields. The scans start from mFirst and then overwrite it with the lowest number found, so the
 * given number survives only as mIndex. The object and its pattern end with
 * FreeNumberedFileSequence.
 */
#include "formats/numbered_file_sequence.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "document/document.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "image/codec_helpers.h"

namespace {

// The current clip's frame rate, 24 without a clip or a document.
double SequenceFrameRate() {
    const cMultiProject* clip = GetCurrentProject();
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    // The negated comparison also turns a NaN rate into 24, so the divisions by the rate in
    // FormatName never see zero or NaN.
    if (document == nullptr || !(document->GetFrameRate() > 0.0))
        return 24.0;
    return document->GetFrameRate();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsTimecodeSeparator(char c) {
    return c == ':' || c == '-';
}

// Does no checking: both characters must already be known to be digits, as EndsInTimecode
// establishes.
int32_t TwoDigits(const char* text) {
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// True when the text ends in HH?MM?SS?FF, the separators being ":" or "-".
bool EndsInTimecode(const std::string& text) {
    const size_t length = text.size();
    if (length <= 10)
        return false;
    // Eleven characters: digit pairs at offsets 0, 3, 6 and 9, separators at 2, 5 and 8.
    const char* tail = text.c_str() + length - 11;
    for (int32_t group = 0; group < 4; ++group) {
        if (!IsDigit(tail[group * 3]) || !IsDigit(tail[group * 3 + 1]))
            return false;
        if (group < 3 && !IsTimecodeSeparator(tail[group * 3 + 2]))
            return false;
    }
    return true;
}

// Prints the pattern with its number fields filled from the values in order: "%%" is a percent sign, "%d" the
// plain number, "%0<width>d" the number padded with zeros. The pattern is of our own making, so it is never handed
// to printf.
std::string PrintPattern(const char* pattern, const int32_t* values, int32_t valueCount) {
    std::string out;
    int32_t next = 0;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
            continue;
        }
        const char* field = p + 1;
        bool zeros = false;
        int32_t width = 0;
        if (*field == '0') {
            zeros = true;
            ++field;
        }
        while (IsDigit(*field) && width < 100)
            width = width * 10 + (*field++ - '0');
        // Not a number field, or no value left for it: only the percent sign is copied, and the
        // loop goes on with the character after it as plain text.
        if (*field != 'd' || next >= valueCount) {
            out += *p;
            continue;
        }
        // Held in 64 bits so that negating the smallest 32-bit number does not overflow.
        const int64_t value = values[next++];
        std::string digits = std::to_string(value < 0 ? -value : value);
        // The minus sign takes one column of the width: -5 in "%03d" is padded to "05" and becomes
        // "-05".
        const size_t wanted = static_cast<size_t>(width) - (value < 0 ? 1 : 0);
        if (zeros && width > 0 && digits.size() < wanted)
            digits.insert(0, wanted - digits.size(), '0');
        if (value < 0)
            digits.insert(0, 1, '-');
        if (!zeros && width > 0 && digits.size() < static_cast<size_t>(width))
            digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
        out += digits;
        // Leaves p on the 'd'; the loop's own increment steps past it.
        p = field;
    }
    return out;
}

// A directory does not count as a file, and a stat that fails for whatever reason counts as
// missing.
bool FileExists(const char* name) {
    struct stat info;
    return stat(name, &info) == 0 && !S_ISDIR(info.st_mode);
}

// The copy comes from new[] and must be freed with delete[]; null when memory runs out.
char* CopyText(const std::string& text) {
    char* copy = new (std::nothrow) char[text.size() + 1];
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

cNumberedFileSequence* ParseNumberedFileName(const char* name, bool numberWanted) {
    auto* sequence = new (std::nothrow) cNumberedFileSequence();
    if (sequence == nullptr)
        return nullptr;
    // Percent signs of the name are doubled so that PrintPattern gives them back as text:
    // "a%d.png" is kept as "a%%d.png". A null name is treated as an empty one.
    std::string doubled;
    for (const char* p = name != nullptr ? name : ""; *p != '\0' && doubled.size() < kNumberedFileNameCapacity; ++p) {
        doubled += *p;
        if (*p == '%')
            doubled += '%';
    }
    std::string stem(doubled);
    {
        // StripShortExtension shortens the text in place, so it gets a writable, terminated copy;
        // whatever it cut off becomes the extension.
        std::string buffer(stem);
        buffer.push_back('\0');
        StripShortExtension(buffer.data());
        stem.assign(buffer.c_str());
    }
    const std::string extension = doubled.substr(stem.size());
    std::string pattern;

    if (EndsInTimecode(stem)) {
        const size_t start = stem.size() - 11;
        const char* code = stem.c_str() + start;
        const double rate = SequenceFrameRate();
        const char separator[2] = {code[2], '\0'};
        sequence->mTimecode = 1;
        // At 24 frames a second "00-01-02-03" gives 3 + 2 x 24 + 1 x 60 x 24 = 1491. The sum is
        // made in floating point and truncated once, at the end.
        sequence->mFirst = static_cast<int32_t>(TwoDigits(code + 9) + TwoDigits(code + 6) * rate +
                                                TwoDigits(code + 3) * 60 * rate + TwoDigits(code) * 3600 * rate);
        pattern =
            stem.substr(0, start) + "%02d" + separator + "%02d" + separator + "%02d" + separator + "%02d" + extension;
    } else {
        // The last digit before the extension within the last path component.
        size_t last = std::string::npos;
        // Searching backwards and stopping at a path separator keeps digits in folder names out:
        // "take12/a.png" has no number.
        for (size_t i = stem.size(); i-- > 0;) {
            const char c = stem[i];
            if (c == '/' || c == ':' || c == '\\')
                break;
            if (IsDigit(c)) {
                last = i;
                break;
            }
        }
        if (last != std::string::npos) {
            size_t first = last;
            // Takes at most nine digits, so the value fits 32 bits; digits further left stay in
            // the pattern as plain text.
            while (first > 0 && IsDigit(stem[first - 1]) && last - (first - 1) < 9)
                --first;
            const std::string run = stem.substr(first, last - first + 1);
            int32_t value = 0;
            for (char c : run)
                value = value * 10 + (c - '0');
            sequence->mFirst = value;
            // A leading zero fixes the width: "a0007.png" gives "a%04d.png", while "a12.png" gives
            // "a%d.png", whose names grow from 99 to 100. The stem is a prefix of the doubled
            // name, so the same index serves both.
            pattern = stem.substr(0, first) +
                      (run[0] == '0' ? "%0" + std::to_string(run.size()) + "d" : std::string("%d")) +
                      doubled.substr(last + 1);
        } else if (numberWanted) {
            // The number goes before the extension: "clip.png" becomes "clip%05d.png". Without one
            // it is appended to the name.
            pattern = !extension.empty() && extension[0] == '.' ? stem + "%05d" + extension : doubled + "%05d";
        } else {
            sequence->mSingleFile = 1;
            pattern = doubled;
        }
    }
    sequence->mPattern = CopyText(pattern);
    if (sequence->mPattern == nullptr) {
        delete sequence;
        return nullptr;
    }
    return sequence;
}

// The buffer must hold kNumberedFileNameCapacity bytes; a longer name is cut to fit.
int32_t cNumberedFileSequence::FormatName(int32_t number, char* buffer) const {
    std::string name;
    if (mTimecode != 0) {
        const double rate = SequenceFrameRate();
        const double n = number;
        int32_t values[4];
        // Undoes the sum made in parsing, each unit truncated after the larger ones are taken off:
        // 1491 at 24 frames a second gives 0, 1, 2 and 3. The rate is read again on each call, so
        // the result matches the parsed code only while the rate is unchanged.
        values[0] = static_cast<int32_t>(n / (3600 * rate));
        values[1] = static_cast<int32_t>(n / (60 * rate) - 60.0 * values[0]);
        values[2] = static_cast<int32_t>(n / rate - (60.0 * values[0] + values[1]) * 60);
        values[3] = static_cast<int32_t>(n - (3600.0 * values[0] + 60.0 * values[1] + values[2]) * rate);
        name = PrintPattern(mPattern != nullptr ? mPattern : "", values, 4);
    } else {
        name = PrintPattern(mPattern != nullptr ? mPattern : "", &number, 1);
    }
    if (name.size() >= kNumberedFileNameCapacity)
        name.resize(kNumberedFileNameCapacity - 1);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 1;
}

int32_t cNumberedFileSequence::Scan() {
    // A single file is reported as one frame without looking at the disk.
    if (mSingleFile != 0) {
        mFirst = 0;
        mEnd = 0;
        mCount = 1;
        mStep = 0;
        mIndex = 0;
        return 1;
    }
    if (mFirst < 0)
        return 0;
    nBase::nUserInteraction::cWaitCursor wait;
    const int32_t given = mFirst;
    char name[kNumberedFileNameCapacity];
    int32_t step = 1;
    int32_t low = given;
    int32_t high = given;
    int32_t found = 0;
    // With files 10, 20 and 30 and 20 given, steps 1 to 9 find only 20; step 10 finds all three,
    // so low is 10, high 40 and the index 1. If the given file itself is missing, the search ends
    // at step 1 with nothing found.
    for (;;) {
        found = 0;
        // Upwards from the given number to the first missing one; numbers past the 32-bit range are missing.
        int64_t above = given;
        for (; above <= INT_MAX; above += step) {
            FormatName(static_cast<int32_t>(above), name);
            if (!FileExists(name))
                break;
            ++found;
        }
        int64_t below = given;
        while (found > 0 && below - step >= INT_MIN) {
            FormatName(static_cast<int32_t>(below - step), name);
            if (!FileExists(name))
                break;
            below -= step;
            ++found;
        }
        low = static_cast<int32_t>(below);
        high = static_cast<int32_t>(above > INT_MAX ? INT_MAX : above);
        // Only the given file at this step: try a wider step.
        if (found > 0 && above - below <= step && step <= 10) {
            ++step;
            if (step <= 10)
                continue;
        }
        break;
    }
    mFirst = low;
    mEnd = high;
    mCount = found;
    mStep = step;
    mIndex = step > 0 ? (given - low) / step : 0;
    return found;
}

namespace {

// The existing files from the given number at the step, up and down, passing over runs of at most `gap` missing
// numbers: the lowest existing number, one step past the highest, and how many exist.
struct cSequenceRun {
    int64_t low = 0;
    int64_t end = 0;
    int32_t found = 0;
};

cSequenceRun FindRun(const cNumberedFileSequence& sequence, int64_t given, int32_t step, int32_t gap) {
    char name[kNumberedFileNameCapacity];
    // Numbers outside 32 bits count as missing, which also ends the search near the limits.
    const auto exists = [&](int64_t number) {
        if (number < INT_MIN || number > INT_MAX)
            return false;
        sequence.FormatName(static_cast<int32_t>(number), name);
        return FileExists(name);
    };
    cSequenceRun run;
    run.low = given;
    run.end = given;
    for (const int32_t direction : {1, -1}) {
        int64_t last = given;
        int32_t missing = 0;
        // Downwards starts one step below, so the given file is not counted twice. With a gap of
        // 2, step 1 and files 5, 6 and 9, starting at 5 passes over 7 and 8 and stops after 10, 11
        // and 12: the end is 10 and three are found.
        for (int64_t number = direction > 0 ? given : given - step; missing <= gap; number += direction * step) {
            if (!exists(number)) {
                ++missing;
                continue;
            }
            missing = 0;
            last = number;
            ++run.found;
        }
        if (direction > 0)
            run.end = run.found > 0 ? last + step : given;
        else
            run.low = last;
    }
    return run;
}

} // namespace

int32_t cNumberedFileSequence::ScanAcrossGaps() {
    // Saved first because Scan moves mFirst to the lowest number.
    const int32_t given = mFirst;
    // A single file, a missing one and one without neighbours at any step stay as Scan leaves them.
    if (Scan() <= 1 || mSingleFile != 0)
        return mCount;
    nBase::nUserInteraction::cWaitCursor wait;
    cSequenceRun run = FindRun(*this, given, mStep, kLargestSequenceGap);
    // Scan may have settled on a wide step only because the next number was missing. Step 1
    // replaces it only when it finds more files, so 10, 20, 30 keeps its step of 10.
    if (mStep > 1) {
        const cSequenceRun single = FindRun(*this, given, 1, kLargestSequenceGap);
        if (single.found > run.found) {
            run = single;
            mStep = 1;
        }
    }
    mFirst = static_cast<int32_t>(run.low);
    mEnd = static_cast<int32_t>(std::min<int64_t>(run.end, INT_MAX));
    // Counts existing files only, whereas mIndex counts steps from the first number, gaps
    // included.
    mCount = run.found;
    mIndex = (given - mFirst) / mStep;
    return mCount;
}

void FreeNumberedFileSequence(cNumberedFileSequence* sequence) {
    if (sequence == nullptr)
        return;
    // The pattern is reached through the object, so it has to go first.
    delete[] sequence->mPattern;
    delete sequence;
}
