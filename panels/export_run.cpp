// The export run of the export footage panel: the checks on the output path, the frame sources of each scope and
// view, the conversion to the target size, rate and field order through a packed animation, and the three runs (the
// footage run, one output per clip, and the whole-clip formats).
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "document/document.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "document/file/project_file.h"
#include "document/shot.h"
#include "formats/clip_structure_export.h"
#include "formats/movie_source.h"
#include "formats/numbered_file_sequence.h"
#include "formats/pack_frame_source.h"
#include "formats/save_settings.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/export_footage_panel.h"
#include "panels/internal/export_camera_format.h"
#include "sound/track_mixer.h"
#include "tools/framework/stencil_switch.h"

namespace {

// "Saving the frames..." and the line under an output folder that does not exist.
constexpr uint32_t kTextExportSaving = 2930;
constexpr uint32_t kTextExportNoFolder = 3169;
// The path field of the panel.
constexpr int32_t kExportPathGadget = 9;
// The saver's colour mode with alpha and the allowed-mode bit of a saver that takes a stencil mask with the image.
constexpr int32_t kExportModeRGBA = 4;
constexpr int32_t kExportModeMaskBit = 32;

// A progress gauge of the run (the program's gauge through the progress-bar hook): true from Set when the user asked
// to stop.
class cExportRunGauge {
public:
    // When no bar can be created the run still goes ahead: the other members test mBar, so without
    // a bar nothing is shown and no stop is ever reported.
    cExportRunGauge(int32_t total) {
        if (nBase::nUserInteraction::CreateProgressBar(mBar) != nullptr) {
            mBar->SetTitle(nBase::nUserInteraction::LocalizedText(kTextExportSaving));
            mBar->SetTotal(total);
            mBar->Show();
        }
    }
    ~cExportRunGauge() {
        if (mBar != nullptr)
            mBar->Hide();
        delete mBar;
    }
    // Not copyable, because the destructor deletes the bar and a second copy would delete it
    // again.
    cExportRunGauge(const cExportRunGauge&) = delete;
    cExportRunGauge& operator=(const cExportRunGauge&) = delete;
    bool Set(int32_t position) { return mBar != nullptr && mBar->SetPosition(position); }

private:
    nBase::nUserInteraction::cProgressBarInterface* mBar = nullptr;
};

// Lets a unique_ptr hand a movie back through ReleaseMovieSource instead of deleting it, so early
// returns in the runs release it too.
struct cExportSourceReleaser {
    void operator()(cMovieSource* source) const { ReleaseMovieSource(source); }
};
using tExportMovie = std::unique_ptr<cMovieSource, cExportSourceReleaser>;

struct cExportNamesDeleter {
    void operator()(cNumberedFileSequence* names) const { FreeNumberedFileSequence(names); }
};

// Cuts a computed size or frame count to a whole number. The small addition rescues products that
// rounding left just short: 479.99999 gives 480, while 479.5 still gives 479. Negative and
// non-finite values give 0, and the clamp comes before the cast because converting a double
// outside the int32_t range is undefined.
int32_t TruncatedCount(double value) {
    return std::isfinite(value) ? int32_t(std::clamp(value + 0.0001, 0.0, 2147483647.0)) : 0;
}

// The result is always above zero, so callers can divide frame numbers by it to get seconds; a
// missing document or a rate of zero or less counts as 24.
double ExportDocumentRate(const cStoryboard* document) {
    return document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
}

// What the packed animation takes from the run: the source range, the picture size inside the target frame, the
// output count, interpolation, and the movie's rate, ratio and sound start.
struct cExportPacking {
    // Both ends are included and count as indices of the source. The output count is separate,
    // since a rate change alters it: source frames 0 to 47 at 24 become 60 output frames at 30.
    int32_t first = 0;
    int32_t last = 0;
    int32_t count = 1;
    // The size of the picture itself, which may be smaller than the target frame around it;
    // FitSize works it out, or the camera source already has it.
    int32_t scaledWidth = 1;
    int32_t scaledHeight = 1;
    int32_t targetWidth = 1;
    int32_t targetHeight = 1;
    int32_t targetFieldOrder = 0;
    bool interpolate = false;
    double rate = 24.0;
    double ratio = 1.0;
    // In seconds, not frames: the runs divide a frame number by a rate to get it.
    double audioStart = 0.0;
};

// The source wrapped in the packed animation and the movie; the source belongs to the movie from now on (it is
// released when the movie cannot be made). The sound goes along when asked and the source has some.
cMovieSource* MakeExportMovie(cMovieSource* source, const cExportPacking& packing, bool exportAudio) {
    // A null mixer makes a silent movie, so the sound choice, a source without a mixer and a mixer
    // without samples all end the same way.
    nSound::cTrackMixer* mixer = source->mSoundMixer;
    if (!exportAudio || mixer == nullptr || mixer->GetSampleCount() <= 0)
        mixer = nullptr;
    // Alpha mode and field order are read while the source is still at hand, before it is wrapped
    // and passed on.
    const int32_t alphaMode = source->mAlphaLoadMode;
    const int32_t sourceFieldOrder = source->mFieldOrder;
    cPackFrameSource* frames = NewPackFrameSource(source);
    if (frames == nullptr)
        return nullptr;
    auto* parent = new (std::nothrow)
        cPackAnimParent(frames, alphaMode, packing.first, packing.last, packing.scaledWidth, packing.scaledHeight,
                        sourceFieldOrder, packing.targetWidth, packing.targetHeight, packing.targetFieldOrder,
                        packing.count, packing.interpolate ? 1 : 0, 0);
    // The parent did not come into being, so nothing else holds the frame source yet and it has to
    // be deleted here.
    if (parent == nullptr) {
        delete frames;
        return nullptr;
    }
    // From this call on the parent is no longer freed here; it goes with the movie.
    cMovieSource* movie = CreateMovieParent(parent, packing.rate, packing.ratio, mixer);
    if (movie != nullptr && mixer != nullptr)
        movie->mSoundStart = packing.audioStart;
    return movie;
}

// A clip's or project's slate goes on the output frame at the output's size, not scaled with the picture: the source
// then delivers whole output frames (its picture scaled and centred in them) and the packed animation only re-times
// them.
void LaySlateOnOutput(cMovieSource* source, const cSlate& slate, cExportPacking& packing) {
    // Needs the fitted size already in the packing, so FitSize has to run first. With a 1440x1080
    // picture in a 1920x1080 target the source is told to centre 1440x1080, then the packing is
    // set to 1920x1080 so that nothing is scaled a second time. With a hidden slate or a failed
    // fit the packing stays as it was.
    if (slate.IsVisible() && FitMovieSourceToOutput(source, packing.targetWidth, packing.targetHeight,
                                                    packing.scaledWidth, packing.scaledHeight)) {
        packing.scaledWidth = packing.targetWidth;
        packing.scaledHeight = packing.targetHeight;
    }
}

// The title of a clip as a file name part: every character a file name cannot hold becomes "_".
cWString ExportSafeTitle(const cWString& title) {
    cWString safe = title;
    // One character is swapped for one, so the length stays the same: "A/B: test?" becomes "A_B_
    // test_". A slash left in would split the name into folders when it is appended to a path.
    for (const char16_t* bad : {u"/", u"\\", u":", u"*", u"?", u"\"", u"<", u">", u"|"})
        safe.ReplaceAll(bad, 1, u"_", 1);
    return safe;
}

// One movie through one saver: the frames as numbered files named by 'name' (sequence), or the whole movie to the
// path. 'stopped' is set when the user asked to stop on the run's gauge; the files written so far stay.
struct cExportWrite {
    // The pointers are borrowed: the run that fills them in keeps saver and movie alive until
    // writing is over. A null mask means the image is saved without one.
    cFileFormatSaver* saver = nullptr;
    cMovieSource* movie = nullptr;
    cMask8Block* mask = nullptr;
    bool stopped = false;

