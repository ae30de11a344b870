/*
 * Turns a storyboard into an edit decision list, with one rendered media file per exported clip
 * and, if wanted, copies of the sound files. BuildEDL fills the list writer in memory, first with
 * the picture cuts laid end to end and then with the sound events sorted by record time; Export
 * writes the list to disk, renders the clips and copies the sounds. The list path and media saver
 * must be set before BuildEDL, because the media names depend on both. List and rendered files
 * agree only because both steps use the same clip filter and the same naming method.
 */
#include "formats/edl_export.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/movie_source.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/result_code.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

// Localised texts.
constexpr uint32_t kTextEdlNameUsedTwice = 9580502;
constexpr uint32_t kTextEdlNameNotAllowed = 9580503;
constexpr uint32_t kTextEdlExporting = 9580507;
constexpr uint32_t kTextEdlCannotCreate = 2364;

// The characters a media file name may not hold.
constexpr char16_t kEdlForbidden[] = u"/\\:*?\"<>|";

using nBase::nUserInteraction::LocalizedText;

void EdlWarn(const cWString& message) {
    nBase::nUserInteraction::WarningDefaultButton(message);
}

struct cEdlSaverDeleter {
    void operator()(cFileFormatSaver* saver) const { delete saver; }
};
using tEdlSaver = std::unique_ptr<cFileFormatSaver, cEdlSaverDeleter>;

// A progress gauge with a title and total; Step answers true when the user asked to stop.
class cEdlGauge {
public:
    cEdlGauge(const cWString& title, int32_t total) {
        // Without a bar the gauge does nothing and Step answers false, so the export runs through
        // with no way to stop it.
        if (nBase::nUserInteraction::CreateProgressBar(mBar) != nullptr) {
            mBar->SetTitle(title);
            mBar->SetTotal(total);
            mBar->Show();
        }
    }
    ~cEdlGauge() {
        if (mBar != nullptr)
            mBar->Hide();
        delete mBar;
    }
    // The gauge owns its bar and deletes it, so a copy would delete it twice.
    cEdlGauge(const cEdlGauge&) = delete;
    cEdlGauge& operator=(const cEdlGauge&) = delete;
    bool Step() { return mBar != nullptr && mBar->SetPosition(++mPosition); }

private:
    nBase::nUserInteraction::cProgressBarInterface* mBar = nullptr;
    int32_t mPosition = 0;
};

// The whole part of a non-negative value plus a little, as the frame counts of the list are taken.
int32_t EdlWhole(double value) {
    // The small addition absorbs rounding errors of the division: 2.9999999999999996 counts as 3
    // frames and not 2, while 2.5 still gives 2.
    return static_cast<int32_t>(std::floor(value + 1e-10));
}

cWString EdlClipName(const cStoryboard::cDrawing* drawing) {
    return drawing->GetTitle(false);
}

// The sound file of a track, or an empty path for a track that has none.
cFilePath EdlSoundFile(const nSound::cTrack* track) {
    // The cast also gives null for a null track, so that case ends in an empty path as well.
    const auto* simple = dynamic_cast<const nSound::cTrackSimple*>(track);
    return simple != nullptr ? simple->GetFilePath() : cFilePath();
}

nSound::cTrackMixer* EdlClipMixer(const cStoryboard::cDrawing* drawing) {
    return drawing->GetContent() != nullptr ? drawing->GetContent()->mAudioMixer : nullptr;
}

// Copies the sound file of a track into the folder under its own name; failures are not reported.
void CopyEdlSound(const nSound::cTrack* track, const cFilePath& folder) {
    const cFilePath source = EdlSoundFile(track);
    const cWString name = source.GetFileName();
    if (!cFilePath::IsSafeComponent(name))
        return;
    cFilePath target = folder;
    target.AppendComponent(name);
    // When the sound already lies in the list's folder there is nothing to copy, and the file must
    // not be copied onto itself.
    if (target != source)
        cFilePath::CopyRecursive(source, target);
}

} // namespace

