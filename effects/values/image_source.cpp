/*
 * Turns a stored choice of picture source into pixels. SelectType and Load record the choice as a
 * type, a path and ids; the Resolve methods look up the live object behind it, since documents,
 * clips and layers can be closed or replaced in between. GetImage asks for the size, maps mTime to
 * a frame through MapTime, renders that frame, fits it to the result by whole frames or by fields,
 * and flips it. A source that cannot be found yields a drawn error picture. The SetContext values
 * steer size, rate and fields, so they must be set before GetImage.
 */
#include "effects/values/image_source.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/document.h"
#include "document/frame_composition.h"
#include "document/layer.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/file/project_file.h"
#include "document/shot.h"
#include "effects/filters/filter_stack.h"
#include "foundation/config_file.h"
#include "foundation/system_folders.h"
#include "foundation/user_interaction.h"
#include "gui/menu.h"
#include "image/draw_on_image.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

// The question of a library image; installed by the program.
nImageSource::tLibraryImageChooser gLibraryImageChooser = nullptr;

// Labels of the source types.
constexpr uint32_t kTextFilterInput = 25855;
constexpr uint32_t kTextCurrentImage = 25856;
constexpr uint32_t kTextCurrentClip = 25857;
constexpr uint32_t kTextSpare = 25858;
constexpr uint32_t kTextStencilMask = 25859;
constexpr uint32_t kTextCustomBrush = 25860;
constexpr uint32_t kTextLayer = 25864;
constexpr uint32_t kTextClip = 25865;
constexpr uint32_t kTextDocument = 25866;
// Messages of the missing-source picture.
constexpr uint32_t kTextNoSpare = 25750;
constexpr uint32_t kTextNoStencilMask = 25751;
constexpr uint32_t kTextNoStencilWorkMask = 25752;
constexpr uint32_t kTextSourceMissing = 25753;

// The question about a project found in the proposed folder, and its answers.
constexpr uint32_t kTextProjectMovedQuestion = 27660;
constexpr uint32_t kTextUseMovedProject = 27661;
constexpr uint32_t kTextNo = 1006;

// The three tables are indexed by the same behaviour number but differ in their labels: number 1
// shows text 25871 here and 25872 in the other two.
constexpr uint32_t kBehaviourTexts[6] = {25870, 25871, 25872, 25875, 25876, 25877};
constexpr uint32_t kPreBehaviourTexts[6] = {25870, 25872, 25873, 25874, 25875, 25876};
constexpr uint32_t kPostBehaviourTexts[6] = {25870, 25872, 25873, 25874, 25875, 25877};

// Gives null for a document of another kind and for a null pointer, so callers can pass a list
// entry straight in and test the result once.
cStoryboard* AsStoryboard(cDocument* document) {
    return dynamic_cast<cStoryboard*>(document);
}

// ResolveClip uses this to drop a remembered clip that has left the list, before anything is read
// through the pointer.
bool IsOpenClip(const cMultiProject* clip) {
    return clip != nullptr && GetClipList().IndexOf(clip) >= 0;
}

// Compares addresses and reads nothing through the layer pointer, so a remembered layer can be
// tested even after it has been deleted or when it belongs to another clip.
bool IsLayerOf(const cMultiProject* clip, const cLayer* layer) {
    if (clip == nullptr || layer == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < clip->mLayerCount; ++i) {
        if (cMultiProject::GetLayerAt(clip, i) == layer) {
            return true;
        }
    }
    return false;
}

// Clip i of the current document, or null.
cMultiProject* CurrentDocumentClip(int32_t index) {
    cStoryboard* document = GetCurrentStoryboard();
    cStoryboard::cDrawing* drawing = document != nullptr ? document->GetDrawingAt(index) : nullptr;
    return drawing != nullptr ? drawing->GetContent() : nullptr;
}

// A clip without a storyboard, or one whose storyboard has no positive rate, counts as 24 frames a
// second, so the result is above zero in either case.
double ClipFrameRate(const cMultiProject* clip) {
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
}

cWString LabelWithName(uint32_t text, const cWString& name) {
    cWString label = GetLocalizedText(text);
    label += u" ";
    label += name;
    return label;
}

// Marks a source that could not be resolved: the label, then " (*)", then the last part of the
// stored path, so the user still sees what was meant.
cWString MissingLabel(uint32_t text, const cFilePath& path) {
    cWString label = GetLocalizedText(text);
    label += u" (*)";
    label += path.GetFileName();
    return label;
}

// The rows of one field (parity 0: rows 0, 2, ...; 1: rows 1, 3, ...) mirrored among themselves.
void MirrorFieldRows(cRGBABlock& image, int32_t parity) {
    int32_t top = parity;
    int32_t bottom = image.Height() - 1;
    // The last row belongs to this field only if its parity matches. With 5 rows, parity 0 swaps
    // rows 0 and 4 and leaves row 2, while parity 1 swaps rows 1 and 3.
    if ((bottom & 1) != parity) {
        --bottom;
    }
    const int32_t width = image.Width();
    while (top < bottom) {
        cRGBAPixel* a = image.Row(top);
        cRGBAPixel* b = image.Row(bottom);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel keep = a[x];
            a[x] = b[x];
            b[x] = keep;
        }
        top += 2;
        bottom -= 2;
    }
}

// A frame number from a mapped time: a time that is not a number, or lies beyond the 32-bit frames, gives no frame.
bool FrameFromTime(double mapped, int32_t& frame) {
    // The small addition absorbs rounding in the mapping: 2.999995 becomes frame 3, not 2. The
    // range is tested before the cast because converting a double outside the range of int32_t is
    // undefined.
    const double f = std::floor(mapped + 0.00001);
    if (!std::isfinite(f) || f < -2147483647.0 || f > 2147483647.0) {
        return false;
    }
    frame = static_cast<int32_t>(f);
    return true;
}