    // Calls name(i) for the full path of each output frame and writes one file per frame, reusing
    // a single image buffer. The first failure ends it with false although earlier files remain on
    // disk; a stop by the user returns true, as at least one file is complete by then. A count of
    // 0 returns false.
    template <typename tName> bool Frames(int32_t count, cExportRunGauge& gauge, tName name) {
        // The block object and its pixel memory can fail separately, so both are checked before
        // drawing into it.
        std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(movie->mWidth, movie->mHeight));
        if (!image || !image->HasPixels())
            return false;
        bool saved = false;
        for (int32_t i = 0; i < count; ++i) {
            // Each frame is a full round of path, BeginSave, image and EndSave; the path must be
            // set before BeginSave so that the round goes to its own file.
            saver->SetOutputPath(name(i));
            if (!saver->BeginSave())
                return false;
            if (GetMovieSourceFrame(movie, i, image.get()) == 0)
                return false;
            const bool ok = mask != nullptr ? saver->SaveImageWithMatte(*image, movie->mPixelAspect, mask)
                                            : saver->SaveImage(*image, movie->mPixelAspect);
            if (!ok || !saver->EndSave())
                return false;
            saved = true;
            // Asked only after EndSave, so a stop never leaves a half-written frame behind. The
            // gauge takes the number of finished frames, hence i + 1.
            if (gauge.Set(i + 1)) {
                stopped = true;
                break;
            }
        }
        return saved;
    }

