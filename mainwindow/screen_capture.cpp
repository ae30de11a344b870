/*
 * Records the screen together with pointer and key events, then turns the recording into a new
 * document. RunScreenCaptureWords drives it from command text: it finds or makes the current
 * cScreenCapture and starts, stops, resets or renders it. While a capture runs, its thread adds
 * one entry per frame to mFrames, mCursors and mKeys, so an index means the same moment in all
 * three. Render stops the thread before reading them, stacks the screen images, pointer marks, key
 * bar and key texts as layers, and finally deletes the capture.
 */
#include "mainwindow/screen_capture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <numbers>

#include "document/document.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/progress.h"
#include "gui/value_requester.h"
#include "image/enhanced_text.h"
#include "image/rgba_block.h"
#include "mainwindow/key_table.h"
#include "mainwindow/key_texts.h"

namespace {

constexpr double kCaptureDefaultRate = 30.0;
constexpr int32_t kCaptureBarHeight = 60;
constexpr int32_t kCaptureDifference = 15;
constexpr int32_t kCaptureTextMargin = 20;
constexpr double kCaptureTextSize = 30.0;
const char16_t kCaptureFont[] = u"DejaVu Sans";

// Read by the capture thread at every frame.
std::atomic<double> gCaptureRate{kCaptureDefaultRate};
// The constructor sets this and the destructor clears it. DeleteCurrentCapture deletes through it,
// so the capture it points to must come from new.
cScreenCapture* gCurrentCapture = nullptr;
cScreenCapture* (*gMakeCapture)() = nullptr;

// Reuses the current capture if there is one, otherwise asks the installed maker; null when no
// maker is installed. Nothing is stored here, because the constructor registers the new object.
cScreenCapture* MakeScreenCapture() {
    if (gCurrentCapture != nullptr)
        return gCurrentCapture;
    return gMakeCapture != nullptr ? gMakeCapture() : nullptr;
}

void DeleteCurrentCapture() {
    delete gCurrentCapture;
}

// A new image list of the size, or null when memory runs out.
cImageList* NewCaptureList(const char* name, int32_t width, int32_t height) {
    return new (std::nothrow) cImageList(name, width, height, 1.0);
}

// Appends the image, or a repeat of the last one when `repeat`.
void AppendCaptureFrame(cImageList* list, const cRGBABlock* image, bool repeat) {
    // An empty list has nothing to repeat, so its first frame goes in as an image even when repeat
    // is set. The position passed is the last index, which is -1 for an empty list.
    if (repeat && list->Count() > 0)
        list->InsertLink(list->Count() - 1);
    else
        list->InsertImage(image, list->Count() - 1);
}

// The pointer marks of one frame over the cleared image: the two contrast lines through the pointer, and while the
// left button is down two rings around it.
void DrawCaptureCursor(cRGBABlock* image, const cCaptureCursor& cursor) {
    image->Clear();
    // Both corners belong to the rectangle, so equal x or equal y values give a line one pixel
    // thick.
    image->ThresholdRect(cursor.x, 0, cursor.x, image->Height() - 1);
    image->ThresholdRect(0, cursor.y, image->Width() - 1, cursor.y);
    if (cursor.left) {
        image->DrawArc(cursor.x, cursor.y, 9, 0.0, 2.0 * std::numbers::pi, cRGBAPixel{0, 64, 64, 255});
        image->DrawArc(cursor.x, cursor.y, 10, 0.0, 2.0 * std::numbers::pi, cRGBAPixel{0, 255, 255, 255});
    }
}

// The key text at the lower right of the cleared image, white over a black shadow.
void DrawCaptureKeyText(cRGBABlock* image, const cKeyEventRecord& record) {
    image->Clear();
    const cWString text = ScreenCaptureKeyText(record);
    const double x = image->Width() - kCaptureTextMargin;
    const double y = image->Height() - kCaptureTextMargin;
    // Drawn before the face and one pixel further right and down, so the white text covers all but
    // its edge.
    nRender8::cEnhancedText shadow(text, cWString(kCaptureFont), kCaptureTextSize, 0xFF000000, x + 1, y + 1,
                                   nRender8::cEnhancedText::kAlignRight, 1.0);
    shadow.Draw(*image);
    nRender8::cEnhancedText face(text, cWString(kCaptureFont), kCaptureTextSize, 0xFFFFFFFF, x, y,
                                 nRender8::cEnhancedText::kAlignRight, 1.0);
    face.Draw(*image);
}

} // namespace

double GetScreenCaptureRate() {
    return gCaptureRate;
}

// Infinite and NaN rates are ignored and others are held to 1 to 60: 0.2 becomes 1 and 120 becomes
// 60. Run divides by the rate, so it must never be zero.
void SetScreenCaptureRate(double rate) {
    if (std::isfinite(rate))
        gCaptureRate = std::clamp(rate, 1.0, 60.0);
}

cScreenCapture* PeekScreenCapture() {
    return gCurrentCapture;
}

void SetScreenCaptureMaker(cScreenCapture* (*make)()) {
    gMakeCapture = make;
}