// Where the program proposes to keep projects: the current project's folder, else the user's documents folder.
cFilePath ProposedProjectFolder() {
    cStoryboard* current = GetCurrentStoryboard();
    // A current project whose path has no components offers no folder, so the documents folder is
    // used for it as well.
    if (current != nullptr && current->GetPath().GetComponentCount() > 0) {
        return current->GetPath().GetParent();
    }
    return cFilePath(GetDocumentsFolder());
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------------------------

cImageSource::cImageSource() {
    UpdateName();
}

cImageSource::cImageSource(int32_t type) : mPostBehaviour(kBehaviourLoop) {
    // SelectType can refuse, for example a clip index that names no drawing, and then sets no
    // name. The call after it gives the value a label in that case too.
    SelectType(type);
    UpdateName();
}

cImageSource::cImageSource(const cImageSource& other)
    : mType(other.mType), mLayerId(other.mLayerId), mName(other.mName), mOffset(other.mOffset),
      mPreBehaviour(other.mPreBehaviour), mBehaviour(other.mBehaviour), mPostBehaviour(other.mPostBehaviour),
      mFlipX(other.mFlipX), mFlipY(other.mFlipY), mPath(other.mPath), mPixelAspect(other.mPixelAspect),
      mFieldMode(other.mFieldMode), mFrameRate(other.mFrameRate), mTime(other.mTime), mDocument(other.mDocument),
      mClip(other.mClip), mLayer(other.mLayer), mDocumentId(other.mDocumentId), mLibraryId(other.mLibraryId),
      mLibraryImage(other.mLibraryImage) {
    // Document, clip and layer pointers are copied as plain references that are checked again when
    // resolved. The library image is counted, so this value needs its own reference for the
    // release in its destructor.
    if (mLibraryImage != nullptr)
        mLibraryImage->AddRef();
    UpdateName();
}

cImageSource& cImageSource::operator=(const cImageSource& other) {
    if (this != &other) {
        mType = other.mType;
        mLayerId = other.mLayerId;
        mName = other.mName;
        mOffset = other.mOffset;
        mPreBehaviour = other.mPreBehaviour;
        mBehaviour = other.mBehaviour;
        mPostBehaviour = other.mPostBehaviour;
        mFlipX = other.mFlipX;
        mFlipY = other.mFlipY;
        mPath = other.mPath;
        mPixelAspect = other.mPixelAspect;
        mFieldMode = other.mFieldMode;
        mFrameRate = other.mFrameRate;
        mTime = other.mTime;
        mDocument = other.mDocument;
        mClip = other.mClip;
        mLayer = other.mLayer;
        mDocumentId = other.mDocumentId;
        mLibraryId = other.mLibraryId;
        // The new reference is taken before the old one is given up, so an image held by both
        // values keeps a count above zero throughout.
        if (other.mLibraryImage != nullptr)
            other.mLibraryImage->AddRef();
        ReleaseLibraryImage();
        mLibraryImage = other.mLibraryImage;
        UpdateName();
    }
    return *this;
}

cImageSource::~cImageSource() {
    ReleaseLibraryImage();
}

void cImageSource::ReleaseLibraryImage() {
    // The pointer is cleared after the release so that a second call, as from the destructor, does
    // not give back the same reference twice.
    nBase::cRefCountObject::Release(mLibraryImage);
    mLibraryImage = nullptr;
}

bool cImageSource::operator==(const cImageSource& other) const {
    // The label, the layer id, the SetContext values and the resolved pointers take no part.
    // Resolving can still change the outcome, because ResolveDocument may fill in mDocumentId and
    // ResolveLayer may rewrite the type and path.
    return mType == other.mType && mOffset == other.mOffset && mPreBehaviour == other.mPreBehaviour &&
           mBehaviour == other.mBehaviour && mPostBehaviour == other.mPostBehaviour && mFlipX == other.mFlipX &&
           mFlipY == other.mFlipY && mPath.GetText().Compare(other.mPath.GetText()) == 0 &&
           mDocumentId == other.mDocumentId && mLibraryId == other.mLibraryId && mTime == other.mTime;
}

void cImageSource::SetContext(const cFilterRenderContext& context) {
    SetContext(context.PixelAspect, context.FieldMode, context.FrameRate);
}

void cImageSource::SetContext(double pixelAspect, int32_t fieldMode, double frameRate) {
    // The values are stored unchecked and their users apply the fallbacks: an aspect that is not
    // positive counts as 1, a rate that is not positive as 30, and a field mode other than 1 or 2
    // means whole frames.
    mPixelAspect = pixelAspect;
    mFieldMode = fieldMode;
    mFrameRate = frameRate;
}

// ---- Texts -------------------------------------------------------------------------------------------------------

uint32_t cImageSource::BehaviourText(int32_t behaviour) {
    // A number outside 0 to 5 gets the first label, so a value loaded from a file cannot index
    // past the table.
    return behaviour >= 0 && behaviour < 6 ? kBehaviourTexts[behaviour] : kBehaviourTexts[0];
}

uint32_t cImageSource::PreBehaviourText(int32_t behaviour) {
    return behaviour >= 0 && behaviour < 6 ? kPreBehaviourTexts[behaviour] : kPreBehaviourTexts[0];
}

uint32_t cImageSource::PostBehaviourText(int32_t behaviour) {
    return behaviour >= 0 && behaviour < 6 ? kPostBehaviourTexts[behaviour] : kPostBehaviourTexts[0];
}

uint32_t cImageSource::FlipText(bool flipX, bool flipY) {
    // The ids run from 26809 for no flip, plus 1 for X and plus 2 for Y, so both flips give 26812.
    return flipX ? (flipY ? 26812 : 26810) : (flipY ? 26811 : 26809);
}

void cImageSource::UpdateName() {
    // This is more than a text update: the clip, document, layer and library cases resolve the
    // source, which can change the remembered pointers, the ids and, for a document found by its
    // path, mDocumentId. A type without a case keeps the name it had.
    switch (mType) {
    case kTypeFilterInput:
        mName = GetLocalizedText(kTextFilterInput);
        break;
    case kTypeCurrentImage:
        mName = GetLocalizedText(kTextCurrentImage);
        break;
    case kTypeCurrentClip:
        mName = GetLocalizedText(kTextCurrentClip);
        break;
    case kTypeSpare:
        mName = GetLocalizedText(kTextSpare);
        break;
    case kTypeCustomBrush:
        mName = GetLocalizedText(kTextCustomBrush);
        break;
    case kTypeStencilMask:
        mName = GetLocalizedText(kTextStencilMask);
        break;
    case kTypeStencilWorkMask:
    case kTypeOpenDocumentFile:
        mName = cWString();
        break;
    case kTypeClip: {
        cMultiProject* clip = ResolveClip();
        mName = clip != nullptr ? LabelWithName(kTextClip, clip->mName) : MissingLabel(kTextClip, mPath);
        break;
    }
    case kTypeDocument: {
        cStoryboard* document = ResolveDocument();
        mName = document != nullptr ? LabelWithName(kTextDocument, document->GetTitle())
                                    : MissingLabel(kTextDocument, mPath);
        break;
    }
    case kTypeLayer: {
        cLayer* layer = ResolveLayer();
        mName = layer != nullptr ? LabelWithName(kTextLayer, layer->mName) : MissingLabel(kTextLayer, mPath);
        break;
    }
    case kTypeLibrary:
        // An id that names no entry shows the prefix alone.
        mName = cWString(u"Library:");
        if (ResolveLibraryImage())
            mName += mLibraryImage->GetName();
        break;
    default:
        break;
    }
}

// ---- Choosing the source -----------------------------------------------------------------------------------------

bool cImageSource::SelectType(int32_t index) {
    // The held library image is given up even if the choice is refused below. Nothing is lost by
    // that, as mLibraryId stays and the image is looked up again when needed.
    ReleaseLibraryImage();
    if (index == kTypeOpenDocumentFile) {
        // Opens the project the value refers to, so that it can be resolved; the value itself keeps its type.
        if (mPath.GetText().IsEmpty()) {
            return false;
        }
        if (!mPath.Exists()) {
            // A project that moved may sit in the folder where projects are proposed: the user decides.
            const cFilePath found = cFilePath::Combine(ProposedProjectFolder(), mPath.GetFileName());
            if (!found.Exists()) {
                return false;
            }
            cWString question = mPath.GetText();
            question += GetLocalizedText(kTextProjectMovedQuestion);
            question += found.GetText();
            if (!nBase::nUserInteraction::AskYesNo(question, GetLocalizedText(kTextUseMovedProject),
                                                   GetLocalizedText(kTextNo))) {
                return false;
            }
            // The value adopts the new path, so ResolveDocument can match the opened project by
            // path when its id does not match.
            mPath = found;
        }
        if (cStoryboard* document = OpenProjectAndActivate(mPath)) {
            document->Activate();
        }
        return false;
    }
    // Menu ids carry the position: kMenuClip + 2 means drawing 2 of the current document. A
    // drawing that is absent or has no content is refused, and the type, path and clip stay as
    // they were.
    if (index >= kMenuClip && index < kMenuDocument) {
        cStoryboard* document = GetCurrentStoryboard();
        cStoryboard::cDrawing* drawing = document != nullptr ? document->GetDrawingAt(index - kMenuClip) : nullptr;
        if (drawing == nullptr || drawing->GetContent() == nullptr) {
            return false;
        }
        mType = kTypeClip;
        // The title is kept beside the pointer because ResolveClip falls back to comparing this
        // text with clip names once the pointer is no longer in the clip list.
        mPath = cFilePath(drawing->GetTitle(false));
        mClip = drawing->GetContent();
        UpdateName();
        return true;
    }
    mClip = nullptr;
    // The raw index becomes the type first. A layer or document position is then replaced by
    // kTypeLayer or kTypeDocument, but only if the object exists; otherwise the raw index stays.
    mType = index;
    mLayerId = 0;
    if (index >= kMenuLayer && index < kMenuClip) {
        cMultiProject* current = GetCurrentProject();
        if (cLayer* layer = current != nullptr ? cMultiProject::GetLayerAt(current, index - kMenuLayer) : nullptr) {
            // Both id and name are kept. The id finds the layer after a rename, and the name
            // serves when there is no id, as after Load.
            mLayerId = layer->mId;
            mPath = cFilePath(layer->mName);
            mLayer = layer;
            mType = kTypeLayer;
        }
    } else if (index >= kMenuDocument) {
        // Only the indices of open documents mean something; any other leaves a source that is not found.
        if (cStoryboard* document = AsStoryboard(GetOpenDocument(index - kMenuDocument))) {
            // The unique id is what ResolveDocument tries first, so the source does not depend on
            // the document keeping its place in the list of open documents.
            mDocumentId = document->GetUniqueId();
            mDocument = document;
            mType = kTypeDocument;
        }
    } else if (index == kTypeLibrary) {
        ResolveLibraryImage();
    }
    UpdateName();
    return true;
}

cAIMenu* cImageSource::BuildMenu(int32_t selected) {
    // The menu is allocated here and handed over; nothing in this class keeps the pointer. Fixed
    // entries and layers are marked by comparing their id with the selected one, clips and
    // documents by comparing the resolved object, because SelectType has replaced their position
    // by a general type.
    auto* menu = new cAIMenu;
    const auto mark = [selected](int32_t id) { return id == selected ? kMenuItemMarked : 0u; };
    // The command to open the project appears only while the document source is unresolved and its
    // file exists.
    if (mType == kTypeDocument && ResolveDocument() == nullptr && !mPath.GetText().IsEmpty() && mPath.Exists()) {
        menu->AddItem(GetLocalizedText(2736), kTypeOpenDocumentFile, kMenuItemNoSplit, nullptr, nullptr);
    }
    const struct {
        int32_t id;
        uint32_t text;
    } fixed[] = {{kTypeFilterInput, kTextFilterInput}, {kTypeCurrentImage, kTextCurrentImage},
                 {kTypeCurrentClip, kTextCurrentClip}, {kTypeSpare, kTextSpare},
                 {kTypeStencilMask, kTextStencilMask}, {kTypeLibrary, 11025864},
                 {kTypeCustomBrush, kTextCustomBrush}};
    for (const auto& item : fixed) {
        menu->AddItem(GetLocalizedText(item.text), item.id, mark(item.id) | kMenuItemNoSplit, nullptr, nullptr);
    }
    if (cMultiProject* current = GetCurrentProject()) {
        menu->PushPath(GetLocalizedText(25861));
        for (int32_t i = 0; i < current->mLayerCount; ++i) {
            const cLayer* layer = cMultiProject::GetLayerAt(current, i);
            cWString label = layer != nullptr ? layer->mName : cWString();
            if (label.IsEmpty()) {
                label = GetLocalizedText(25862);
            }
            // Layer names get their slashes replaced here, while clip and document titles are
            // passed on with kMenuItemEscapeSlash.
            label.ReplaceAll(u"/", 1, u"\\", 1);
            menu->AddItem(label, kMenuLayer + i, mark(kMenuLayer + i), nullptr, nullptr);
        }
        menu->PopPath();
    }
    if (cStoryboard* document = GetCurrentStoryboard()) {
        cMultiProject* resolved = mType == kTypeClip ? ResolveClip() : nullptr;
        menu->PushPath(GetLocalizedText(25863));
        for (int32_t i = 0; i < document->GetDrawingCount(); ++i) {
            const cStoryboard::cDrawing* drawing = document->GetDrawingAt(i);
            // Without the null test, a drawing that has no content would match an unresolved
            // source, null against null, and be marked.
            const bool marked = resolved != nullptr && drawing->GetContent() == resolved;
            menu->AddItem(drawing->GetTitle(true), kMenuClip + i,
                          kMenuItemEscapeSlash | (marked ? kMenuItemMarked : 0u), nullptr, nullptr);
        }
        menu->PopPath();
    }
    const cPointerArray& documents = GetOpenDocuments();
    cStoryboard* resolvedDocument = mType == kTypeDocument ? ResolveDocument() : nullptr;
    menu->PushPath(GetLocalizedText(9525863));
    for (int32_t i = 0; i < documents.Count(); ++i) {
        auto* document = static_cast<cDocument*>(documents[i]);
        // The null test matters here too: a document that is not a storyboard casts to null and
        // would equal an unresolved source.
        const bool marked = resolvedDocument != nullptr && AsStoryboard(document) == resolvedDocument;
        menu->AddItem(document->GetTitle(), kMenuDocument + i, kMenuItemEscapeSlash | (marked ? kMenuItemMarked : 0u),
                      nullptr, nullptr);
    }
    menu->PopPath();
    return menu;
}

// ---- Resolving ---------------------------------------------------------------------------------------------------

cMultiProject* cImageSource::ResolveClip() {
    // Tries the remembered pointer, then the exact name, then the file name without regard to
    // case. The two name searches are separate passes so that an exact match late in the list wins
    // over a loose match early in it. A hit is remembered for the next call.
    if (IsOpenClip(mClip)) {
        return mClip;
    }
    mClip = nullptr;
    const cPointerArray& clips = GetClipList();
    for (int32_t i = 0; i < clips.Count(); ++i) {
        auto* clip = static_cast<cMultiProject*>(clips[i]);
        if (clip->mName.Compare(mPath.GetText()) == 0) {
            return mClip = clip;
        }
    }
    const cWString fileName = mPath.GetFileName();
    // An empty file name must end the search, or it would match a clip whose own name has no file
    // part.
    if (fileName.IsEmpty()) {
        return nullptr;
    }
    for (int32_t i = 0; i < clips.Count(); ++i) {
        auto* clip = static_cast<cMultiProject*>(clips[i]);
        if (cFilePath(clip->mName).GetFileName().EqualsNoCase(fileName)) {
            return mClip = clip;
        }
    }
    return nullptr;
}

cStoryboard* cImageSource::ResolveDocument() {
    // Searched afresh on each call, since the remembered pointer may belong to a document that has
    // been closed. The id is tried over the whole list before the path.
    mDocument = nullptr;
    const cPointerArray& documents = GetOpenDocuments();
    if (mDocumentId.IsSet()) {
        for (int32_t i = 0; i < documents.Count(); ++i) {
            cStoryboard* document = AsStoryboard(static_cast<cDocument*>(documents[i]));
            if (document != nullptr && document->GetUniqueId() == mDocumentId) {
                return mDocument = document;
            }
        }
    }
    if (!mPath.GetText().IsEmpty()) {
        for (int32_t i = 0; i < documents.Count(); ++i) {
            cStoryboard* document = AsStoryboard(static_cast<cDocument*>(documents[i]));
            if (document != nullptr && document->GetPath() == mPath) {
                // A match by path also adopts the document's id, so the source keeps following
                // this document if it is later saved under another path.
                mDocumentId = document->GetUniqueId();
                return mDocument = document;
            }
        }
    }
    return nullptr;
}

cLayer* cImageSource::ResolveLayer() {
    // A layer source refers to the current project, so the same value can resolve to another
    // layer, or to none, after the user switches projects.
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        mLayer = nullptr;
        return nullptr;
    }
    // The remembered layer counts only if the current project still holds it. Its id is read again
    // so that mLayerId agrees with the pointer.
    if (IsLayerOf(clip, mLayer)) {
        mLayerId = mLayer->mId;
        return mLayer;
    }
    mLayer = nullptr;
    // A raw menu position is turned into a lasting reference on first use: type, id and name
    // replace the index, so reordering the layers afterwards does not change the choice.
    if (mType >= kMenuLayer && mType < kMenuClip) {
        if (cLayer* layer = cMultiProject::GetLayerAt(clip, mType - kMenuLayer)) {
            mType = kTypeLayer;
            mLayerId = layer->mId;
            mPath = cFilePath(layer->mName);
            return mLayer = layer;
        }
        return nullptr;
    }
    // Once an id is known it decides alone: if no layer has it, the result is null and the name is
    // not tried.
    if (mLayerId != 0) {
        return mLayer = cMultiProject::FindLayerById(clip, mLayerId);
    }
    // Reached without an id, as after Load, which clears it. The first layer whose name matches
    // without regard to case is taken, and its id is used from then on.
    const cWString name = mPath.GetFileName();
    for (int32_t i = 0; i < clip->mLayerCount; ++i) {
        cLayer* layer = cMultiProject::GetLayerAt(clip, i);
        if (layer != nullptr && layer->mName.EqualsNoCase(name)) {
            mLayerId = layer->mId;
            return mLayer = layer;
        }
    }
    return nullptr;
}