// Picks one of four channels for a sound that starts at recordIn. Of the channels already free,
// the one that ended last wins, which keeps the long-idle ones open: with ends {100, 40, 0, 0} and
// recordIn 50 the gaps are 10, 50 and 50, so channel 1 is taken. Equal gaps go to the lower
// channel.
int32_t PickAudioChannel(const int32_t (&ends)[4], int32_t recordIn) {
    int32_t best = -1;
    for (int32_t channel = 0; channel < 4; ++channel)
        if (ends[channel] <= recordIn && (best < 0 || recordIn - ends[channel] < recordIn - ends[best]))
            best = channel;
    if (best >= 0)
        return best;
    // No channel is free, so the sound goes where the earliest end is, although it overlaps there:
    // ends {90, 80, 120, 80} with recordIn 50 give channel 1.
    best = 0;
    for (int32_t channel = 1; channel < 4; ++channel)
        if (ends[channel] < ends[best])
            best = channel;
    return best;
}

// The camera's values are copied once, so later changes to the document's camera do not reach this
// export. Without a document the defaults of an empty camera are taken, and BuildEDL and Export
// then refuse to run.
cEDLExport::cEDLExport(cStoryboard* document) : mDocument(document) {
    const cStoryboardCamera empty;
    const cStoryboardCamera& camera = document != nullptr ? document->GetCamera() : empty;
    mWidth = camera.width;
    mHeight = camera.height;
    mFrameRate = camera.frameRate;
    mFieldOrder = camera.fieldOrder;
    mPixelAspectRatio = camera.pixelAspectRatio;
}

cEDLExport::~cEDLExport() = default;

void cEDLExport::SetPath(const cFilePath& path) {
    mWriter.SetPath(path);
}

// Accepts a saver only if a trial instance has options with bit 1 of the special usage set.
// Otherwise the choice ends up null, replacing an earlier one, and BuildEDL and RenderMedia answer
// with an error code. The row itself is kept, not copied, so it must outlive its use here.
void cEDLExport::SetMediaSaver(cSaverInfo* row) {
    mMediaSaver = nullptr;
    if (row == nullptr)
        return;
    tEdlSaver saver(row->CreateSaver());
    if (saver && saver->GetOptions() != nullptr && (saver->GetOptions()->GetSpecialUsage() & 1) != 0)
        mMediaSaver = row;
}

cWString cEDLExport::FormatEdlTimeCode(int32_t frame, double rate) {
    cWString code = FormatTimeCode(frame, rate);
    // The shared routine leaves out the hours when they are 0; a list always has them.
    int32_t colons = 0;
    // Three colons mean that the hours are present. A code with two, such as "01:02:03", becomes
    // "00:01:02:03".
    for (int32_t i = 0; i < code.Length(); ++i)
        colons += code[i] == u':';
    return colons < 3 ? u"00:" + code : code;
}

// The one test of which clips take part. List, naming, sound collection, rendering and copying all
// rely on it; a different test in one of them would leave cuts without files or shift the names.
bool cEDLExport::IsExported(const cStoryboard::cDrawing* drawing) {
    return drawing != nullptr && !drawing->IsHidden() && drawing->GetContent() != nullptr;
}

cFilePath cEDLExport::GetListFolder() const {
    return mWriter.GetPath().GetParent();
}

// Fills the writer without touching the disk; Export in mode 0 saves the result. Answers 0, or the
// " req" code when the document, the path or the media saver is missing.
int32_t cEDLExport::BuildEDL() {
    if (mDocument == nullptr || mWriter.GetPath().GetComponentCount() == 0 || mMediaSaver == nullptr)
        return FourCC(" req");
    mWriter.SetTitle(mDocument->GetTitle());
    const double rate = mDocument->GetFrameRate();
    // A rate with a fractional part is marked as drop frame: 29.97 leaves 0.97 and is, 25 leaves 0
    // and is not.
    mWriter.SetFCM(cWString(rate - std::floor(rate) >= 1e-10 ? u"DROP FRAME" : u"NON-DROP FRAME"));
    mWriter.AddComment(cWString());
    int32_t event = 1;
    // Both counters run through all shots: WriteClipEvent advances them by reference, and the
    // sound events go on from the last event number.
    int32_t recordPosition = 0;
    for (int32_t s = 0; s < mDocument->CountShots(); ++s) {
        const cStoryboard::cShot* shot = mDocument->GetShot(s);
        for (int32_t d = 0; d < shot->CountDrawings(); ++d)
            if (cStoryboard::cDrawing* drawing = shot->GetDrawing(d); IsExported(drawing))
                WriteClipEvent(drawing, s, d, event, recordPosition);
    }
    WriteAudioEvents(event);
    return 0;
}

