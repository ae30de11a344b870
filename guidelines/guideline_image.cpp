/*
 * Shows a picture as a guideline that can be moved, scaled, turned and flipped. The pixels come
 * from a library entry, held by reference count, or from a file; either way they are decoded into
 * mPicture, which this class owns and replaces when the source changes. GetCorners turns position,
 * rotation and scale into four canvas points, on which drawing and picking both rely. PickHandle
 * records the part hit in mPicked, and OnDrag acts on it. While mPhase is -1 the picture is still
 * being placed and follows the pen. Loading tries the library entry first, then the stored path.
 */
#include "guidelines/guideline_image.h"

#include <cmath>
#include <new>
#include <utility>

#include "document/document.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "formats/image_files.h"
#include "gui/file_browser.h"
#include "guidelines/guideline_values.h"
#include "guidelines/guidelines.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextImageName = 11022340;
constexpr uint32_t kTextImageFileMissing = 2367;
constexpr uint32_t kTextImageFileUnreadable = 2355;
constexpr double kImageRadiansPerDegree = 0.017453292519943295;
constexpr double kImageDegreesPerRadian = 57.29577951308232;
// Squared screen pixels within which a handle is picked (this kind does not use the marge).
constexpr double kImagePickSquared = 256.0;
// The folders searched for a moved picture: the document's search list of images.
constexpr int32_t kImageSearchList = 2;

cWString DefaultImageName() {
    return nBase::nUserInteraction::LocalizedText(kTextImageName);
}

// Both hooks are shared by all picture guidelines. Without this one a missing picture is reported
// rather than asked about; without the chooser ChooseSource opens a file browser.
nGuidelineImage::tAskMissingPicture gAskMissingPicture = nullptr;
nGuidelineImage::tChooseSource gChooseSource = nullptr;

int32_t Sign(double value) {
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

} // namespace

cGuidelineImage::cGuidelineImage(cMultiProject* clip) : cGuideline(clip, DefaultImageName()) {
    SetAlpha(255);
}

cGuidelineImage::cGuidelineImage(cMultiProject* clip, const cFilePath& path, int32_t alphaMode,
                                 const cPoint2D& position, double rotation, double scale, int32_t flip)
    : cGuidelineImage(clip) {
    // The mode must be set before SetPath, which decodes the file with it.
    mAlphaMode = alphaMode;
    SetPath(path);
    SetPosition(position);
    SetRotation(rotation);
    SetScale(scale);
    SetFlip(flip);
    // The position is already given, so the placing phase, in which the picture follows the pen,
    // is skipped.
    mPhase = 0;
}

cGuidelineImage::~cGuidelineImage() {
    delete mPicture;
    ReleaseLibraryEntry();
}

void nGuidelineImage::SetMissingPictureQuestion(tAskMissingPicture ask) {
    gAskMissingPicture = ask;
}

void nGuidelineImage::SetSourceChooser(tChooseSource chooser) {
    gChooseSource = chooser;
}

void cGuidelineImage::SetPath(const cFilePath& path) {
    // Tested before mPath changes: a name equal to the old file name or the default follows the
    // new file, while a name of the user's own is kept.
    const bool nameFollows = GetName() == DefaultImageName() || GetName() == mPath.GetFileName();
    mPath = path;
    ReleaseLibraryEntry();
    ReadPicture(true);
    if (nameFollows)
        SetName(mPath.GetFileName());
}

void cGuidelineImage::SetPathQuietly(const cFilePath& path) {
    const bool nameFollows = GetName() == DefaultImageName() || GetName() == mPath.GetFileName();
    mPath = path;
    ReleaseLibraryEntry();
    // A file that exists but cannot be decoded is still reported; only a missing one passes in
    // silence.
    ReadPicture(mPath.Exists());
    if (nameFollows)
        SetName(mPath.GetFileName());
}

void cGuidelineImage::ReleaseLibraryEntry() {
    nBase::cRefCountObject::Release(mLibraryEntry);
    mLibraryEntry = nullptr;
}