bool cImageSource::ResolveLibraryImage() {
    cStoryboard* document = GetCurrentStoryboard();
    cLibraryImages* library = document != nullptr ? document->GetLibraryImages() : nullptr;
    cLibraryImageObject* entry = library != nullptr && mLibraryId.IsSet() ? library->FindEntry(mLibraryId) : nullptr;
    // The entry found is often the one already held, so its reference is taken before the old one
    // is released. After a failed lookup mLibraryImage is null, so callers may use it only when
    // this returns true.
    if (entry != nullptr)
        entry->AddRef();
    ReleaseLibraryImage();
    mLibraryImage = entry;
    return entry != nullptr;
}

bool cImageSource::ChooseLibraryImage(int32_t type) {
    // Types other than the library need no question, so true means the caller may go on.
    if (type != kTypeLibrary)
        return true;
    cStoryboard* document = GetCurrentStoryboard();
    cLibraryImages* library = document != nullptr ? document->GetLibraryImages() : nullptr;
    // The chooser works on a copy of the id, so a cancelled question leaves the value unchanged.
    // Only the id is stored; ResolveLibraryImage fetches the image later.
    cGUID chosen = mLibraryId;
    if (library == nullptr || gLibraryImageChooser == nullptr || !gLibraryImageChooser(library, chosen))
        return false;
    mLibraryId = chosen;
    return true;
}

