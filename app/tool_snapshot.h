#pragma once
#include <cstdint>

#include "foundation/wide_string.h"
#include "image/rgba_block.h"

class cTool;

// Everything that makes up the current drawing tool at one moment, so that it can be put back later: a clone of the
// tool, both pen colours, the paper settings, the custom blend matrix and optionally an image (a custom brush).
class cToolSnapshot {
public:
    static constexpr int32_t kMatrixSize = 20;

    // Takes the next id, the current colours, paper text and blend matrix; with a tool, keeps a clone of it (of the
    // same kind).
    explicit cToolSnapshot(cTool* tool);
    ~cToolSnapshot();
    cToolSnapshot(const cToolSnapshot&) = delete;
    cToolSnapshot& operator=(const cToolSnapshot&) = delete;

    // True when applying the snapshot would change nothing.
    bool IsCurrent() const;
    // Makes the snapshot's tool, colours, paper and matrix current.
    void Apply();

    // The snapshot in a section of the current set's "config.ini" (the tool's own settings in the section named
    // like it followed by "Tool"). Reading gives 0, "type" without a stored tool kind, "tool" when no tool of that
    // kind can be made; on failure the snapshot is unchanged.
    int32_t ReadSection(const cWString& section);
    void WriteSection(const cWString& section);

    // The snapshot's image; without one, the image the tool makes (then kept), else its kind's default image (not
    // kept), else null.
    cRGBABlock* GetImage();
    // Keeps a copy of the image in place of the current one; the copy, or null when it cannot be made.
    cRGBABlock* SetImage(const cRGBABlock* image);

    int32_t GetId() const { return mId; }
    cTool* GetTool() const { return mTool; }
    cRGBAPixel GetAColor() const { return mAColor; }
    cRGBAPixel GetBColor() const { return mBColor; }
    const cWString& GetPaperText() const { return mPaper; }
    const float* GetBlendMatrix() const { return mBlendMatrix; }
    bool GetBlendPremultiply() const { return mBlendPremultiply; }

private:
    // The tests of IsCurrent, with the tool's compare operation last.
    bool MatchesCurrent() const;

    int32_t mId = 0;
    cTool* mTool = nullptr;
    cRGBAPixel mAColor = {};
    cRGBAPixel mBColor = {};
    cWString mPaper;
    cRGBABlock* mImage = nullptr;
    float mBlendMatrix[kMatrixSize] = {};
    bool mBlendPremultiply = true;
};

// A snapshot of the current tool (with a copy of the image when one is given), or null when there is no current tool,
// it cannot be cloned or compared, or its clone fails. The caller owns the snapshot.
cToolSnapshot* CaptureCurrentTool(const cRGBABlock* image);