// Negative sizes become 0, and StartCapture starts no thread for an empty size. The newest capture
// replaces an earlier one as the current capture.
cScreenCapture::cScreenCapture(int32_t width, int32_t height)
    : nOS::cThread(cWString(u"ScreenCapture")), mWidth(std::max(width, 0)), mHeight(std::max(height, 0)) {
    gCurrentCapture = this;
}

cScreenCapture::~cScreenCapture() {
    // The thread works on this object's frames and grab image, so it has to stop before they are
    // destroyed.
    StopCapture();
    // A newer capture may have taken over the pointer, and then it must stay registered.
    if (gCurrentCapture == this)
        gCurrentCapture = nullptr;
}

bool cScreenCapture::StartCapture() {
    if (mRunning)
        return true;
    if (mWidth <= 0 || mHeight <= 0)
        return true;
    // Kept from an earlier run if there was one, so a capture that is stopped and started again
    // adds to the same frames.
    if (mFrames == nullptr)
        mFrames.reset(NewCaptureList("ScreenCapture", mWidth, mHeight));
    if (mGrab == nullptr) {
        mGrab.reset(new (std::nothrow) cRGBABlock(mWidth, mHeight));
        // A block can exist without its pixels when memory is short. Dropping it lets the null
        // test below cover both failures, and a later start tries again.
        if (mGrab != nullptr && !mGrab->HasPixels())
            mGrab.reset();
    }
    if (mFrames == nullptr || mGrab == nullptr)
        return true;
    // Run uses mFrames and mGrab without testing them, so the thread starts only once both exist.
    mRunning = nOS::cThread::Start();
    return true;
}

bool cScreenCapture::StopCapture() {
    if (!mRunning)
        return true;
    nOS::cThread::Stop();
    // Done after the thread has been told to stop, because Run inserts into this same list.
    if (mFrames != nullptr)
        mFrames->LinkRepeatedImages(0, mFrames->Count());
    mRunning = false;
    return true;
}

void cScreenCapture::Run() {
    // t0 is where the current period began. It moves on by whole periods instead of being reset to
    // the clock, so small delays do not add up.
    double t0 = nOS::GetTime();
    if (IsStopRequested())
        return;
    while (!IsStopRequested()) {
        cCaptureCursor cursor;
        const cKeyEventRecord key = GetLastKeyEvent();
        if (GrabFrame(cursor)) {
            mFrames->InsertImage(mGrab.get(), mFrames->Count() - 1);
            mCursors.push_back(cursor);
            mKeys.push_back(key);
        }
        const double period = 1.0 / gCaptureRate;
        const double elapsed = nOS::GetTime() - t0;
        if (elapsed < period) {
            nOS::SleepSeconds(period - elapsed);
            t0 += period;
            continue;
        }
        // A late grab: its image stands for every period it took, so the clip keeps the pace of real time.
        const auto late = int64_t(elapsed / period);
        // At 10 frames a second, a pass that took 0.35 s gives late = 3: the image already
        // inserted plus two links. t0 then moves on by 0.3 s, and the remaining 0.05 s counts
        // towards the next frame. The cursor and key are repeated too, which keeps the three lists
        // equally long.
        for (int64_t i = 1; i < late && mFrames->Count() > 0; ++i) {
            mFrames->InsertLink(mFrames->Count() - 1);
            mCursors.push_back(cursor);
            mKeys.push_back(key);
        }
        t0 += double(late) * period;
    }
}