bool cImageSource::IsResolved() {
    switch (mType) {
    case kTypeClip:
        return ResolveClip() != nullptr;
    case kTypeDocument:
        return ResolveDocument() != nullptr;
    case kTypeLayer:
        return ResolveLayer() != nullptr;
    case kTypeLibrary:
        return ResolveLibraryImage();
    // The remaining types count as resolved without a look at whether their image exists. A
    // missing spare image, for example, shows up in GetImage, which then draws the message.
    default:
        return true;
    }
}

// ---- Sizes and frames --------------------------------------------------------------------------------------------

int32_t cImageSource::GetSourceWidth() {
    // A layer takes the size of the current project, not its own, and types without a case do the
    // same. What cannot be found reports kMissingSize, except the custom brush, which reports 0;
    // GetImage raises that to 1.
    cMultiProject* current = GetCurrentProject();
    switch (mType) {
    case kTypeCustomBrush: {
        int32_t width = 0;
        int32_t height = 0;
        return GetCustomBrushSize(width, height) ? width : 0;
    }
    case kTypeClip: {
        cMultiProject* clip = ResolveClip();
        return clip != nullptr ? clip->mWidth : kMissingSize;
    }
    case kTypeDocument: {
        cStoryboard* document = ResolveDocument();
        return document != nullptr ? document->GetWidth() : kMissingSize;
    }
    case kTypeLibrary: {
        int32_t width = 0;
        int32_t height = 0;
        // The resolve must come first, as it sets the pointer that GetSize is called on. A result
        // of 0 from GetSize is taken as success.
        return ResolveLibraryImage() && mLibraryImage->GetSize(&width, &height) == 0 ? width : kMissingSize;
    }
    case kTypeLayer:
        return current != nullptr && ResolveLayer() != nullptr ? current->mWidth : kMissingSize;
    default:
        break;
    }
    if (mType >= kMenuClip && mType < kMenuDocument) {
        cMultiProject* clip = CurrentDocumentClip(mType - kMenuClip);
        return clip != nullptr ? clip->mWidth : kMissingSize;
    }
    return current != nullptr ? current->mWidth : kMissingSize;
}

int32_t cImageSource::GetSourceHeight() {
    // Follows the same cases as GetSourceWidth. A change to one belongs in the other, or width and
    // height would describe different pictures.
    cMultiProject* current = GetCurrentProject();
    switch (mType) {
    case kTypeCustomBrush: {
        int32_t width = 0;
        int32_t height = 0;
        return GetCustomBrushSize(width, height) ? height : 0;
    }
    case kTypeClip: {
        cMultiProject* clip = ResolveClip();
        return clip != nullptr ? clip->mHeight : kMissingSize;
    }
    case kTypeDocument: {
        cStoryboard* document = ResolveDocument();
        return document != nullptr ? document->GetHeight() : kMissingSize;
    }
    case kTypeLibrary: {
        int32_t width = 0;
        int32_t height = 0;
        return ResolveLibraryImage() && mLibraryImage->GetSize(&width, &height) == 0 ? height : kMissingSize;
    }
    case kTypeLayer:
        return current != nullptr && ResolveLayer() != nullptr ? current->mHeight : kMissingSize;
    default:
        break;
    }
    if (mType >= kMenuClip && mType < kMenuDocument) {
        cMultiProject* clip = CurrentDocumentClip(mType - kMenuClip);
        return clip != nullptr ? clip->mHeight : kMissingSize;
    }
    return current != nullptr ? current->mHeight : kMissingSize;
}