    // Hands the whole movie to the saver in one call, which does its own frame loop. Unlike Frames
    // it has no gauge to ask, so a stop is learned from the saver afterwards.
    bool Whole(const cWString& path) {
        saver->SetOutputPath(path);
        if (!saver->BeginSave())
            return false;
        // The stop flag lives outside the saver object, so it is cleared before each save;
        // otherwise a stop from an earlier save could make a real failure here look like a stop.
        ClearSaverStop();
        const bool ok = mask != nullptr ? saver->SaveSequence(movie, mask) : saver->SaveAnimation(movie);
        if (!ok) {
            // A sequence or a movie the user stopped keeps what it wrote (a movie its frames before the stop) and
            // counts as written.
            auto* still = dynamic_cast<cFileFormatSaverStill*>(saver);
            // A stop can show up in the shared flag or, for still-image savers, in the saver
            // itself; the cast gives null for other savers. Only when neither is set is the failed
            // save a real error.
            if (WasSaverStopped() || (still != nullptr && still->WasCancelled())) {
                stopped = true;
                return true;
            }
            return false;
        }
        return saver->EndSave();
    }
};

} // namespace

// Finds the largest picture of the source's shape that fits the target, in target pixels. The
// pixel ratio is applied to the heights. With square pixels, 1920x1080 into 1280x1024 compares
// 1.78 with 1.25, so the width is the limit and the result is 1280x720; 1440x1080 into 1920x1080
// is limited by height and stays 1440x1080.
void cPanelExportFootage::FitSize(int32_t sourceWidth, int32_t sourceHeight, double sourceRatio, int32_t targetWidth,
                                  int32_t targetHeight, double targetRatio, int32_t& width, int32_t& height) {
    // Without aspect correction the picture fills the whole target, even if that distorts it.
    if (!ExportFootageSettings().correctAspect) {
        width = targetWidth;
        height = targetHeight;
        return;
    }
    // Both heights are kept at 1 or more, since they are used as divisors below.
    const double sh = std::max(sourceHeight * sourceRatio, 1.0);
    const double th = std::max(targetHeight * targetRatio, 1.0);
    // Turns the corrected height back into target rows; a ratio of zero or less is replaced by 1
    // to keep the division valid.
    const double ratio = targetRatio > 0.0 ? targetRatio : 1.0;
    // A source width of 0 must not reach the division in the first branch, so it takes the other
    // one and ends up with width 1.
    if (sourceWidth > 0 && double(sourceWidth) / sh > double(targetWidth) / th) {
        width = targetWidth;
        height = TruncatedCount(targetWidth * sh / sourceWidth / ratio);
    } else {
        height = TruncatedCount(th / ratio);
        width = TruncatedCount(th * sourceWidth / sh);
    }
    // Very flat or narrow pictures can be cut to 0 by the truncation; one pixel is the least that
    // comes out.
    width = std::max(width, 1);
    height = std::max(height, 1);
}

// Stores the path in the form the chosen format gives it, which may differ from the text passed
// in, and writes that form back into the path field so that the user sees what will be used.
void cPanelExportFootage::SetOutputPath(const cWString& text) {
    const cExportFootageSettings& settings = ExportFootageSettings();
    if (settings.tab == kExportScopeClipStructure) {
        if (settings.projectMode == kExportClipFile) {
            cFilePath path(text);
            // Text without any path component has no file name to carry an extension and is kept
            // unchanged.
            if (path.GetComponentCount() > 0)
                path.SetExtension(cWString(u".crv"));
            mOutputPath = path.GetComponentCount() > 0 ? path.GetText() : text;
        } else if (settings.projectMode == kExportClipLayeredPSD) {
            // This saver exists only to work out the path for its format; it goes away at the end
            // of the block without writing anything.
            std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdPSD));
            if (saver != nullptr) {
                saver->SetOutputPath(text);
                mOutputPath = saver->GetOutputPath();
            } else {
                mOutputPath = text;
            }
        } else {
            // The other whole-clip formats have no writer yet that would give the path its extension.
            mOutputPath = text;
        }
    } else {
        mOutputPath = SaverOutputPath(text);
    }
    // The path can be set while no requester exists; then only the stored value changes.
    if (mRequester != nullptr)
        cAIRequester::SetStringGadgetText(mRequester, kExportPathGadget, mOutputPath);
}

