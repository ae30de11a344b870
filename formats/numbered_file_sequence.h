#pragma once
#include <cstdint>

// Numbered sequences of files (shot_0001.png, shot_0002.png ...): a file name becomes a pattern with one number
// field (four for a name ending in a timecode) and a first number; Scan finds which numbers exist beside it and
// FormatName prints the name of any number. Names are narrow (ANSI code page) and at most
// kNumberedFileNameCapacity - 1 bytes long.
constexpr int32_t kNumberedFileNameCapacity = 4096;
// The most missing numbers in a row that ScanAcrossGaps passes over: more end the sequence there.
constexpr int32_t kLargestSequenceGap = 16;

struct cNumberedFileSequence {
    // The name with every "%" doubled and its number replaced by "%d", "%0<width>d" or, for a timecode, four
    // "%02d" fields.
    char* mPattern = nullptr;
    int32_t mTimecode = 0;
    // The number in the given name; after Scan, the lowest existing number.
    int32_t mFirst = 0;
    // One step past the highest existing number.
    int32_t mEnd = 0;
    int32_t mCount = 0;
    int32_t mStep = 1;
    // 1 when the name holds no number and none was wanted.
    int32_t mSingleFile = 0;
    // The given file's position in the sequence.
    int32_t mIndex = 0;

    // Finds the existing numbered files around the given one: their count, 0 when none exists or the first number
    // is negative. Steps 1 to 10 are tried until one finds a neighbour of the given file.
    int32_t Scan();
    // As Scan, then the run goes on past missing numbers (at most kLargestSequenceGap in a row) at the step found, so
    // that a deleted file keeps its place: the frames run from mFirst to mEnd and mCount counts the existing files.
    // Step 1 across gaps is taken instead of a larger step when it finds more files (1, 3, 4, 5 is a run with 2
    // missing, not every second number).
    int32_t ScanAcrossGaps();
    // The file name of the number into the buffer (kNumberedFileNameCapacity bytes, cut to fit). Returns 1.
    int32_t FormatName(int32_t number, char* buffer) const;
};

// A sequence for the name, owned by the caller (FreeNumberedFileSequence); null when memory runs out. A name
// without a number gets a five-digit one before its extension when a number is wanted, else it is a single file.
cNumberedFileSequence* ParseNumberedFileName(const char* name, bool numberWanted);
void FreeNumberedFileSequence(cNumberedFileSequence* sequence);