int32_t cImageSource::GetCorrectedHeight() {
    // Stretches the height so that the source keeps its shape under the pixel aspect of the
    // context. A source of 500 rows with aspect 1.5 in a context of 1.0 becomes 750 rows. A source
    // that is not found keeps aspect 1.0.
    double sourceAspect = 1.0;
    if (mType == kTypeClip) {
        if (cMultiProject* clip = ResolveClip()) {
            sourceAspect = clip->mPixelAspect;
        }
    } else if (mType == kTypeDocument) {
        if (cStoryboard* document = ResolveDocument()) {
            sourceAspect = document->GetPixelAspectRatio();
        }
    } else if (cMultiProject* current = GetCurrentProject()) {
        sourceAspect = current->mPixelAspect;
    }
    const double contextAspect = mPixelAspect > 0.0 ? mPixelAspect : 1.0;
    const double height = std::trunc(GetSourceHeight() * sourceAspect / contextAspect + 0.5);
    // Written as a negated test so that a height that is not a number also becomes 1. Together
    // with the upper limit this keeps the cast below within range.
    if (!(height >= 1.0)) {
        return 1;
    }
    return height > 65536.0 ? 65536 : static_cast<int32_t>(height);
}

void cImageSource::GetHotSpot(double& x, double& y) {
    if (mType == kTypeCustomBrush) {
        x = 0.0;
        y = 0.0;
        // Without a brush the spot stays at 0, 0; with one it is the handle from the brush
        // placement.
        if (FindCustomBrushImage() != nullptr) {
            int32_t placeX = 0;
            int32_t placeY = 0;
            int32_t handleX = 0;
            int32_t handleY = 0;
            GetCustomBrushPlacement(placeX, placeY, handleX, handleY);
            x = handleX;
            y = handleY;
        }
        return;
    }
    // Other sources use the centre, measured with the corrected height, so it fits the picture
    // GetImage makes when keepHeight is false.
    x = GetSourceWidth() / 2.0;
    y = GetCorrectedHeight() / 2.0;
}

int32_t cImageSource::GetFrameCount() {
    cMultiProject* current = GetCurrentProject();
    switch (mType) {
    case kTypeCurrentImage: {
        const cLayer* layer = current != nullptr ? current->mCurrentLayer : nullptr;
        // Layer frames are inclusive at both ends: first 5 and last 9 make 5 frames. Clips count
        // from 0, so their last displayed frame plus 1 is the count.
        return layer != nullptr ? layer->mLastFrame - layer->mFirstFrame + 1 : 1;
    }
    case kTypeCurrentClip:
        return current != nullptr ? current->GetLastDisplayedFrame() + 1 : 1;
    case kTypeCustomBrush:
        return cCustomBrushImage::GetFrameCount(FindCustomBrushImage());
    case kTypeClip: {
        cMultiProject* clip = ResolveClip();
        return clip != nullptr ? clip->GetLastDisplayedFrame() + 1 : 1;
    }
    case kTypeDocument: {
        cStoryboard* document = ResolveDocument();
        return document != nullptr ? document->GetTotalDuration() : 1;
    }
    case kTypeLayer: {
        cLayer* layer = ResolveLayer();
        return layer != nullptr ? layer->mLastFrame - layer->mFirstFrame + 1 : 1;
    }
    default:
        break;
    }
    // A raw menu position that names nothing gives 0 frames, unlike the 1 of an unresolved layer
    // or clip type. MapTime answers 0 for such a source.
    if (mType >= kMenuLayer && mType < kMenuClip) {
        cLayer* layer = current != nullptr ? cMultiProject::GetLayerAt(current, mType - kMenuLayer) : nullptr;
        return layer != nullptr ? layer->mLastFrame - layer->mFirstFrame + 1 : 0;
    }
    if (mType >= kMenuClip && mType < kMenuDocument) {
        cMultiProject* clip = CurrentDocumentClip(mType - kMenuClip);
        return clip != nullptr ? clip->GetLastDisplayedFrame() + 1 : 0;
    }
    return 1;
}

int32_t cImageSource::GetCurrentFrame() {
    cMultiProject* current = GetCurrentProject();
    switch (mType) {
    case kTypeCurrentImage:
    case kTypeLayer:
        return current != nullptr ? current->mCurrentFrame : 0;
    case kTypeCustomBrush: {
        cCustomBrushImage* brush = FindCustomBrushImage();
        return brush != nullptr && brush->CurrentFrame() > 0 ? brush->CurrentFrame() : 0;
    }
    case kTypeClip: {
        cMultiProject* clip = ResolveClip();
        return clip != nullptr ? clip->mCurrentFrame : 0;
    }
    case kTypeDocument: {
        cStoryboard* document = ResolveDocument();
        cStoryboard::cDrawing* drawing = document != nullptr ? document->GetCurrentDrawing() : nullptr;
        if (drawing == nullptr || drawing->GetContent() == nullptr) {
            return 0;
        }
        // The frame inside the clip is shifted by the place of its drawing: frame 3 of a drawing
        // that starts at 100 is storyboard frame 103.
        return drawing->GetContent()->mCurrentFrame + drawing->GetStoryboardPosition();
    }
    default:
        return 0;
    }
}

int32_t cImageSource::FirstFrame() {
    // This is the base MapTime subtracts before it compares and wraps, and adds back afterwards.
    // Only layers can start at a frame other than 0.
    if (mType == kTypeCurrentImage) {
        cMultiProject* current = GetCurrentProject();
        const cLayer* layer = current != nullptr ? current->mCurrentLayer : nullptr;
        return layer != nullptr ? layer->mFirstFrame : 0;
    }
    if (mType == kTypeLayer) {
        const cLayer* layer = ResolveLayer();
        return layer != nullptr ? layer->mFirstFrame : 0;
    }
    if (mType >= kMenuLayer && mType < kMenuClip) {
        cMultiProject* current = GetCurrentProject();
        const cLayer* layer = current != nullptr ? cMultiProject::GetLayerAt(current, mType - kMenuLayer) : nullptr;
        return layer != nullptr ? layer->mFirstFrame : 0;
    }
    // A storyboard's frames, like a clip's, are counted from 0.
    return 0;
}

double cImageSource::Random(bool highBits) {
    const int32_t count = GetFrameCount();
    // Both numbers are drawn before the count is tested, so each call uses up two values of the
    // shared std::rand sequence, even for an empty source.
    const int32_t first = std::rand();
    const int32_t second = std::rand();
    if (count <= 0) {
        return 0.0;
    }
    if (highBits) {
        // The result is a frame from 0 to count - 1 plus 0 or 0.5, where the half selects the
        // second field in RenderOwnRate. With count 10 and first 83, this branch gives frame 10 %
        // 10 = 0, the other 83 % 10 = 3.
        return ((first >> 3) % count) + 0.5 * ((second >> 6) & 1);
    }
    return (first % count) + 0.5 * (second & 1);
}