// Replaces the preview with a fresh source for the current scope and view. The pointer is cleared
// right after the release, so every early return leaves null and not a released source; InitSource
// and BuildExportSource rely on null to recognise failure.
void cPanelExportFootage::RebuildPreviewSource() {
    ReleaseMovieSource(mPreviewSource);
    mPreviewSource = nullptr;
    const cExportFootageSettings& s = ExportFootageSettings();
    const int32_t background = s.blendBackground ? kMovieComposeBackground : 0;
    switch (s.tab) {
    case kExportScopeProject:
        if (mDocument == nullptr)
            return;
        // View 1 looks through the camera at the camera's own size and rate. The frame range
        // includes its last frame, hence the total duration minus 1.
        if (mView == 1) {
            const cExportCameraFormat camera = GetExportCameraFormat(*mDocument);
            const double documentRate = ExportDocumentRate(mDocument);
            mPreviewSource = CreateMovieCameraStoryboard(
                mDocument, 0, mDocument->GetTotalDuration() - 1, camera.width, camera.height, camera.pixelAspect,
                documentRate, mDocument->GetFieldOrder(), documentRate, false, background, false, s.notes, s.slate);
        } else {
            mPreviewSource = CreateMovieStoryboard(mDocument, background, s.notes, s.slate);
        }
        return;
    case kExportScopeClip:
    case kExportScopeClipStructure:
        if (mClip == nullptr)
            return;
        // The camera view of a clip needs both the document, for the camera format, and the clip's
        // place in the storyboard; if either is absent the clip is shown at its own size.
        if (mView == 1 && mDocument != nullptr && mClip->mDrawing != nullptr) {
            const cExportCameraFormat camera = GetExportCameraFormat(*mDocument);
            const double documentRate = ExportDocumentRate(mDocument);
            // Clip frames run from the mark-in frame over the clip's length, last one included:
            // mark in 10 with length 24 gives 10 to 33.
            const int32_t first = mClip->mDrawing->GetMarkInFrame();
            mPreviewSource =
                CreateMovieCameraDrawing(mClip, first, first + mClip->mDrawing->GetClipLength() - 1, camera.width,
                                         camera.height, camera.pixelAspect, documentRate, mDocument->GetFieldOrder(),
                                         documentRate, false, background, false, s.notes, s.slate);
        } else {
            mPreviewSource = CreateMovieProject(mClip, background, 0, false, s.notes, s.slate);
        }
        return;
    case kExportScopeBrush:
        // The callback reads mBrush from the panel each time it is called, so it follows a changed
        // brush; it also means the panel has to outlive this source.
        if (mBrush != nullptr)
            mPreviewSource = CreateMovieBrushFrom(
                mClip, [](void* user) { return static_cast<cPanelExportFootage*>(user)->mBrush; }, this, 0,
                s.blendBackground);
        else
            mPreviewSource = CreateMovieBrush(mClip, 0, s.blendBackground);
        return;
    default:
        return;
    }
}

// Builds a separate source for the run, which the caller then owns; null means there is nothing to
// export. The camera source comes out already cut to the marks and fitted to the target, the other
// one covers its full length at its own size, and ExportFootage treats the two differently for
// that reason.
cMovieSource* cPanelExportFootage::BuildExportSource() {
    const cExportFootageSettings& s = ExportFootageSettings();
    const bool cameraView = mView == 1 && s.tab != kExportScopeBrush && mDocument != nullptr;
    if (!cameraView) {
        // The preview's source in the own-size view and the brush scope; the preview is rebuilt after the run.
        cMovieSource* kept = mPreviewSource;
        // Emptied first because RebuildPreviewSource releases whatever it finds there, which would
        // destroy the source kept aside.
        mPreviewSource = nullptr;
        RebuildPreviewSource();
        cMovieSource* built = mPreviewSource;
        // Puts the old preview back, so the new source has just one holder: the caller.
        mPreviewSource = kept;
        return built;
    }
    const cExportCameraFormat camera = GetExportCameraFormat(*mDocument);
    // When stretching, the source rate is set equal to the target rate, so the frames are taken as
    // they are and play at the new speed; otherwise the two rates differ and the source has to
    // convert.
    const double sourceRate = s.stretchToProjectRate ? mTargetFrameRate : camera.frameRate;
    int32_t width = 1, height = 1;
    FitSize(camera.width, camera.height, camera.pixelAspect, mTargetWidth, mTargetHeight, mTargetPixelAspect, width,
            height);
    const int32_t background = s.blendBackground ? kMovieComposeBackground : 0;
    if (s.tab == kExportScopeProject)
        return CreateMovieCameraStoryboard(mDocument, mMarkIn, mMarkOut, width, height, mTargetPixelAspect, sourceRate,
                                           mTargetFieldOrder, mTargetFrameRate, true, background, false, s.notes,
                                           s.slate);
    if (mClip == nullptr || mClip->mDrawing == nullptr)
        return nullptr;
    // The panel's marks count from the start of the clip's used part, while the call takes clip
    // frames: with a mark in of 100, panel marks 5 and 20 become 105 and 120.
    const int32_t first = mClip->mDrawing->GetMarkInFrame();
    return CreateMovieCameraDrawing(mClip, first + mMarkIn, first + mMarkOut, width, height, mTargetPixelAspect,
                                    sourceRate, mTargetFieldOrder, mTargetFrameRate, true, background, false, s.notes,
                                    s.slate);
}