// On false the capture is still alive and keeps its frames; on true it has been deleted.
bool cScreenCapture::Render() {
    StopCapture();
    if (mFrames == nullptr || mGrab == nullptr || mFrames->Count() == 0)
        return false;
    const int32_t count = mFrames->Count();
    cAIGauge gauge(cWString(u"Rendering capture"), true, false);
    gauge.SetTotal(count);
    auto* document = new (std::nothrow) cStoryboard(mWidth, mHeight, gCaptureRate, 1.0, 0, 0, false);
    if (document == nullptr)
        return false;
    cStoryboard::cShot* shot = cStoryboard::HasContent(document) ? document->GetShot(0) : nullptr;
    cMultiProject* clip = shot != nullptr && shot->GetDrawing(0) != nullptr ? shot->GetDrawing(0)->GetContent()
                                                                             : nullptr;
    if (clip == nullptr || clip->FirstLayer() == nullptr) {
        delete document;
        return false;
    }
    // The clip gets a clone because mFrames is destroyed together with this capture.
    clip->FirstLayer()->SetImages(cImageList::Clone(mFrames.get()));

    // The pointer marks, over the screen in Difference.
    const auto records = int32_t(std::min<size_t>(mCursors.size(), size_t(count)));
    // From here on mGrab is the scratch image for the drawn layers. A layer that cannot be created
    // is skipped, and the others are still added.
    if (cLayer* layer = CreateImageLayer(clip, nullptr)) {
        layer->SetBlendingMode(kCaptureDifference);
        if (cImageList* marks = NewCaptureList("Cursor", mWidth, mHeight)) {
            for (int32_t j = 0; j < records; ++j) {
                // For cursors A, A, B the first and third frames are drawn and the second is a
                // link to the first.
                const bool same = j > 0 && mCursors[size_t(j)] == mCursors[size_t(j) - 1];
                if (!same)
                    DrawCaptureCursor(mGrab.get(), mCursors[size_t(j)]);
                AppendCaptureFrame(marks, mGrab.get(), same);
                // A true result ends this layer's loop only: the frames made so far are kept and
                // the next layer follows.
                if (gauge.Step())
                    break;
            }
            layer->SetImages(marks);
        }
    }

    // The orange bar behind the key texts, at half opacity over the whole length.
    if (cLayer* layer = CreateImageLayer(clip, nullptr)) {
        if (cImageList* bar = NewCaptureList("Keyboard Background", mWidth, mHeight)) {
            mGrab->Clear();
            const cRGBAPixel orange{0x40, 0x80, 0xFF, 0xFF};
            // The last row is included: at a height of 1080 the bar covers rows 1020 to 1079,
            // which are 60 rows.
            mGrab->FillRectOver(0, mHeight - kCaptureBarHeight, mWidth - 1, mHeight - 1, &orange);
            bar->InsertImage(mGrab.get(), -1);
            layer->SetImages(bar);
        }
        layer->mPostBehaviour = 1;
        layer->SetBlendingMode(0);
        layer->mDensity = 127;
    }

    // The key texts, a new image only where the key record changes.
    if (cLayer* layer = CreateImageLayer(clip, nullptr)) {
        layer->SetBlendingMode(0);
        if (cImageList* texts = NewCaptureList("Keyboard", mWidth, mHeight)) {
            const auto keys = int32_t(std::min<size_t>(mKeys.size(), size_t(count)));
            for (int32_t i = 0; i < keys; ++i) {
                const bool same = i >= 1 && mKeys[size_t(i)] == mKeys[size_t(i) - 1];
                if (!same)
                    DrawCaptureKeyText(mGrab.get(), mKeys[size_t(i)]);
                AppendCaptureFrame(texts, mGrab.get(), same);
                if (gauge.Step())
                    break;
            }
            texts->LinkRepeatedImages(0, texts->Count());
            layer->SetImages(texts);
        }
    }
    document->Activate();
    // No member may be used after this line, and callers must drop their pointer once Render has
    // returned true.
    delete this;
    return true;
}

cWString ScreenCaptureKeyText(const cKeyEventRecord& record) {
    // A shortcut text "F5 " with the action "Play" gives "[F5] - Play". Without a shortcut the
    // brackets are left out and the text starts with " - ".
    cWString binding = FormatShortcutText(MakeKeyName(record.code, record.text, record.modifiers));
    const cWString action = DescribeKeyEvent(record.text, record.code, record.modifiers);
    if (!binding.IsEmpty()) {
        if (binding[binding.Length() - 1] == u' ')
            binding = cWString(binding.Text(), binding.Length() - 1);
        binding = cWString(u"[") + binding + cWString(u"]");
    }
    return binding + cWString(u" - ") + action;
}

// True means that one of the five phrases was found, even if the action could not be carried out;
// false means that none was.
bool RunScreenCaptureWords(const cWString& text) {
    if (text.Find(u"capture fps") >= 0) {
        cWStringList words;
        text.SplitWords(words, false);
        // "capture fps 24" has its number as the third word. A value of 0 leaves the rate as it
        // is, and without a third word the user is asked, starting from the present rate.
        if (words.Count() > 2) {
            const int32_t rate = words[2].ToInt();
            if (rate != 0)
                SetScreenCaptureRate(rate);
        } else {
            double rate = gCaptureRate.load();
            if (RequestReal(cWString(u"Capture FPS"), &rate, 1.0, 60.0) == 0)
                SetScreenCaptureRate(rate);
        }
        return true;
    }
    if (text.Find(u"capture start") >= 0) {
        // MakeScreenCapture would hand back the existing capture, and its old frames would then be
        // continued; deleting it first makes each start a new recording.
        DeleteCurrentCapture();
        cScreenCapture* capture = MakeScreenCapture();
        if (capture == nullptr)
            return true;
        if (!capture->HasScreen()) {
            nBase::nUserInteraction::WarningDefaultButton(
                cWString(u"Screen capture: this run has no screen to capture."));
            return true;
        }
        capture->StartCapture();
        return true;
    }
    if (text.Find(u"capture reset") >= 0) {
        DeleteCurrentCapture();
        return true;
    }
    if (text.Find(u"capture stop") >= 0) {
        if (cScreenCapture* capture = MakeScreenCapture())
            capture->StopCapture();
        return true;
    }
    if (text.Find(u"capture render") >= 0) {
        if (cScreenCapture* capture = MakeScreenCapture()) {
            capture->StopCapture();
            // capture may be gone after this call, so nothing below uses it.
            capture->Render();
        }
        return true;
    }
    return false;
}