cLibraryImages* cGuidelineImage::Library() const {
    cStoryboard* document = mClip != nullptr ? mClip->GetStoryboard() : nullptr;
    return document != nullptr ? document->GetLibraryImages() : nullptr;
}

void cGuidelineImage::SetLibraryEntry(cLibraryImageObject* entry) {
    // The old entry's name is needed here, so this test must come before the release below.
    const bool nameFollows =
        GetName() == DefaultImageName() || (mLibraryEntry != nullptr && GetName() == mLibraryEntry->GetName());
    if (entry != nullptr)
        entry->AddRef();
    // The new reference is taken first, so that setting the entry already held cannot drop its
    // last reference in between.
    ReleaseLibraryEntry();
    mLibraryEntry = entry;
    delete mPicture;
    mPicture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // GetSize returns 0 on success. When it fails or a side is not positive, the entry stays set
    // but there is no picture to draw or pick.
    if (entry != nullptr && entry->GetSize(&width, &height) == 0 && width > 0 && height > 0) {
        auto* picture = new (std::nothrow) cRGBABlock(width, height);
        if (picture != nullptr && picture->HasPixels()) {
            picture->Clear();
            // A picture that cannot be decoded stays transparent.
            if (entry->GetImage(picture) != 0)
                picture->Clear();
            mPicture = picture;
        } else {
            delete picture;
        }
    }
    if (nameFollows)
        SetName(entry != nullptr ? entry->GetName() : DefaultImageName());
}

void cGuidelineImage::ReadPicture(bool nameFailure) {
    delete mPicture;
    mPicture = nullptr;
    if (mPath.GetText().IsEmpty())
        return;
    // The loader takes the alpha mode from a global setting, so that is swapped for this one load
    // and then put back for other users.
    const int32_t savedMode = GetAlphaLoadMode();
    SetAlphaLoadMode(mAlphaMode);
    mPicture = LoadImageFile(mPath);
    SetAlphaLoadMode(savedMode);
    if (mPicture == nullptr && nameFailure) {
        // Tells a file that is absent from one that is there but cannot be read.
        const uint32_t text = mPath.Exists() ? kTextImageFileUnreadable : kTextImageFileMissing;
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(text) + u"\n" +
                                                      mPath.GetText());
    }
}

// Tries the stored path, then the document's search folders, then the user. Each way out ends in
// SetPath or SetPathQuietly, so mPath is set even when no picture is found.
void cGuidelineImage::TakeStoredPath(const cFilePath& stored) {
    cStoryboard* document = mClip != nullptr ? mClip->GetStoryboard() : nullptr;
    if (document == nullptr || stored.GetText().IsEmpty() || stored.Exists()) {
        SetPath(stored);
        return;
    }
    cFilePathList& folders = document->GetSearchList(kImageSearchList);
    cFilePath located;
    if (stored.LocateIn(folders, located, false) == 0) {
        SetPath(located);
        return;
    }
    // After "skip all" the rest of the load is neither asked about nor named.
    if (folders.IsNoPrompt() && !IsGlobalNoPrompt()) {
        SetPathQuietly(stored);
        return;
    }
    // Where nobody can be asked (no question, no screen, prompts off for the run) the file is named.
    const int32_t answer =
        gAskMissingPicture != nullptr && !folders.IsNoPrompt() ? gAskMissingPicture(stored, folders, located) : 0;
    // An answer of 1 or 2 without a path falls through to the quiet branch at the end.
    if ((answer == 1 || answer == 2) && !located.GetText().IsEmpty()) {
        // With the folder on the search list, later pictures missing from the same place are found
        // by LocateIn without another question.
        if (answer == 2)
            folders.AddUnique(located.GetParent());
        SetPath(located);
        return;
    }
    // Silences the remaining missing pictures of this document, which then take the early quiet
    // exit above.
    if (answer == 4)
        folders.SetNoPrompt(true);
    // 0 means that no answer was given, so the file is reported; after any other answer the user
    // already knows of it.
    if (answer == 0)
        SetPath(stored);
    else
        SetPathQuietly(stored);
}

