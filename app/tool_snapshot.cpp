/*
 * Freezes the current tool together with both pen colours, the paper settings and the custom blend
 * matrix, so that this state can be compared with the present one, put back, or kept in the
 * settings. A capture clones the tool and Apply clones it again, so the snapshot's own record is
 * not handed to the kind. Tool records are opaque here: the operations on them go through the
 * framework hooks. ReadSection and WriteSection must agree on their keys and on the second section
 * that holds the tool's own settings.
 */
#include "app/tool_snapshot.h"

#include <atomic>
#include <new>

#include "config/config_access.h"
#include "app/pen_colors.h"
#include "app/tool_seams.h"
#include "foundation/result_code.h"

namespace {
static_assert(cToolSnapshot::kMatrixSize == nToolFramework::kBlendMatrixSize);

// Atomic, so that snapshots made on different threads still get different numbers; the first one
// gets 1.
std::atomic<int32_t> gSnapshotCounter{0};

nToolFramework::cToolFrameworkHooks& Framework() {
    return nToolFramework::Hooks();
}

int32_t KindNumberOf(const cTool* tool) {
    auto& framework = Framework();
    return framework.GetKindNumber(framework.GetToolKind(tool));
}

cWString FormatInt(int32_t value) {
    return cWString::Format(u"%d", value);
}

// A missing key reads as 0. Only the low eight bits are kept: 256 becomes 0 and -1 becomes 255.
uint8_t ReadComponent(const cWString& section, const char16_t* key) {
    return static_cast<uint8_t>(GetConfigString(section, cWString(key), cWString(u"0")).ToInt() & 0xFF);
}
} // namespace

cToolSnapshot::cToolSnapshot(cTool* tool) {
    auto& framework = Framework();
    mId = ++gSnapshotCounter;
    mAColor = GetAPenColor();
    mBColor = GetBPenColor();
    mPaper = framework.GetPaperSettingsText();
    framework.GetCustomBlendMatrix(mBlendMatrix, mBlendPremultiply);
    if (tool != nullptr) {
        // A failed clone leaves mTool null, which CaptureCurrentTool tests for. The kind is then
        // set on the clone explicitly, because matching, applying and saving all ask the clone for
        // it.
        mTool = framework.CloneTool(tool);
        if (mTool != nullptr) {
            framework.SetToolKind(mTool, framework.GetToolKind(tool));
        }
    }
}

cToolSnapshot::~cToolSnapshot() {
    if (mTool != nullptr) {
        Framework().DeleteTool(mTool);
    }
    delete mImage;
}

bool cToolSnapshot::MatchesCurrent() const {
    auto& framework = Framework();
    cTool* current = framework.GetCurrentTool();
    if (mTool == nullptr || current == nullptr) {
        return false;
    }
    if (!(mAColor == GetAPenColor()) || !(mBColor == GetBPenColor())) {
        return false;
    }
    if (!(mPaper == framework.GetPaperSettingsText())) {
        return false;
    }
    if (framework.GetToolKind(mTool) != framework.GetToolKind(current)) {
        return false;
    }
    // The matrix only matters when both tools paint through it.
    if (framework.GetToolPaintMode(mTool) == nToolFramework::kPaintModeCustomMatrix &&
        framework.GetToolPaintMode(current) == nToolFramework::kPaintModeCustomMatrix) {
        float matrix[kMatrixSize];
        bool premultiply = true;
        framework.GetCustomBlendMatrix(matrix, premultiply);
        for (int32_t i = 0; i < kMatrixSize; i++) {
            if (matrix[i] != mBlendMatrix[i]) {
                return false;
            }
        }
        if (premultiply != mBlendPremultiply) {
            return false;
        }
    }
    // A record without a compare operation counts as different, so Apply does not stop early for
    // it.
    return framework.CanCompareTool(mTool) && framework.ToolEquals(mTool, current);
}

bool cToolSnapshot::IsCurrent() const {
    return MatchesCurrent();
}

void cToolSnapshot::Apply() {
    auto& framework = Framework();
    // Settling comes first because a pending change could still replace the current tool that
    // MatchesCurrent looks at.
    framework.SettleCurrentTool();
    if (mTool == nullptr || MatchesCurrent()) {
        return;
    }
    const int32_t kindNumber = KindNumberOf(mTool);
    if (!framework.CheckToolKindForLayer(kindNumber)) {
        return;
    }
    // The clone is made before anything changes, so that a failed clone leaves the current state whole.
    cTool* clone = framework.CloneTool(mTool);
    if (clone == nullptr) {
        return;
    }
    framework.ToolContextChanged(0);
    framework.SetPaperSettingsText(mPaper);
    SetAPenColor(mAColor);
    SetBPenColor(mBColor);

    cToolKind* kind = framework.GetToolKind(mTool);
    // The clone goes to the kind while mTool stays with the snapshot, so the same snapshot can be
    // applied again later.
    framework.SetToolKind(clone, kind);
    cTool* replaced = framework.GetKindCurrentTool(kind);
    framework.SetKindCurrentTool(kind, clone);
    framework.SelectKindRecord(kindNumber);
    framework.ToolContextChanged(0);
    // The matrix is shared by the paint kernels, so it is left alone unless the tool paints
    // through it; MatchesCurrent ignores it in the same case.
    if (framework.GetToolPaintMode(clone) == nToolFramework::kPaintModeCustomMatrix) {
        framework.SetCustomBlendMatrix(mBlendMatrix, mBlendPremultiply);
    }
    // Deleted only after SelectKindRecord, since the replaced record may have been the current
    // tool until then. The kind's setter leaves it to the caller to dispose of.
    if (replaced != nullptr && replaced != clone) {
        framework.DeleteTool(replaced);
    }
}