// Writes one picture cut, converting the clip's frames from its document's rate to the list's
// rate. The end is exclusive. With marks 10 to 33 at 24 frames per second and a list at 30, 24
// frames are played, the source runs from 12 (12.5) to 42 (42.5), and the record side grows by 30.
void cEDLExport::WriteClipEvent(cStoryboard::cDrawing* drawing, int32_t shotIndex, int32_t drawingIndex, int32_t& event,
                                int32_t& recordPosition) {
    const cStoryboard* document = drawing->GetStoryboard();
    // A missing document or a rate of 0 falls back to the list's rate, which also avoids dividing
    // by zero below.
    const double r = document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : mFrameRate;
    const int32_t markIn = drawing->GetMarkInFrame();
    const int32_t played = drawing->GetEndFrame() - markIn + 1;
    const int32_t sourceIn = EdlWhole(mFrameRate * markIn / r);
    // Both ends are converted from absolute positions, so rounding does not add up. A cut keeps at
    // least one frame: a single frame at 60 in a list at 24 would end at 0.4, and is given the end
    // 1.
    const int32_t sourceOut = std::max(EdlWhole(mFrameRate * (markIn + played) / r), sourceIn + 1);
    const int32_t recordIn = recordPosition;
    const int32_t recordOut = recordIn + sourceOut - sourceIn;
    // The next clip starts exactly where this one ends, so the picture track has no gaps or
    // overlaps.
    recordPosition = recordOut;
    mWriter.AddCut(event, cWString(u"AX"), cWString(u"V"), FormatEdlTimeCode(sourceIn, mFrameRate),
                   FormatEdlTimeCode(sourceOut, mFrameRate), FormatEdlTimeCode(recordIn, mFrameRate),
                   FormatEdlTimeCode(recordOut, mFrameRate));
    cFilePath media = GetListFolder();
    // Warnings are shown here and not while rendering, so the user is told once about a changed
    // name.
    media.AppendComponent(GetMediaFileName(shotIndex, drawingIndex, true));
    mWriter.AddClipName(cWString(u"AX"), media.GetText());
    mWriter.AddComment(cWString());
    ++event;
}

// Finds the media file name of a clip: its title if usable, otherwise one built from the list's
// name and the clip's place. The result depends only on the document, the list path and the saver,
// so none of them may change between BuildEDL and Export, or the list would point to files of
// other names.
cWString cEDLExport::GetMediaFileName(int32_t shotIndex, int32_t drawingIndex, bool warn) {
    const cStoryboard::cShot* shot = mDocument != nullptr ? mDocument->GetShot(shotIndex) : nullptr;
    const cStoryboard::cDrawing* drawing = shot != nullptr ? shot->GetDrawing(drawingIndex) : nullptr;
    cWString name = drawing != nullptr ? EdlClipName(drawing) : cWString();
    if (!name.IsEmpty()) {
        bool usedBefore = false;
        for (int32_t s = 0; s <= shotIndex && !usedBefore; ++s) {
            const cStoryboard::cShot* earlier = mDocument->GetShot(s);
            // In the clip's own shot only the drawings before it count, so the first clip with a
            // title keeps it and the later ones lose it.
            const int32_t count = s < shotIndex ? earlier->CountDrawings() : drawingIndex;
            for (int32_t d = 0; d < count && !usedBefore; ++d) {
                const cStoryboard::cDrawing* other = earlier->GetDrawing(d);
                usedBefore = IsExported(other) && EdlClipName(other) == name;
            }
        }
        if (usedBefore) {
            if (warn)
                EdlWarn(name + LocalizedText(kTextEdlNameUsedTwice));
            // An empty name leads to the fallback below, which is unique by its shot and clip
            // numbers.
            name = cWString();
        }
    }
    if (!name.IsEmpty()) {
        bool replaced = false;
        cWString safe;
        for (int32_t i = 0; i < name.Length(); ++i) {
            const char16_t c = name[i];
            // Control characters cannot be part of a file name either.
            const bool forbidden = c < 0x20 || std::char_traits<char16_t>::find(kEdlForbidden, 9, c) != nullptr;
            safe += forbidden ? u'_' : c;
            replaced = replaced || forbidden;
        }
        // The warning needs the title as the user wrote it, so it comes before the name is
        // replaced.
        if (replaced && warn)
            EdlWarn(name + LocalizedText(kTextEdlNameNotAllowed));
        name = safe;
        // "." and ".." would name a folder rather than a file.
        if (!cFilePath::IsSafeComponent(name))
            name = cWString();
    }
    if (name.IsEmpty()) {
        cFilePath list = mWriter.GetPath();
        list.RemoveExtension();
        // The numbers count from 1: for a list "reel.edl", shot 0 and drawing 2 give "reel (scene
        // 1-clip 3)".
        name = list.GetFileName() + cWString::Format(u" (scene %d-clip %d)", shotIndex + 1, drawingIndex + 1);
    }
    if (mMediaSaver != nullptr) {
        if (tEdlSaver saver(mMediaSaver->CreateSaver()); saver) {
            // The saver may change the path it is given, so the name is read back from it.
            // RenderMedia takes the name from here too and so writes the file that the list
            // mentions.
            saver->SetOutputPath(name);
            name = saver->GetOutputPath();
        }
    }
    return name;
}