// Sets view frame, marks and, for a brush, the target format from a newly built preview. False
// tells the caller not to open the panel.
bool cPanelExportFootage::InitSource() {
    cExportFootageSettings& s = ExportFootageSettings();
    LoadSourceValues();
    RebuildPreviewSource();
    if (mPreviewSource == nullptr) {
        // The clip is the last resort, so failing here ends the attempt; this is also what stops
        // the recursion below.
        if (s.tab == kExportScopeClip)
            return false;
        // A scope without a source (no brush, no document) falls back to the clip for the next opening; the panel
        // does not open.
        s.tab = kExportScopeClip;
        ValidateCurrentSaver();
        NormalizeSequenceModes();
        // The path was meant for the scope just left, so it is dropped.
        mOutputPath = cWString();
        // Runs at most once more, as the scope is the clip by now. Its result does not matter,
        // because this opening fails either way.
        InitSource();
        return false;
    }
    const cMovieSource& source = *mPreviewSource;
    // An empty source still gives index 0, which keeps the clamps below valid.
    const int32_t last = std::max(source.mFrameCount - 1, 0);
    if (s.tab == kExportScopeBrush) {
        // A negative saved frame means no brush marks were stored yet, and the full range of the
        // brush is taken.
        if (mSavedBrushCurrent >= 0) {
            mCurrentFrame = mSavedBrushCurrent;
            mMarkIn = mSavedBrushMarkIn;
            mMarkOut = mSavedBrushMarkOut;
        } else {
            mCurrentFrame = source.mCurrentFrame;
            mMarkIn = 0;
            mMarkOut = last;
        }
        // A brush has no camera view, and its own size, rate, ratio and field order become the
        // target.
        mView = 0;
        mTargetWidth = source.mWidth;
        mTargetHeight = source.mHeight;
        mTargetFieldOrder = source.mFieldOrder;
        mTargetFrameRate = source.mFrameRate;
        mTargetPixelAspect = source.mPixelAspect;
        return true;
    }
    // Turns the source's frame number into an index from 0: first frame 10 and current frame 15
    // give 5.
    mCurrentFrame = std::clamp(source.mCurrentFrame - source.mFirstFrame, 0, last);
    mMarkIn = 0;
    // A clip used in the storyboard is marked only over its used length, which may be shorter than
    // the source; the other cases take the full source.
    if (s.tab == kExportScopeProject || mClip == nullptr || mClip->mDrawing == nullptr)
        mMarkOut = last;
    else
        mMarkOut = std::clamp(mClip->mDrawing->GetClipLength() - 1, 0, last);
    return true;
}

// Checks the path, then picks one of the three runs. False covers an empty path, a missing folder,
// a refused overwrite and a failed run alike, while mRunCancelled tells whether the user stopped
// it.
bool cPanelExportFootage::Export() {
    using namespace nBase::nUserInteraction;
    mRunCancelled = false;
    if (mOutputPath.IsEmpty())
        return false;
    const cFilePath path(mOutputPath);
    const cFilePath folder = path.GetParent();
    if (path.GetComponentCount() <= 1 || !folder.IsDirectory()) {
        // A bare file name has no folder to name.
        const cWString folderText = path.GetComponentCount() > 1 ? folder.GetText() : cWString();
        WarningDefaultButton(folderText + u"\n" + LocalizedText(kTextExportNoFolder));
        return false;
    }
    // Only the path as written: the numbered names of a sequence are not asked about.
    if (ConfirmOverwrite(path))
        return false;
    const cExportFootageSettings& s = ExportFootageSettings();
    // The whole-clip scope is settled first because its writers take the clip itself and use
    // neither a movie nor the packed animation.
    if (s.tab == kExportScopeClipStructure)
        return ExportClipStructure();
    if (s.tab == kExportScopeProject && s.splitShots)
        return ExportSplitShots();
    return ExportFootage();
}