bool cGuidelineImage::ChooseSource() {
    using nGuidelineImage::cSourceChoice;
    if (gChooseSource != nullptr) {
        cLibraryImages* library = Library();
        // The chooser gets the present source and mode; an empty identifier stands for no library
        // entry.
        const cSourceChoice choice =
            gChooseSource(library, mLibraryEntry != nullptr ? mLibraryEntry->GetId() : cGUID(), mPath, mAlphaMode);
        if (choice.result == cSourceChoice::kLibraryEntry) {
            // An identifier that the library does not find leaves the guideline without entry or
            // picture.
            SetLibraryEntry(library != nullptr ? library->FindEntry(choice.entry) : nullptr);
        } else if (choice.result == cSourceChoice::kFile) {
            // Other values keep the present mode. It is set before SetPath so that the file is
            // decoded with it.
            if (choice.alphaMode == 1 || choice.alphaMode == 2)
                mAlphaMode = choice.alphaMode;
            SetPath(choice.path);
        } else {
            return false;
        }
    } else {
        cFileBrowser browser;
        browser.SetTitle(DefaultImageName());
        if (!mPath.GetText().IsEmpty())
            browser.SetDirectory(mPath.GetText());
        if (!browser.Run(1))
            return false;
        SetPath(cFilePath(browser.GetPath()));
    }
    // Reached only after a source was chosen; cancelling returns earlier without a redraw.
    if (cGuidelines* list = mClip != nullptr ? mClip->mGuidelines : nullptr; list != nullptr)
        list->SetRedrawRequested(true);
    return true;
}

double cGuidelineImage::SetRotation(double rotation) {
    mRotation = nGuidelineValues::ReduceAngle(rotation);
    return mRotation;
}

void cGuidelineImage::SetScale(double scale) {
    // NaN fails the comparison and becomes 0.01, as do zero and negative values. Positive infinity
    // passes it and is reset to 1 below.
    mScale = scale > 0.01 ? scale : 0.01;
    if (!std::isfinite(mScale))
        mScale = 1.0;
}

void cGuidelineImage::Scale(double sx, double sy) {
    SetPosition({mPosition.x * sx, mPosition.y * sy});
    // The picture has a single scale, so only sx changes its size; sy affects just the position.
    // Scale(2, 3) takes a picture at (10, 10) with scale 1 to (20, 30) with scale 2.
    SetScale(mScale * sx);
}

void cGuidelineImage::GetCorners(cPoint2D& c1, cPoint2D& c2, cPoint2D& c3, cPoint2D& c4) const {
    // Integer halves: a picture 101 wide reaches 50 to each side of the centre. Without a picture
    // all four corners fall on mPosition.
    const int32_t halfW = mPicture != nullptr ? mPicture->Width() / 2 : 0;
    const int32_t halfH = mPicture != nullptr ? mPicture->Height() / 2 : 0;
    const double t = mRotation * kImageRadiansPerDegree;
    const double c = std::cos(t);
    const double s = std::sin(t);
    auto place = [&](double x, double y) {
        // Positive angles turn counterclockwise with y pointing down: at 90 degrees the point (10,
        // 0) goes to (0, -10), above the centre.
        return cPoint2D(x * c + y * s, -x * s + y * c) * mScale + mPosition;
    };
    c1 = place(-halfW, -halfH);
    c2 = place(halfW, -halfH);
    c3 = place(halfW, halfH);
    c4 = place(-halfW, halfH);
}

void cGuidelineImage::OnPenMove(const cPoint2D& position) {
    if (mPhase == -1)
        SetPosition(position);
}