// Gathers the sounds of the document's mixer and of the exported clips into mAudioEvents, in
// frames of the list's rate. Muted tracks are left out, and so are clips whose whole mixer is
// muted. Rebuilt from nothing on each call.
void cEDLExport::CollectAudioEvents() {
    mAudioEvents.clear();
    const double R = mFrameRate;
    if (nSound::cTrackMixer* mixer = mDocument->GetMixer(); mixer != nullptr) {
        // Track 0 of the document's mixer is left out, here and in CopyAudioFiles alike; for the
        // mixers of clips both start at 0.
        for (int32_t t = 1; t < mixer->CountTracks(); ++t) {
            nSound::cTrack* track = mixer->GetTrack(t);
            if (track == nullptr || track->IsMuted())
                continue;
            const double s = track->GetStartTime();
            const double a = track->GetSoundStart();
            const double b = track->GetSoundEnd();
            cEDLAudioEvent event;
            event.track = track;
            // Starts are rounded down and ends up, so no part of a frame is cut off. At 25 frames
            // per second, a start time of 2 s with sound from 0.5 to 3.01 s gives source 12 to 76,
            // record start 62 and, by the same length, record end 126.
            event.sourceIn = static_cast<int32_t>(std::floor(a * R));
            event.sourceOut = static_cast<int32_t>(std::ceil(b * R));
            event.recordIn = static_cast<int32_t>(std::floor((s + a) * R));
            event.recordOut = event.recordIn + event.sourceOut - event.sourceIn;
            mAudioEvents.push_back(event);
        }
    }
    for (int32_t sh = 0; sh < mDocument->CountShots(); ++sh) {
        const cStoryboard::cShot* shot = mDocument->GetShot(sh);
        for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
            const cStoryboard::cDrawing* drawing = shot->GetDrawing(d);
            nSound::cTrackMixer* mixer = IsExported(drawing) ? EdlClipMixer(drawing) : nullptr;
            if (mixer == nullptr || mixer->IsMuted() || mixer->CountTracks() == 0)
                continue;
            const cStoryboard* document = drawing->GetStoryboard();
            const double r = document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : R;
            const double markIn = drawing->GetMarkInFrame() / r;
            const double end = drawing->GetEndFrame() / r;
            const double position = drawing->GetStoryboardPosition() / r;
            for (int32_t t = 0; t < mixer->CountTracks(); ++t) {
                nSound::cTrack* track = mixer->GetTrack(t);
                if (track == nullptr || track->IsMuted())
                    continue;
                const double s = track->GetStartTime();
                // The sound is trimmed to the played part of the clip. Subtracting the track's
                // start time turns a time in the clip into a time in the sound file, which is what
                // the source columns need.
                const double a = std::max(track->GetSoundStart(), markIn - s);
                const double b = std::min(track->GetSoundEnd(), end - s);
                // Skips sounds that lie wholly outside the marks, where the trimmed range is empty
                // or negative.
                if (b - a < 1e-10)
                    continue;
                // The clip's mark-in frame plays at its storyboard position.
                const double c = position + s + a - markIn;
                cEDLAudioEvent event;
                event.track = track;
                event.sourceIn = static_cast<int32_t>(std::floor(a * R));
                event.sourceOut = static_cast<int32_t>(std::ceil(b * R));
                event.recordIn = static_cast<int32_t>(std::floor(c * R));
                event.recordOut = static_cast<int32_t>(std::ceil((b - a + c) * R));
                mAudioEvents.push_back(event);
            }
        }
    }
    // WriteAudioEvents hands out channels in this order and needs rising record starts. The stable
    // sort keeps sounds with the same start in the order collected, document tracks first, so the
    // same document gives the same list.
    std::stable_sort(mAudioEvents.begin(), mAudioEvents.end(),
                     [](const cEDLAudioEvent& x, const cEDLAudioEvent& y) { return x.recordIn < y.recordIn; });
}