double cImageSource::MapTime(double time) {
    double r = mOffset + time;
    if (mType == kTypeClip) {
        cMultiProject* clip = ResolveClip();
        cMultiProject* current = GetCurrentProject();
        if (clip != nullptr && current != nullptr) {
            // Lines the two clips up by their start frames: if the current project starts at 100
            // and the source at 90, its time runs 10 frames ahead.
            r += current->GetStartFrame() - clip->GetStartFrame();
        }
    }
    const int32_t a = GetFrameCount();
    // An empty source has nothing to wrap in, and the loop below would divide by zero.
    if (a == 0) {
        return 0.0;
    }
    const double b = FirstFrame();
    r -= b;
    // Floor wraps negative times the right way round: with 10 frames, 23 becomes 3 and -3 becomes
    // 7. Fractions survive, so the half that marks the second field is kept.
    const auto loop = [&]() { return b + (r - a * std::floor(r / a)); };
    // Runs forward and back without repeating the end frames. With 4 frames the period is 6 and
    // the steps 0 to 5 give 0, 1, 2, 3, 2, 1. A time before the start is first moved up by whole
    // periods: -1 becomes 5 and gives 1.
    const auto pingPong = [&]() {
        // A single frame would make the period 0, and a time that is not finite has no place in
        // it, so both give the first frame.
        if (a == 1 || !std::isfinite(r)) {
            return b;
        }
        const double e = 2.0 * a - 2.0;
        double s = r;
        if (s < 0.0) {
            s += e * std::ceil(-s / e);
        }
        const double g = std::fmod(std::floor(s), e);
        return g < a ? b + g : b + e - g;
    };
    // From here r counts from the first frame of the source. The three behaviours cover the range
    // inside the source, the time after its end and the time before its start, in that order.
    if (r >= 0.0 && r < a) {
        switch (mBehaviour) {
        case kBehaviourNone:
            return mOffset;
        case kBehaviourLoop:
            return GetCurrentFrame();
        case kBehaviourPingPong:
            return b + Random(true);
        case kBehaviourRandom:
            return b;
        case kBehaviourHold:
            return b + a - 0.5;
        default:
            return b + r;
        }
    }
    if (r >= a) {
        switch (mPostBehaviour) {
        case kBehaviourPlay:
            return GetCurrentFrame();
        case kBehaviourLoop:
            return loop();
        case kBehaviourPingPong:
            return pingPong();
        case kBehaviourRandom:
            return b + Random(true);
        case kBehaviourHold:
            // Half a frame before the end is the second field of the last frame: with 10 frames
            // from 0 this is 9.5. FrameAt still makes it frame 9.
            return b + a - 0.5;
        default:
            return b + r;
        }
    }
    // A time that is not a number fails both range tests and also ends up here, which is why the
    // loop below is guarded by a finite test.
    switch (mPreBehaviour) {
    case kBehaviourPlay:
        return GetCurrentFrame();
    case kBehaviourLoop:
        return std::isfinite(r) ? loop() : b;
    case kBehaviourPingPong:
        return pingPong();
    case kBehaviourRandom:
        return b + Random(false);
    case kBehaviourHold:
        return b;
    default:
        return b + r;
    }
}

int32_t cImageSource::FrameAt(double time) {
    int32_t frame = 0;
    // A time that maps to no usable frame number falls back to frame 0, so callers need no check
    // of their own.
    return FrameFromTime(MapTime(time), frame) ? frame : 0;
}

// ---- Pictures ----------------------------------------------------------------------------------------------------

void cImageSource::CopyPicture(const cRGBABlock& picture, cRGBABlock& result, bool fieldFlag) const {
    // A picture without area cannot be scaled, so the result is made transparent instead.
    if (picture.Width() <= 0 || picture.Height() <= 0) {
        result.Clear();
        return;
    }
    // Without a field mode the whole picture is used, copied directly when the sizes agree and
    // scaled otherwise.
    if (mFieldMode != 1 && mFieldMode != 2) {
        if (picture.Width() == result.Width() && picture.Height() == result.Height()) {
            picture.CopyTo(&result);
        } else {
            picture.ScaleTo(0, &result, 0);
        }
        return;
    }
    // Each field of the result is made from the same field of the picture, so the two moments of
    // an interlaced picture do not mix.
    if (fieldFlag) {
        picture.ScaleTo(2, &result, 2);
        picture.ScaleTo(1, &result, 1);
        return;
    }
    // A single picture of an interlaced source shows one field, chosen by the half frame of mTime:
    // 3.5 gives 7, which is odd, and 3 - mFieldMode picks the other field. The small addition
    // keeps 3.49999 from falling back to 6, and fabs makes the test work for times before 0.
    const double doubled = std::trunc(mTime * 2.0 + 0.0001);
    const bool odd = std::isfinite(doubled) && std::fmod(std::fabs(doubled), 2.0) == 1.0;
    picture.ScaleTo(odd ? 3 - mFieldMode : mFieldMode, &result, 0);
}

bool cImageSource::RenderSourceFrame(int32_t frame, cRGBABlock& picture) {
    // The two renderers report differently: a document may answer 1 or 0 and both count as
    // rendered, while a clip has to answer 1. A false result tells RenderOwnRate to clear the
    // picture.
    if (mType == kTypeDocument) {
        cStoryboard* document = ResolveDocument();
        // 1 composed, 0 past the storyboard's end (a transparent picture); anything else renders nothing.
        const int32_t rendered = document != nullptr ? document->RenderFrame(frame, picture, 0) : -1;
        return rendered == 0 || rendered == 1;
    }
    cMultiProject* clip = mType == kTypeClip ? ResolveClip() : CurrentDocumentClip(mType - kMenuClip);
    return clip != nullptr && ComposeProjectFrame(picture, clip, frame, 0) == 1;
}

bool cImageSource::RenderOwnRate(cRGBABlock& result, bool fieldFlag) {
    // Converts the time from the rate of the context to that of the source, maps it, and renders
    // the frame found there. With fields, it does this once for each field, half a source frame
    // apart. It returns false when the source is missing or the time gives no frame, and GetImage
    // then draws the message.
    int32_t width = 0;
    int32_t height = 0;
    double sourceRate = 24.0;
    int32_t sourceFieldOrder = 0;
    if (mType == kTypeDocument) {
        cStoryboard* document = ResolveDocument();
        if (document == nullptr) {
            return false;
        }
        sourceRate = document->GetFrameRate();
        sourceFieldOrder = document->GetFieldOrder();
    } else {
        cMultiProject* clip = mType == kTypeClip ? ResolveClip() : CurrentDocumentClip(mType - kMenuClip);
        if (clip == nullptr) {
            return false;
        }
        width = clip->mWidth;
        height = clip->mHeight;
        sourceRate = ClipFrameRate(clip);
        sourceFieldOrder = clip->mFieldOrder;
    }
    const double contextRate = mFrameRate > 0.0 ? mFrameRate : 30.0;
    const bool interlacedSource = sourceFieldOrder == 1 || sourceFieldOrder == 2;
    const bool twoPasses = fieldFlag && (mFieldMode == 1 || mFieldMode == 2);
    std::unique_ptr<cRGBABlock> picture;
    int32_t renderedFrame = 0;
    bool rendered = false;
    for (int32_t pass = 0; pass < (twoPasses ? 2 : 1); ++pass) {
        // At 24 frames a second in the source and 30 in the context, time 5 becomes 24 * 5 / 30 =
        // 4.0 in the first pass and 4.5 in the second. The mapping is applied to the shifted time,
        // so each field can wrap or hold by itself.
        const double u = MapTime(sourceRate * mTime / contextRate + (pass == 1 ? 0.5 : 0.0));
        int32_t k = 0;
        // The time is doubled to count in fields: 4.5 gives 9, which is frame 4 and, being odd,
        // its second field.
        if (!FrameFromTime(2.0 * u, k)) {
            return false;
        }
        // Floor is needed for times before 0: field -3 belongs to frame -2, where an integer
        // division would give -1.
        const int32_t frame = static_cast<int32_t>(std::floor(k / 2.0));
        const bool secondField = (k & 1) != 0;
        // The passes often fall in the same frame, as 4.0 and 4.5 do, and then the second one
        // reuses the picture.
        if (!rendered || frame != renderedFrame) {
            // In a storyboard the size can change from drawing to drawing, so it is taken from the
            // clip shown at this frame and the buffer is made again if it no longer fits.
            if (mType == kTypeDocument) {
                cStoryboard* document = ResolveDocument();
                cStoryboard::cDrawing* drawing = document->GetDrawingAtFrame(frame);
                cMultiProject* content = drawing != nullptr ? drawing->GetContent() : nullptr;
                width = content != nullptr ? content->mWidth : document->GetWidth();
                height = content != nullptr ? content->mHeight : document->GetHeight();
            }
            if (picture == nullptr || picture->Width() != width || picture->Height() != height) {
                picture = std::make_unique<cRGBABlock>(width > 0 ? width : 1, height > 0 ? height : 1);
            }
            // Clearing keeps the frame of the first pass from showing in the second. The source
            // itself was found, so the result is transparent rather than the missing-source
            // picture.
            if (!RenderSourceFrame(frame, *picture)) {
                picture->Clear();
            }
            rendered = true;
            renderedFrame = frame;
        }
        // Fields are numbered 1 and 2, so 3 minus one gives the other. A source with field order 2
        // supplies field 2 for its first half frame and field 1 for its second; 0 means all rows.
        const int32_t sourceField = interlacedSource ? (secondField ? 3 - sourceFieldOrder : sourceFieldOrder) : 0;
        // The first pass fills the rows of the field that comes first in the context, the second
        // pass the remaining ones, so the two together cover the result.
        const int32_t rows = twoPasses ? (pass == 0 ? mFieldMode : 3 - mFieldMode) : 0;
        if (sourceField == 0 && rows == 0 && picture->Width() == result.Width() &&
            picture->Height() == result.Height()) {
            picture->CopyTo(&result);
        } else {
            picture->ScaleTo(sourceField, &result, rows);
        }
    }
    return true;
}