bool cPanelExportFootage::ExportFootage() {
    nBase::nUserInteraction::cWaitCursor wait;
    const cExportFootageSettings& s = ExportFootageSettings();
    const int32_t current = mCurrentFrame;
    const int32_t markIn = mMarkIn;
    // A mark out before the mark in is read as a range of one frame.
    const int32_t markOut = std::max(mMarkOut, mMarkIn);
    mExportSource = BuildExportSource();
    if (mExportSource == nullptr)
        return false;
    cMovieSource& source = *mExportSource;
    // Mode 0 writes the current frame only, mode 1 numbered files, and other values the whole
    // range in one go.
    const bool currentOnly = s.sequenceMode == 0;
    // Has to stay the same test as in BuildExportSource, because the branches below depend on
    // which kind of source it returned.
    const bool camera = mView == 1 && s.tab != kExportScopeBrush && mDocument != nullptr;
    cExportPacking packing;
    packing.targetWidth = std::max(mTargetWidth, 1);
    packing.targetHeight = std::max(mTargetHeight, 1);
    packing.targetFieldOrder = mTargetFieldOrder;
    int32_t count = 1;
    if (camera) {
        // Mark in 48 at 24 frames per second starts the sound at 2.0 seconds.
        packing.audioStart = markIn / ExportDocumentRate(mDocument);
        count = std::max(source.mFrameCount, 1);
        // The camera source already begins at the mark in, so its range starts at 0; adding the
        // mark again would shift it twice.
        packing.first = currentOnly ? source.mCurrentFrame : 0;
        packing.last = currentOnly ? source.mCurrentFrame : count - 1;
        packing.scaledWidth = source.mWidth;
        packing.scaledHeight = source.mHeight;
        packing.rate = source.mFrameRate;
        packing.ratio = source.mPixelAspect;
    } else {
        packing.audioStart = markIn / source.mFrameRate;
        // Both marks are included, so 10 to 19 is 10 frames. Stretching then scales the number by
        // the rates: 48 frames from 24 to 30 give 60.
        count = markOut - markIn + 1;
        if (s.stretchToProjectRate && source.mFrameRate > 0.0)
            count = std::max(1, TruncatedCount(count * mTargetFrameRate / source.mFrameRate));
        FitSize(source.mWidth, source.mHeight, source.mPixelAspect, packing.targetWidth, packing.targetHeight,
                mTargetPixelAspect, packing.scaledWidth, packing.scaledHeight);
        // Comes after FitSize, whose result it reads and may replace.
        LaySlateOnOutput(&source, s.slate, packing);
        packing.first = currentOnly ? current : markIn;
        packing.last = currentOnly ? current : markOut;
        packing.interpolate = s.timeInterpolation;
        packing.rate = mTargetFrameRate;
        packing.ratio = mTargetPixelAspect;
    }
    packing.count = currentOnly ? 1 : count;
    // The source belongs to the movie now.
    cMovieSource* taken = mExportSource;
    // Cleared before the source is passed on, so that the panel does not keep a pointer to
    // something the movie will release.
    mExportSource = nullptr;
    tExportMovie movie(MakeExportMovie(taken, packing, s.exportAudio));
    bool saved = false;
    // A movie that could not be made leaves the saver null too, and the run falls through to the
    // clean-up with nothing saved.
    std::unique_ptr<cFileFormatSaver> saver(movie ? CreateSaver(GetCurrentSaverId()) : nullptr);
    if (saver != nullptr) {
        cExportWrite write;
        write.saver = saver.get();
        write.movie = movie.get();
        const cSaverMode* options = saver->GetOptions();
        // The stencil goes along only if the saver is set to colour with alpha and accepts a mask,
        // the scope is the clip, the paint stencil is on and the user asked for it.
        if (options != nullptr && options->GetMode() == kExportModeRGBA &&
            (options->GetAllowedModes() & kExportModeMaskBit) != 0 && s.tab == kExportScopeClip && IsPaintStencilOn() &&
            s.blendMask)
            write.mask = GetStencilMask();
        // A sequence of a single frame is not numbered; it goes to the path exactly as written.
        if (s.sequenceMode == 1 && packing.count > 1) {
            const cNarrowText narrow(mOutputPath);
            std::unique_ptr<cNumberedFileSequence, cExportNamesDeleter> names(
                ParseNumberedFileName(narrow.Data(), true));
            if (names != nullptr) {
                cExportRunGauge gauge(movie->mFrameCount);
                std::vector<char> name(kNumberedFileNameCapacity);
                saved = write.Frames(packing.count, gauge, [&](int32_t i) {
                    // Numbering continues from the number found in the path: a first number of 5
                    // names the files 5, 6, 7 and so on. The one name buffer is reused, so each
                    // name is copied into a string.
                    names->FormatName(names->mFirst + i, name.data());
                    return MultiByteToWString(name.data(), 0);
                });
            }
        } else {
            saved = write.Whole(mOutputPath);
        }
        mRunCancelled = write.stopped;
    }
    // The saver goes before the movie it was given, and both are gone before the preview is built
    // again.
    saver.reset();
    movie.reset();
    RebuildPreviewSource();
    // A run the user stopped counts as saved here, so its path is remembered as well.
    if (saved)
        nProjectFile::Hooks().AddRecentFile(cFilePath(mOutputPath));
    return saved;
}