void cEDLExport::WriteAudioEvents(int32_t firstEvent) {
    CollectAudioEvents();
    int32_t ends[4] = {0, 0, 0, 0};
    int32_t number = firstEvent;
    const cFilePath folder = GetListFolder();
    for (const cEDLAudioEvent& event : mAudioEvents) {
        const int32_t channel = PickAudioChannel(ends, event.recordIn);
        // Marks the channel as taken up to this sound's end, for the choices that follow.
        ends[channel] = event.recordOut;
        // Only the first two channels have a track name of their own; for the others the channel
        // note below carries the number.
        const char16_t* track = channel == 0 ? u"A" : channel == 1 ? u"A2" : u"NONE";
        mWriter.AddCut(number, cWString(u"AX"), cWString(track), FormatEdlTimeCode(event.sourceIn, mFrameRate),
                       FormatEdlTimeCode(event.sourceOut, mFrameRate), FormatEdlTimeCode(event.recordIn, mFrameRate),
                       FormatEdlTimeCode(event.recordOut, mFrameRate));
        const cFilePath sound = EdlSoundFile(event.track);
        if (mCopyAudio != 0) {
            // The list names the copy that CopyAudioFiles will make, so the folder and file name
            // must be formed the same way in both places.
            cFilePath copy = folder;
            copy.AppendComponent(sound.GetFileName());
            mWriter.AddClipName(cWString(u"AX"), copy.GetText());
        } else {
            mWriter.AddClipName(cWString(u"AX"), sound.GetText());
        }
        mWriter.AddAudioChannelNote(channel + 1);
        mWriter.AddComment(cWString());
        ++number;
    }
}

// Carries out the export after BuildEDL. Mode 0 writes the list and handles all clips; mode 1
// leaves the list alone and handles just the current drawing. Answers 0, or the code of the step
// that failed or was stopped, and files already written then stay on disk.
int32_t cEDLExport::Export(int32_t mode) {
    if (mDocument == nullptr)
        return FourCC(" req");
    if (mode == 0) {
        // The folder's result is not examined; if it could not be made, the write below fails and
        // the user is told then.
        GetListFolder().MakeDirectory(true, 0777);
        if (const int32_t written = mWriter.Write(); written != 0) {
            EdlWarn(LocalizedText(kTextEdlCannotCreate) + u"\n" + mWriter.GetPath().GetText());
            return written;
        }
    }
    cEdlGauge gauge(LocalizedText(kTextEdlExporting), mCopyAudio != 0 ? 2 : 1);
    if (const int32_t rendered = RenderMedia(mode); rendered != 0)
        return rendered;
    if (gauge.Step())
        return FourCC("stop");
    return CopyAudioFiles(mode);
}