void cImageSource::ApplyFlips(cRGBABlock& result, bool fieldWise) const {
    if (mFlipX != 0) {
        result.MirrorHorizontal();
    }
    if (mFlipY != 0) {
        // A plain vertical mirror can move rows into the other field and so reverse the order in
        // time: with 6 rows, row 0 would land on row 5. Mirrored by field it lands on row 4 and
        // stays with the even rows.
        if (fieldWise) {
            MirrorFieldRows(result, 0);
            MirrorFieldRows(result, 1);
        } else {
            result.MirrorVertical();
        }
    }
}

cRGBABlock* cImageSource::GetImage(const cRGBABlock* callerImage, bool fieldFlag, bool keepHeight) {
    // The sizes are held to at least 1 because a custom brush that is not there reports 0.
    const int32_t width = std::max(1, GetSourceWidth());
    const int32_t height = std::max(1, keepHeight ? GetSourceHeight() : GetCorrectedHeight());
    auto result = std::make_unique<cRGBABlock>(width, height);
    // The only case that returns null. Otherwise the caller receives a block of its own, which
    // DeleteImage can free.
    if (!result->HasPixels()) {
        return nullptr;
    }
    const bool fieldWise = fieldFlag && (mFieldMode == 1 || mFieldMode == 2);
    cMultiProject* current = GetCurrentProject();
    uint32_t missing = kTextSourceMissing;
    bool shown = false;
    switch (mType) {
    case kTypeFilterInput:
        if (callerImage != nullptr) {
            CopyPicture(*callerImage, *result, fieldFlag);
            shown = true;
        }
        break;
    case kTypeCurrentImage:
        if (const cRGBABlock* image = GetCurrentImage()) {
            CopyPicture(*image, *result, fieldFlag);
            shown = true;
        }
        break;
    case kTypeSpare:
        if (const cRGBABlock* image = GetSpareImage()) {
            CopyPicture(*image, *result, fieldFlag);
            shown = true;
        } else {
            missing = kTextNoSpare;
        }
        break;
    case kTypeCurrentClip:
        if (current != nullptr) {
            cRGBABlock picture(current->mWidth, current->mHeight);
            // The frame is composed at the size of the project and then fitted, so scaling and
            // field choice stay in CopyPicture. A failed composition gives a transparent picture,
            // not the message.
            if (ComposeProjectFrame(picture, current, FrameAt(mTime), 0) != 1) {
                picture.Clear();
            }
            CopyPicture(picture, *result, fieldFlag);
            shown = true;
        }
        break;
    case kTypeLayer:
        if (cLayer* layer = ResolveLayer()) {
            cRGBABlock picture(layer->mWidth, layer->mHeight);
            layer->GetImage(picture, FrameAt(mTime));
            CopyPicture(picture, *result, fieldFlag);
            shown = true;
        }
        break;
    case kTypeLibrary: {
        int32_t width = 0;
        int32_t height = 0;
        // The size is asked again here because the result size may be the placeholder for a
        // missing entry, or a corrected height, and the entry must be read at its own size.
        // Leaving the case early draws the message.
        if (!ResolveLibraryImage() || mLibraryImage->GetSize(&width, &height) != 0 || width <= 0 || height <= 0) {
            break;
        }
        cRGBABlock picture(width, height);
        if (picture.HasPixels() && mLibraryImage->GetImage(&picture) == 0) {
            CopyPicture(picture, *result, fieldFlag);
            shown = true;
        }
        break;
    }
    case kTypeCustomBrush: {
        cCustomBrushImage* brush = FindCustomBrushImage();
        if (brush == nullptr) {
            break;
        }
        // An existing brush counts as shown whatever follows: a frame outside its range gives a
        // transparent picture, not the message about a missing source.
        shown = true;
        const int32_t frame = FrameAt(mTime);
        if (frame < 0 || frame >= cCustomBrushImage::GetFrameCount(brush)) {
            result->Clear();
            break;
        }
        // When no scaling or field work is asked for, the frame goes straight into the result
        // without a second buffer.
        if (!fieldFlag && result->Width() == brush->Width() && result->Height() == brush->Height()) {
            if (!brush->CopyFrameTo(frame, result.get())) {
                result->Clear();
            }
            break;
        }
        cRGBABlock picture(std::max(1, brush->Width()), std::max(1, brush->Height()));
        if (brush->CopyFrameTo(frame, &picture)) {
            CopyPicture(picture, *result, fieldFlag);
        } else {
            result->Clear();
        }
        break;
    }
    case kTypeStencilMask:
    case kTypeStencilWorkMask: {
        const cMask8Block* mask = mType == kTypeStencilMask ? GetStencilMask() : GetStencilWorkMask();
        if (mask != nullptr && mask->HasSamples()) {
            // MaskToGrey scales to the result size itself and knows no fields, so the flips are
            // done on whole rows and the case returns at once. The stencil mask is shown inverted,
            // the work mask as it is.
            nImageSource::MaskToGrey(*mask, *result, mType == kTypeStencilMask);
            ApplyFlips(*result, false);
            return result.release();
        }
        missing = mType == kTypeStencilMask ? kTextNoStencilMask : kTextNoStencilWorkMask;
        break;
    }
    case kTypeClip:
    case kTypeDocument:
        shown = RenderOwnRate(*result, fieldFlag);
        break;
    default:
        if (mType >= kMenuClip && mType < kMenuDocument) {
            shown = RenderOwnRate(*result, fieldFlag);
        }
        break;
    }
    // The picture is returned before the flips, which would mirror the text of the message.
    if (!shown) {
        nImageSource::DrawMissingSource(*result, GetLocalizedText(missing));
        return result.release();
    }
    ApplyFlips(*result, fieldWise);
    return result.release();
}

// ---- Persistence -------------------------------------------------------------------------------------------------

namespace {

// The prefix goes in front of each key, so several sources can be stored in one section under
// different prefixes.
cWString Key(const cWString& prefix, const char16_t* name) {
    cWString key = prefix;
    key += name;
    return key;
}

} // namespace