// Returns 0 on success, else a four-character code. Both failures return before any member
// changes, so the snapshot keeps its earlier state; the old tool is deleted only once the new one
// exists.
int32_t cToolSnapshot::ReadSection(const cWString& section) {
    auto& framework = Framework();
    const int32_t kindNumber = GetConfigString(section, cWString(u"ToolType"), cWString(u"-1")).ToInt();
    if (kindNumber == -1) {
        return FourCC("type");
    }
    cTool* tool = framework.CreateToolOfKind(kindNumber);
    if (tool == nullptr) {
        return FourCC("tool");
    }
    if (mTool != nullptr) {
        framework.DeleteTool(mTool);
    }
    mTool = tool;

    mAColor.r = ReadComponent(section, u"APenR");
    mAColor.g = ReadComponent(section, u"APenG");
    mAColor.b = ReadComponent(section, u"APenB");
    mAColor.a = ReadComponent(section, u"APenA");
    mBColor.r = ReadComponent(section, u"BPenR");
    mBColor.g = ReadComponent(section, u"BPenG");
    mBColor.b = ReadComponent(section, u"BPenB");
    mBColor.a = ReadComponent(section, u"BPenA");
    mPaper = GetConfigString(section, cWString(u"Paper"), cWString());
    for (int32_t i = 0; i < kMatrixSize; i++) {
        const cWString key = cWString::Format(u"CustomBlendMatrix%d", i);
        mBlendMatrix[i] = static_cast<float>(GetConfigString(section, key, cWString(u"0.0")).ToDouble());
    }
    // A missing key means true; a value other than "1" means false.
    mBlendPremultiply =
        GetConfigString(section, cWString(u"CustomBlendUsePremultiply"), cWString(u"1")) == cWString(u"1");
    // The suffix keeps the tool's own keys apart from the snapshot's: section "Snap3" puts them in
    // "Snap3Tool". The result is not checked, so a tool without a reader still counts as read.
    framework.ReadToolSettings(mTool, section + u"Tool");
    return 0;
}

// Without a tool the type is written as -1, which ReadSection answers with its "type" code.
void cToolSnapshot::WriteSection(const cWString& section) {
    auto& framework = Framework();
    SetConfigString(section, cWString(u"ToolType"), FormatInt(mTool != nullptr ? KindNumberOf(mTool) : -1));
    SetConfigString(section, cWString(u"APenR"), FormatInt(mAColor.r));
    SetConfigString(section, cWString(u"APenG"), FormatInt(mAColor.g));
    SetConfigString(section, cWString(u"APenB"), FormatInt(mAColor.b));
    SetConfigString(section, cWString(u"APenA"), FormatInt(mAColor.a));
    SetConfigString(section, cWString(u"BPenR"), FormatInt(mBColor.r));
    SetConfigString(section, cWString(u"BPenG"), FormatInt(mBColor.g));
    SetConfigString(section, cWString(u"BPenB"), FormatInt(mBColor.b));
    SetConfigString(section, cWString(u"BPenA"), FormatInt(mBColor.a));
    SetConfigString(section, cWString(u"Paper"), mPaper);
    for (int32_t i = 0; i < kMatrixSize; i++) {
        // "%f" keeps six decimals, so one third is stored as 0.333333.
        SetConfigString(section, cWString::Format(u"CustomBlendMatrix%d", i),
                        cWString::Format(u"%f", static_cast<double>(mBlendMatrix[i])));
    }
    SetConfigString(section, cWString(u"CustomBlendUsePremultiply"), cWString(mBlendPremultiply ? u"1" : u"0"));
    if (mTool != nullptr) {
        framework.WriteToolSettings(mTool, section + u"Tool");
    }
}

cRGBABlock* cToolSnapshot::GetImage() {
    if (mImage != nullptr || mTool == nullptr) {
        return mImage;
    }
    auto& framework = Framework();
    // The new image belongs to the snapshot and is kept, so later calls return it without making
    // another.
    mImage = framework.MakeToolImage(mTool);
    if (mImage != nullptr) {
        return mImage;
    }
    // The kind owns this image, so it is not stored in mImage, which the destructor deletes.
    return framework.GetKindDefaultImage(framework.GetToolKind(mTool));
}

// Keeps a copy, so the caller still owns its image. GetImage then returns the copy instead of
// asking the tool for one.
cRGBABlock* cToolSnapshot::SetImage(const cRGBABlock* image) {
    delete mImage;
    mImage = cRGBABlock::Clone(image);
    return mImage;
}

// Returns a snapshot the caller owns, or null. A tool must offer both operations: without clone
// there is nothing to keep, and without compare MatchesCurrent could not succeed.
cToolSnapshot* CaptureCurrentTool(const cRGBABlock* image) {
    auto& framework = Framework();
    cTool* current = framework.GetCurrentTool();
    if (current == nullptr || !framework.CanCompareTool(current) || !framework.CanCloneTool(current)) {
        return nullptr;
    }
    auto* snapshot = new (std::nothrow) cToolSnapshot(current);
    if (snapshot == nullptr) {
        return nullptr;
    }
    if (snapshot->GetTool() == nullptr) {
        delete snapshot;
        return nullptr;
    }
    if (image != nullptr) {
        snapshot->SetImage(image);
    }
    return snapshot;
}