void cGuidelineImage::OnDrag(const cPoint2D& position) {
    const cPoint2D delta = position - mAnchor;
    // The anchor moves along, so each delta covers only the step since the previous event.
    mAnchor = position;
    switch (mPicked) {
    case 0:
        SetPosition(mPosition + delta);
        break;
    case 1:
        if (mPicture != nullptr) {
            const double w = mPicture->Width();
            const double h = mPicture->Height();
            // A corner lies scale times half the diagonal from the centre, and this solves for the
            // scale. For a 300 by 400 picture the diagonal is 500, so a pen 500 away gives 2.
            SetScale(2 * (position - mPosition).Length() / std::sqrt(w * w + h * h));
        }
        break;
    case 2: {
        const cPoint2D d = position - mPosition;
        // At the centre the pen has no direction to normalise, so the rotation stays as it is.
        if (std::fabs(d.x) < 1e-10 && std::fabs(d.y) < 1e-10)
            return;
        const cPoint2D n = d.Normalized();
        // y is negated to match GetCorners: a pen straight above the centre gives atan2(1, 0),
        // which is 90 degrees.
        SetRotation(std::atan2(-n.y, n.x) * kImageDegreesPerRadian);
        break;
    }
    default:
        break;
    }
    // While placing, a drag to the right enlarges and one to the left shrinks, by 0.002 per unit
    // of length: a step of (3, 4) adds 0.01. A purely vertical step changes nothing.
    if (mPhase == -1)
        SetScale(GetScale() + Sign(delta.x) * delta.Length() * 0.002);
}

void cGuidelineImage::OnDragEnd(const cPoint2D& position) {
    (void)position;
    if (mPhase == -1)
        mPhase = 0;
}

// Handles are tested before the body, and the rotation handle before the corners, so it wins where
// they overlap on a small picture. mPicked becomes 2 for rotation, 1 for any corner, 0 for the
// body and -1 for a miss.
bool cGuidelineImage::PickHandle(const cPoint2D& position, cPoint2D& handle) {
    mPicked = -1;
    if (mPicture == nullptr)
        return false;
    cPoint2D corners[4];
    GetCorners(corners[0], corners[1], corners[2], corners[3]);
    const cPoint2D middle = (corners[1] + corners[2]) * 0.5;
    // Distances are taken on the screen, so a handle keeps its 16 pixel reach at any zoom.
    const cPoint2D pen = mClip->CanvasToScreen(position);
    auto near = [&](const cPoint2D& at) {
        const cPoint2D d = mClip->CanvasToScreen(at) - pen;
        return d.x * d.x + d.y * d.y < kImagePickSquared;
    };
    if (near(middle)) {
        mPicked = 2;
        handle = middle;
        return true;
    }
    for (const cPoint2D& corner : corners) {
        if (near(corner)) {
            mPicked = 1;
            handle = corner;
            return true;
        }
    }
    int32_t signs[4];
    for (int32_t i = 0; i < 4; ++i) {
        const cPoint2D a = mClip->CanvasToScreen(corners[i]) - pen;
        const cPoint2D b = mClip->CanvasToScreen(corners[(i + 1) & 3]) - pen;
        // The cross product tells on which side of this edge the pen lies. For a pen inside, all
        // four signs agree; comparing them with each other, not with a fixed sign, makes the
        // winding of the corners irrelevant.
        signs[i] = Sign(a.x * b.y - a.y * b.x);
    }
    if (signs[0] == signs[1] && signs[1] == signs[2] && signs[2] == signs[3]) {
        mPicked = 0;
        handle = mPosition;
        return true;
    }
    return false;
}

bool cGuidelineImage::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    (void)point;
    (void)snapped;
    return false;
}

void cGuidelineImage::Draw(cMultiProject& clip, cHudContext& hud) {
    if (!IsVisible() || mPicture == nullptr)
        return;
    DrawImage(clip, hud);
    DrawHandles(clip, hud);
}