// Writes one output for each visible storyboard drawing that falls within the marks. Every drawing
// gets its own source, packing, movie and saver; one whose source, movie or saver cannot be made
// is skipped and the loop goes on.
bool cPanelExportFootage::ExportSplitShots() {
    nBase::nUserInteraction::cWaitCursor wait;
    if (mDocument == nullptr)
        return false;
    const cExportFootageSettings& s = ExportFootageSettings();
    const int32_t current = mCurrentFrame;
    const int32_t markIn = mMarkIn;
    const int32_t markOut = std::max(mMarkOut, mMarkIn);
    const cFilePath output(mOutputPath);
    cWString extension = output.GetExtension();
    // The dot is taken off because the file names built below add their own.
    if (!extension.IsEmpty() && extension.Text()[0] == u'.')
        extension = cWString(extension.Text() + 1);
    cFilePath base(output);
    base.SetExtension(cWString());
    const cFilePath folder = base.GetParent();
    const cWString baseName = base.GetFileName();
    const int32_t background = s.blendBackground ? kMovieComposeBackground : 0;
    const bool camera = mView == 1;
    const cExportCameraFormat cameraFormat = GetExportCameraFormat(*mDocument);
    const double documentRate = ExportDocumentRate(mDocument);

    bool result = false;
    bool stop = false;
    cExportRunGauge outer(mDocument->GetDrawingCount());
    int32_t done = 0;
    for (int32_t shotIndex = 0; shotIndex < mDocument->CountShots() && !stop; ++shotIndex) {
        const cStoryboard::cShot* shot = mDocument->GetShot(shotIndex);
        for (int32_t d = 0; shot != nullptr && d < shot->CountDrawings() && !stop; ++d) {
            cStoryboard::cDrawing* drawing = shot->GetDrawing(d);
            if (drawing == nullptr || drawing->IsHidden() || drawing->GetContent() == nullptr)
                continue;
            const int32_t position = drawing->GetStoryboardPosition();
            // Drawings are expected in storyboard order, so the rest of this shot can be left out
            // once one starts after the mark out.
            if (position > markOut)
                break;
            if (position + drawing->GetDuration() < markIn)
                continue;
            cMultiProject* clip = drawing->GetContent();
            const int32_t clipIn = drawing->GetMarkInFrame();
            // An end before the mark in is raised to it, so a clip has at least one frame.
            const int32_t clipEnd = std::max(drawing->GetEndFrame(), clipIn);
            cMovieSource* source = nullptr;
            cExportPacking packing;
            packing.targetWidth = std::max(mTargetWidth, 1);
            packing.targetHeight = std::max(mTargetHeight, 1);
            packing.targetFieldOrder = mTargetFieldOrder;
            int32_t count = 1;
            if (camera) {
                int32_t width = packing.targetWidth, height = packing.targetHeight;
                // Width and height are worked out before the source is made, since the camera
                // source is created at the fitted size and the packing then takes its dimensions
                // over unchanged.
                FitSize(cameraFormat.width, cameraFormat.height, cameraFormat.pixelAspect, packing.targetWidth,
                        packing.targetHeight, mTargetPixelAspect, width, height);
                const double sourceRate = s.stretchToProjectRate ? mTargetFrameRate : cameraFormat.frameRate;
                source = CreateMovieCameraDrawing(clip, clipIn, clipEnd, width, height, mTargetPixelAspect, sourceRate,
                                                  mTargetFieldOrder, mTargetFrameRate, true, background, false, s.notes,
                                                  s.slate);
                if (source == nullptr)
                    continue;
                packing.audioStart = clipIn / documentRate;
                count = std::max(source->mFrameCount, 1);
                packing.first = s.sequenceMode == 0 ? source->mCurrentFrame : 0;
                packing.last = s.sequenceMode == 0 ? source->mCurrentFrame : count - 1;
                packing.scaledWidth = source->mWidth;
                packing.scaledHeight = source->mHeight;
                packing.rate = source->mFrameRate;
                packing.ratio = source->mPixelAspect;
            } else {
                source = CreateMovieProject(clip, background, 0, false, s.notes, s.slate);
                if (source == nullptr)
                    continue;
                packing.audioStart = clipIn / source->mFrameRate;
                count = clipEnd - clipIn + 1;
                if (s.stretchToProjectRate && source->mFrameRate > 0.0)
                    count = std::max(1, TruncatedCount(count * mTargetFrameRate / source->mFrameRate));
                FitSize(source->mWidth, source->mHeight, source->mPixelAspect, packing.targetWidth,
                        packing.targetHeight, mTargetPixelAspect, packing.scaledWidth, packing.scaledHeight);
                LaySlateOnOutput(source, s.slate, packing);
                // Clip frames as indices of the source, which starts at its own first frame.
                const int32_t sourceLast = std::max(source->mFrameCount - 1, 0);
                // Clip frame 12 in a source whose first frame is 10 is index 2. The clamps keep
                // the range inside the source, with the end never before the start.
                const int32_t in = std::clamp(clipIn - source->mFirstFrame, 0, sourceLast);
                const int32_t end = std::clamp(clipEnd - source->mFirstFrame, in, sourceLast);
                // The panel's current index is used for every clip, limited to the last frame of
                // shorter ones.
                const int32_t at = std::clamp(current, 0, sourceLast);
                packing.first = s.sequenceMode == 0 ? at : in;
                packing.last = s.sequenceMode == 0 ? at : end;
                packing.interpolate = s.timeInterpolation;
                packing.rate = mTargetFrameRate;
                packing.ratio = mTargetPixelAspect;
            }
            packing.count = s.sequenceMode == 0 ? 1 : count;
            tExportMovie movie(MakeExportMovie(source, packing, s.exportAudio));
            std::unique_ptr<cFileFormatSaver> saver(movie ? CreateSaver(GetCurrentSaverId()) : nullptr);
            if (saver == nullptr)
                continue;
            cFilePath named(folder);
            // Shot and drawing numbers count from 1: base name "film", second shot, first drawing
            // and title "A/B" give "film-002-001-A_B". The numbers keep clips with equal titles
            // apart.
            named.AppendComponent(baseName + cWString::Format(u"-%03d-%03d-", shotIndex + 1, d + 1) +
                                  ExportSafeTitle(drawing->GetTitle(true)));
            const cWString name = named.GetText();
            cExportWrite write;
            write.saver = saver.get();
            write.movie = movie.get();
            if (s.sequenceMode == 1) {
                cExportRunGauge inner(packing.count);
                // Numbering starts at 1 for each clip, so the first file of the example above ends
                // in "-0001." and the extension.
                result = write.Frames(packing.count, inner,
                                      [&](int32_t k) { return name + cWString::Format(u"-%04d.", k + 1) + extension; });
            } else {
                result = write.Whole(name + u"." + extension);
            }
            if (write.stopped)
                mRunCancelled = true;
            // Released before the next drawing, so only one clip's movie and saver are held at a
            // time.
            saver.reset();
            movie.reset();
            // Counts finished clips; a stop here ends both loops through the flag in their
            // conditions.
            if (outer.Set(++done)) {
                mRunCancelled = true;
                stop = true;
            }
        }
    }
    RebuildPreviewSource();
    return result;
}