bool cImageSource::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // The path is refreshed from the live object first, so a clip or layer renamed since it was
    // chosen, or a project saved elsewhere, is found again after loading. An unresolved source
    // keeps the path it had.
    if (mType == kTypeClip) {
        if (cMultiProject* clip = ResolveClip()) {
            mPath = cFilePath(clip->mDrawing != nullptr ? clip->mDrawing->GetTitle(false) : clip->mName);
        }
    } else if (mType == kTypeDocument) {
        if (cStoryboard* document = ResolveDocument()) {
            mPath = document->GetPath();
        }
    } else if (mType == kTypeLayer) {
        if (cLayer* layer = ResolveLayer()) {
            mPath = cFilePath(layer->mName);
        }
    }
    // Neither the layer id nor the time is written, so a loaded layer is found by the name in the
    // path.
    file.SetInt(section, Key(prefix, u"type"), mType);
    file.SetInt(section, Key(prefix, u"offset"), mOffset);
    file.SetInt(section, Key(prefix, u"prebehavior"), mPreBehaviour);
    file.SetInt(section, Key(prefix, u"behavior"), mBehaviour);
    file.SetInt(section, Key(prefix, u"postbehavior"), mPostBehaviour);
    file.SetBool(section, Key(prefix, u"flipX"), mFlipX != 0);
    file.SetBool(section, Key(prefix, u"flipY"), mFlipY != 0);
    file.SetPath(section, Key(prefix, u"path"), mPath);
    file.SetGUID(section, Key(prefix, u"id"), mDocumentId);
    file.SetGUID(section, Key(prefix, u"libraryid"), mLibraryId);
    return true;
}

bool cImageSource::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // Opening a project is a command of the popup, never a stored type: a file naming it keeps the type.
    const int32_t type = file.GetInt(section, Key(prefix, u"type"), mType);
    // This comes first because SelectType may set the path, the ids and the pointers itself from
    // whatever is open now; the stored values below then replace them. Each read passes the
    // present value as its default.
    SelectType(type == kTypeOpenDocumentFile ? mType : type);
    mOffset = file.GetInt(section, Key(prefix, u"offset"), mOffset);
    mPreBehaviour = file.GetInt(section, Key(prefix, u"prebehavior"), mPreBehaviour);
    mBehaviour = file.GetInt(section, Key(prefix, u"behavior"), mBehaviour);
    mPostBehaviour = file.GetInt(section, Key(prefix, u"postbehavior"), mPostBehaviour);
    mFlipX = file.GetBool(section, Key(prefix, u"flipX"), mFlipX != 0) ? 1 : 0;
    mFlipY = file.GetBool(section, Key(prefix, u"flipY"), mFlipY != 0) ? 1 : 0;
    mPath = file.GetPath(section, Key(prefix, u"path"), mPath);
    mDocumentId = file.GetGUID(section, Key(prefix, u"id"), mDocumentId);
    mLibraryId = file.GetGUID(section, Key(prefix, u"libraryid"), mLibraryId);
    // The Resolve methods for clips and layers prefer a remembered pointer or id to the path, so
    // these must be cleared, or the loaded path would be ignored. UpdateName comes last and
    // resolves from the new data.
    mDocument = nullptr;
    mClip = nullptr;
    mLayer = nullptr;
    mLayerId = 0;
    ReleaseLibraryImage();
    UpdateName();
    return true;
}

// ---- Helpers -----------------------------------------------------------------------------------------------------

namespace nImageSource {

void SetLibraryImageChooser(tLibraryImageChooser chooser) {
    // Until a chooser is installed the pointer is null, and ChooseLibraryImage returns false for
    // the library type.
    gLibraryImageChooser = chooser;
}

void DeleteImage(cRGBABlock* image) {
    // Deletes blocks made by GetImage; null is allowed, as delete ignores it.
    delete image;
}

void DrawMissingSource(cRGBABlock& image, const cWString& message) {
    // Cleared before the size test, then covered with the message at the top and bottom, a red
    // cross and a red frame, so that a missing source cannot be taken for an empty picture.
    image.Clear();
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    if (w <= 0 || h <= 0) {
        return;
    }
    const cRGBAPixel black{0, 0, 0, 255};
    const cRGBAPixel red{0, 0, 255, 255};
    // A message wider than the image gives a negative start, so it stays centred and runs out on
    // both sides.
    const int32_t x = (w - GetTextWidth(message)) / 2;
    // The black text lies one pixel right of and below the red one and is drawn first, so the red
    // text stays on top of its shadow.
    cRGBABlock::DrawText(&image, x + 1, 9, message, &black);
    cRGBABlock::DrawText(&image, x + 1, h - 12, message, &black);
    cRGBABlock::DrawText(&image, x, 8, message, &red);
    cRGBABlock::DrawText(&image, x, h - 13, message, &red);
    cRGBABlock::DrawLine(&image, 0, 0, w - 1, h - 1, &red);
    cRGBABlock::DrawLine(&image, w - 1, 0, 0, h - 1, &red);
    const int32_t band = 3;
    // The corners are inclusive, so rows 0 to 2 make a band of 3. The limits keep the bands inside
    // an image that is smaller than a band.
    image.FillRect(0, 0, w - 1, std::min(band, h) - 1, &red);
    image.FillRect(0, std::max(0, h - band), w - 1, h - 1, &red);
    image.FillRect(0, 0, std::min(band, w) - 1, h - 1, &red);
    image.FillRect(std::max(0, w - band), 0, w - 1, h - 1, &red);
}

void MaskToGrey(const cMask8Block& mask, cRGBABlock& image, bool inverted) {
    const int32_t sw = mask.mWidth;
    const int32_t sh = mask.mHeight;
    const int32_t dw = image.Width();
    const int32_t dh = image.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !mask.HasSamples()) {
        image.Clear();
        return;
    }
    const bool sameSize = sw == dw && sh == dh;
    // Columns advance in 16.16 fixed point. With 2 mask columns on 5 image columns the step is
    // 32766, and the columns read 0, 0, 0, 1, 1. The product uses 64 bits so that it does not
    // overflow in a wide image.
    const int64_t step = dw > 1 ? static_cast<int64_t>((sw - 0.0001) / (dw - 1) * 65536.0) : 0;
    const double rowStep = dh > 1 ? (sh - 0.0001) / (dh - 1) : 1.0;
    double sourceRow = 0.0;
    for (int32_t i = 0; i < dh; ++i) {
        // Rows follow the same spacing with a floating sum. Subtracting 0.0001 keeps the last
        // position just below the row count, and the limit covers rounding in the sum.
        const int32_t sy = sameSize ? i : std::min(sh - 1, static_cast<int32_t>(sourceRow));
        const uint8_t* row = mask.Row(sy);
        cRGBAPixel* out = image.Row(i);
        for (int32_t j = 0; j < dw; ++j) {
            int32_t sx = j;
            if (!sameSize) {
                // The last column is set directly, since the truncated step could otherwise stop
                // short of the edge of the mask.
                sx = j == dw - 1 ? sw - 1 : static_cast<int32_t>(std::min<int64_t>((j * step) >> 16, sw - 1));
            }
            const uint8_t v = inverted ? static_cast<uint8_t>(255 - row[sx]) : row[sx];
            // The same value in all three colours makes grey, and the fixed alpha of 255 makes the
            // picture opaque wherever the mask is empty or full.
            out[j] = cRGBAPixel{v, v, v, 255};
        }
        sourceRow += rowStep;
    }
}

} // namespace nImageSource