void cGuidelineImage::DrawImage(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    cPoint2D c1, c2, c3, c4;
    GetCorners(c1, c2, c3, c4);
    // Flipping swaps the corners that the image is stretched to, not its pixels. Bit 1 mirrors
    // left and right, bit 2 top and bottom. Only these local corners change, so the handles stay
    // where PickHandle looks for them.
    if ((mFlip & 1) != 0) {
        std::swap(c1, c2);
        std::swap(c3, c4);
    }
    if ((mFlip & 2) != 0) {
        std::swap(c1, c4);
        std::swap(c2, c3);
    }
    // The factor is 1/255 and maps the alpha byte to 0..1: 255 gives 1, and 128 about 0.5.
    hud.DrawWarpedImage(*mPicture, c1, c2, c3, c4, (GetDrawColor() >> 24) * 0.00392156862745098);
}

void cGuidelineImage::DrawHandles(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    if (!IsHighlighted())
        return;
    const cHudStyle style(GetDrawColor());
    cPoint2D c[4];
    GetCorners(c[0], c[1], c[2], c[3]);
    hud.DrawHandleAt(mPosition, 0, style, mPicked == 0 ? 1 : 0);
    for (const cPoint2D& corner : c)
        hud.DrawHandleAt(corner, 0, style, mPicked == 1 ? 1 : 0);
    for (int32_t i = 0; i < 4; ++i)
        hud.DrawLine(c[i], c[(i + 1) & 3], style);
    const cPoint2D middle = (c[1] + c[2]) * 0.5;
    hud.DrawLine(mPosition, middle, style);
    hud.DrawHandleAt(middle, 3, style, mPicked == 2 ? 1 : 0);
}

void cGuidelineImage::SaveSettings(cConfigFileInterface& file, const cWString& section,
                                   const cWString& prefix) const {
    cGuideline::SaveSettings(file, section, prefix);
    // The path is written even when a library entry is the source, since LoadSettings falls back
    // on it.
    file.SetPath(section, prefix + cWString(u"_path"), mPath);
    // The zero identifier when the file is the source.
    file.SetString(section, prefix + cWString(u"_object"),
                   (mLibraryEntry != nullptr ? mLibraryEntry->GetId() : cGUID()).ToString());
    file.SetInt(section, prefix + cWString(u"_alphamode"), mAlphaMode);
    nGuidelineValues::WritePoint(file, section, prefix + cWString(u"_position"), mPosition);
    file.SetDouble(section, prefix + cWString(u"_rotation"), mRotation);
    file.SetDouble(section, prefix + cWString(u"_scale"), mScale);
    file.SetInt(section, prefix + cWString(u"_flip"), mFlip);
}

void cGuidelineImage::LoadSettings(const cConfigFileInterface& file, const cWString& section,
                                   const cWString& prefix) {
    cGuideline::LoadSettings(file, section, prefix);
    // Read before either source is loaded, because decoding a file depends on it.
    mAlphaMode = file.GetInt(section, prefix + cWString(u"_alphamode"), mAlphaMode);
    // Drops any entry from before this load, so that the test for null further down reflects only
    // what was read here.
    SetLibraryEntry(nullptr);
    // An entry the library no longer holds falls back to the stored file.
    cGUID entry;
    cLibraryImages* library = Library();
    if (entry.FromString(file.GetString(section, prefix + cWString(u"_object"), u"")) && entry.IsSet() &&
        library != nullptr) {
        if (cLibraryImageObject* found = library->FindEntry(entry); found != nullptr)
            SetLibraryEntry(found);
    }
    if (mLibraryEntry == nullptr)
        TakeStoredPath(file.GetPath(section, prefix + cWString(u"_path"), cFilePath()));
    SetPosition(nGuidelineValues::ReadPoint(file, section, prefix + cWString(u"_position"), {100, 100}));
    SetRotation(nGuidelineValues::ReadReal(file, section, prefix + cWString(u"_rotation"), 0));
    SetScale(nGuidelineValues::ReadReal(file, section, prefix + cWString(u"_scale"), 1));
    SetFlip(file.GetInt(section, prefix + cWString(u"_flip"), 0));
    // A loaded picture already has its place and must not follow the next pen move.
    mPhase = 0;
}