bool cPanelExportFootage::ExportClipStructure() {
    if (mClip == nullptr)
        return false;
    const cExportFootageSettings& s = ExportFootageSettings();
    // The panel's indices count from the preview source's first frame; the writers take clip frames.
    const int32_t first = mPreviewSource != nullptr ? mPreviewSource->mFirstFrame : 0;
    const cFilePath output(mOutputPath);
    // Without a document the Flix writers receive an empty path.
    const cFilePath documentPath = mDocument != nullptr ? mDocument->GetPath() : cFilePath();
    switch (s.projectMode) {
    case kExportClipFile:
        return SaveClipFileTo(*mClip, output);
    case kExportClipLayeredPSD:
        // Mode 3 takes the whole clip, 1 the marked range and 0 the current frame. With a first
        // frame of 10, marks 0 to 4 are passed as clip frames 10 to 14.
        switch (s.sequenceModeLayer) {
        case 3:
            return ExportLayeredPsd(*mClip, output);
        case 1:
            return ExportLayeredPsdRange(*mClip, output, first + mMarkIn, first + mMarkOut);
        case 0:
            return ExportLayeredPsdFrame(*mClip, output, first + mCurrentFrame);
        default:
            return false;
        }
    case kExportClipCSV:
        return ExportExposureSheet(*mClip, output, s.csvAllImages, s.csvOnly, s.csvExposureLabel);
    case kExportClipFlix:
        // Every mode other than the range exports just the current frame.
        if (s.sequenceModeLayer == 1)
            return ExportFlixRange(*mClip, output, first + mMarkIn, first + mMarkOut, s.flixParametersImport,
                                   s.flixParametersFile, s.flixSend, documentPath);
        return ExportFlixShot(*mClip, output, first + mCurrentFrame, s.flixParametersImport, s.flixParametersFile,
                              s.flixSend, documentPath);
    case kExportClipAfterEffects: {
        // The names are separated by semicolons, so "sky;rough" excludes two; an empty setting
        // leaves the list empty.
        cWStringList excluded;
        if (!s.aeExcludeNames.IsEmpty())
            s.aeExcludeNames.Split(excluded, cWString(u";"));
        return ExportAfterEffects(*mClip, output, GetCurrentSaverId(), s.blendBackground, s.aeOnlyVisibleLayers != 0,
                                  s.aePatternFolder, s.aePatternFile, excluded);
    }
    case kExportClipSpriteSheet:
        return ExportSpriteSheet(*mClip, output, s.spriteGeneratorLayout, s.spriteGeneratorSpace);
    default:
        return false;
    }
}