// Renders each exported clip into its media file. A clip that fails is skipped without a message
// and the result is still 0, so mRendered is the way to learn how many files were made.
int32_t cEDLExport::RenderMedia(int32_t mode) {
    if (mMediaSaver == nullptr)
        return FourCC("save");
    tEdlSaver saver(mMediaSaver->CreateSaver());
    if (!saver)
        return FourCC("save");
    mRendered = 0;
    cEdlGauge gauge(cWString(), mode == 1 ? 1 : mDocument->GetDrawingCount());
    const cStoryboard::cDrawing* current = mDocument->GetCurrentDrawing();
    const cSlate slate;
    for (int32_t s = 0; s < mDocument->CountShots(); ++s) {
        const cStoryboard::cShot* shot = mDocument->GetShot(s);
        for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
            cStoryboard::cDrawing* drawing = shot->GetDrawing(d);
            if (!IsExported(drawing) || (mode == 1 && drawing != current))
                continue;
            cFilePath media = GetListFolder();
            media.AppendComponent(GetMediaFileName(s, d, false));
            // One saver serves all clips, so each successful BeginSave must be matched by an
            // EndSave before the next clip, on the failure paths as well.
            saver->SetOutputPath(media.GetText());
            // The folder is taken from the path the saver reports, since that is where it will
            // write.
            cFilePath(saver->GetOutputPath()).GetParent().MakeDirectory(true, 0777);
            if (!saver->BeginSave())
                continue;
            cMovieSource* source = CreateMovieCameraDrawing(drawing->GetContent(), 0, drawing->GetClipLength() - 1,
                                                            mWidth, mHeight, mPixelAspectRatio, mFrameRate, mFieldOrder,
                                                            mFrameRate, true, 1, true, false, slate);
            if (source == nullptr) {
                saver->EndSave();
                continue;
            }
            if (!saver->SaveAnimation(source)) {
                ReleaseMovieSource(source);
                saver->EndSave();
                continue;
            }
            const bool ended = saver->EndSave();
            // The source has to be released on each way out once it has been created. A failed
            // EndSave is checked only afterwards, so that case does not leak it.
            ReleaseMovieSource(source);
            if (!ended)
                continue;
            ++mRendered;
            if (gauge.Step())
                return FourCC("stop");
        }
    }
    return 0;
}

// Copies the sound files beside the list, if copying is on. Clip sounds come first; the document's
// own tracks follow only when the whole storyboard is exported. A stop by the user keeps the
// copies made so far.
int32_t cEDLExport::CopyAudioFiles(int32_t mode) {
    if (mCopyAudio == 0)
        return 0;
    nSound::cTrackMixer* documentMixer = mDocument->GetMixer();
    const int32_t documentTracks = documentMixer != nullptr ? documentMixer->CountTracks() : 0;
    cEdlGauge gauge(cWString(), mode == 1 ? 1 : documentTracks + mDocument->GetDrawingCount());
    const cFilePath folder = GetListFolder();
    const cStoryboard::cDrawing* current = mDocument->GetCurrentDrawing();
    for (int32_t s = 0; s < mDocument->CountShots(); ++s) {
        const cStoryboard::cShot* shot = mDocument->GetShot(s);
        for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
            const cStoryboard::cDrawing* drawing = shot->GetDrawing(d);
            if (!IsExported(drawing) || (mode == 1 && drawing != current))
                continue;
            nSound::cTrackMixer* mixer = EdlClipMixer(drawing);
            if (mixer == nullptr || mixer->IsMuted())
                continue;
            for (int32_t t = 0; t < mixer->CountTracks(); ++t)
                if (const nSound::cTrack* track = mixer->GetTrack(t); track != nullptr && !track->IsMuted())
                    CopyEdlSound(track, folder);
            if (gauge.Step())
                return FourCC("stop");
        }
    }
    // The document's tracks belong to no single drawing, so exporting the current one alone ends
    // here.
    if (mode == 1)
        return 0;
    for (int32_t t = 1; t < documentTracks; ++t) {
        if (const nSound::cTrack* track = documentMixer->GetTrack(t); track != nullptr && !track->IsMuted())
            CopyEdlSound(track, folder);
        if (gauge.Step())
            return FourCC("stop");
    }
    return 0;
}
