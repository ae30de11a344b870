/*
 * Answers the script commands for sound tracks through free handlers that keep no state of their
 * own. A handler parses its argument text, looks up a clip's mixer or a document, and lets
 * ClipTrackAt or DocumentTrackAt turn the script's number into a track or a failure answer. The
 * result goes back as text through AppendCommandResult. Parsed numbers land in the shared arrays
 * CommandIntArgs and CommandRealArgs, which the next ParseCommandNumbers call overwrites, so a
 * number needed later must be copied first. InstallSoundTrackCommands has to run before scripts
 * can reach the handlers.
 */
#include "mainwindow/sound_track_commands.h"

#include <cmath>

#include "config/localisation.h"
#include "document/document.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/wide_string_list.h"
#include "gui/messages.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "sound/sound_data.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_audio_undo.h"
#include "tools/framework/script_arguments.h"

namespace {

constexpr uint32_t kSoundTextCannotOpen = 71018;
constexpr uint32_t kSoundTextOk = 1005;

// The description of a simple track; `documentOrder` writes the last two envelope times the other way round.
cWString DescribeTrack(const nSound::cTrackSimple& track, bool documentOrder) {
    // The zeros stand when the track has no envelope or one of another kind, so the text has the
    // same number of fields either way.
    double times[4] = {0, 0, 0, 0};
    if (const auto* envelope = dynamic_cast<const nSound::cEnvelopeSimple*>(track.GetEnvelope())) {
        times[0] = envelope->GetFadeInStart();
        times[1] = envelope->GetFadeInEnd();
        times[2] = envelope->GetFadeOutStart();
        times[3] = envelope->GetFadeOutEnd();
    }
    // A fade-out from 8 to 10 is written "8 10" for a clip and "10 8" in document order.
    if (documentOrder) {
        std::swap(times[2], times[3]);
    }
    cWString text = cWString::Format(u" %f %f %d  %f %f %f %f", track.GetStartTime(), track.GetVolume(),
                                     track.IsMuted() ? 1 : 0, times[0], times[1], times[2], times[3]);
    // The quotes show a script where the path begins and ends, as it may hold blanks.
    text += cWString(u" \"");
    text += track.GetFilePath().GetText();
    text += cWString(u"\"");
    text += cWString::Format(u" %f %f %d", track.GetSoundStart(), track.GetSoundEnd(), track.GetColorIndex());
    return text;
}

// A word read the way the command numbers are read; text that gives no finite number reads as 0.
double WordReal(const cWString& word) {
    // This overwrites the first slot of the shared number arrays, so a handler's own parsed
    // numbers must be copied before a word is read.
    ParseCommandNumbers(word, 1);
    return std::isfinite(CommandRealArgs[0]) ? CommandRealArgs[0] : 0.0;
}

int32_t WordInt(const cWString& word) {
    ParseCommandNumbers(word, 1);
    // An integer cannot show that the text gave NaN or infinity, so the real value of the same
    // word is tested instead.
    return std::isfinite(CommandRealArgs[0]) ? CommandIntArgs[0] : 0;
}

// The document a script names: "0" the current one, else the open document with that identifier; null for none.
cStoryboard* NamedDocument(const cWString& word) {
    // Only the exact text "0" names the current document; "00" goes on to the identifier check and
    // gives null.
    if (word == cWString(u"0")) {
        return GetCurrentStoryboard();
    }
    cGUID id;
    // The text is converted only after it has passed the format check, and failing either step
    // gives null.
    if (!cGUID::IsValidString(word) || !id.FromString(word)) {
        return nullptr;
    }
    const cPointerArray& documents = GetOpenProjects();
    for (int32_t i = 0; i < documents.Count(); ++i) {
        auto* document = static_cast<cStoryboard*>(documents[i]);
        // The open list is allowed to hold null entries, which are passed over.
        if (document != nullptr && cGUID::Equals(document->GetUniqueId(), id)) {
            return document;
        }
    }
    return nullptr;
}

// The current document's current clip, or null.
cMultiProject* CurrentClip() {
    // Id 0 stands for the current clip, so a script that gives clip 0 to cv_soundclipinfo reaches
    // the same one.
    return FindDocumentClipById(0);
}

// Passes a null clip on as a null mixer, so callers can chain the lookups and leave the "-1"
// answer to ClipTrackAt.
nSound::cTrackMixer* MixerOf(const cMultiProject* clip) {
    return clip != nullptr ? clip->mAudioMixer : nullptr;
}

// The clip's mixer's track at the index, with the answer when there is none: "-1" no mixer, "-2" outside the list.
nSound::cTrack* ClipTrackAt(nSound::cTrackMixer* mixer, int32_t index, const char16_t*& failure) {
    // The failure text is written only when null is returned; on success the caller's initial
    // value is left alone.
    if (mixer == nullptr) {
        failure = u"-1";
        return nullptr;
    }
    if (index < 0 || index >= mixer->CountTracks()) {
        failure = u"-2";
        return nullptr;
    }
    return mixer->GetTrack(index);
}

// The document mixer's track numbered n by a script (its index n + 1); "-2" outside 1 .. count - 1.
nSound::cTrack* DocumentTrackAt(const cStoryboard* document, int32_t number, const char16_t*& failure) {
    nSound::cTrackMixer* mixer = document != nullptr ? document->GetMixer() : nullptr;
    // Widened to 64 bits before the addition, so 2147483647 becomes 2147483648 and fails the range
    // test instead of overflowing. In a mixer of 4 tracks the numbers 0 to 2 give the indexes 1 to
    // 3.
    const int64_t index = int64_t(number) + 1;
    // The lower bound of 1 refuses the number -1, which would otherwise reach index 0, the clips'
    // own sound.
    if (mixer == nullptr || index < 1 || index >= mixer->CountTracks()) {
        failure = u"-2";
        return nullptr;
    }
    return mixer->GetTrack(int32_t(index));
}

// Called after the sound data has been read again, so that the clip panel and the timeline rows
// show the new data.
void RefreshAfterReload() {
    nMainWindow::Hooks().RefreshClipPanel();
    GetTimelineAudio().RefreshRows();
}

// Reloads the sound file of one track: the failure answer without a track, -3 for a track that is not a file's.
void ReloadOneTrack(cCommandContext& context, nSound::cTrack* track, const char16_t* failure) {
    if (track == nullptr) {
        AppendCommandResult(context, failure);
        return;
    }
    const auto* simple = dynamic_cast<const nSound::cTrackSimple*>(track);
    if (simple == nullptr) {
        AppendCommandResult(context, u"-3");
        return;
    }
    // The reload goes by file path and not by track, which is why a track without a file is turned
    // away above.
    nSound::ReloadSoundDataWithPath(simple->GetFilePath());
    RefreshAfterReload();
    AppendCommandResult(context, u"0");
}

void CvSoundClipInfo(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    const int32_t index = CommandIntArgs[1];
    const char16_t* failure = u"-1";
    // The clip number is cast to unsigned, so -1 is looked up as 4294967295.
    nSound::cTrack* track = ClipTrackAt(MixerOf(FindDocumentClipById(uint32_t(CommandIntArgs[0]))), index, failure);
    if (track == nullptr) {
        AppendCommandResult(context, failure);
        return;
    }
    const auto* simple = dynamic_cast<const nSound::cTrackSimple*>(track);
    AppendCommandResult(context, simple != nullptr ? DescribeTrack(*simple, false) : cWString(u"-3"));
}

void CvSoundProjectInfo(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    // The count is tested first, so words[0] is never read from an empty list; too few words and
    // an unknown document share one answer.
    const cStoryboard* document = words.Count() >= 2 ? NamedDocument(words[0]) : nullptr;
    if (document == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    const char16_t* failure = u"-2";
    nSound::cTrack* track = DocumentTrackAt(document, WordInt(words[1]), failure);
    if (track == nullptr) {
        AppendCommandResult(context, failure);
        return;
    }
    const auto* simple = dynamic_cast<const nSound::cTrackSimple*>(track);
    AppendCommandResult(context, simple != nullptr ? DescribeTrack(*simple, true) : cWString(u"-3"));
}

// Track n, then the words mute, volume, position, the four envelope times and colour group.
void CvSoundClipAdjust(cCommandContext& context, const cWString& arguments) {
    const cWString rest = ParseCommandNumbers(arguments, 1);
    // Copied now because the WordInt and WordReal calls below overwrite CommandIntArgs[0].
    const int32_t index = CommandIntArgs[0];
    cWStringList words;
    SplitArguments(words, rest);
    cMultiProject* clip = CurrentClip();
    const char16_t* failure = u"-1";
    nSound::cTrack* found = ClipTrackAt(MixerOf(clip), index, failure);
    if (found == nullptr) {
        AppendCommandResult(context, failure);
        return;
    }
    auto* track = dynamic_cast<nSound::cTrackSimple*>(found);
    if (track == nullptr) {
        AppendCommandResult(context, u"-3");
        return;
    }
    // From here on the clip and its mixer are known to be non-null, since ClipTrackAt found a
    // track in them.
    const int32_t count = words.Count();
    // Mute, volume and colour group are no undo step, but the project file stores them.
    ChangeTracksWithoutUndo(clip->GetStoryboard(), {track}, [&] {
        // The words are positional, so a later setting needs the earlier ones too. "2 1" mutes
        // track 2 and changes nothing else; "2 0 0.5" unmutes it and sets its volume to 0.5.
        if (count >= 1) {
            track->SetMute(WordInt(words[0]) != 0);
        }
        if (count >= 2) {
            track->SetVolume(WordReal(words[1]));
        }
        if (count >= 8) {
            track->SetColorIndex(WordInt(words[7]));
        }
    });
    // Exactly three words move the sound; seven or more move it and replace the envelope in one
    // call. With four to six words neither branch runs and only mute and volume are set.
    if (count == 3) {
        SetSoundStart(clip, track, WordReal(words[2]));
    } else if (count >= 7) {
        const nSound::cEnvelopeSimple envelope(WordReal(words[3]), WordReal(words[4]), WordReal(words[5]),
                                               WordReal(words[6]));
        SetSoundStartAndEnvelope(clip, track, WordReal(words[2]), envelope);
    }
    if (count >= 8) {
        RefreshLayerPanel(false);
    }
    // The mixes that play the track, the clip's and its document's, are built again.
    clip->mAudioMixer->Changed();
    if (const cStoryboard* document = clip->GetStoryboard(); document != nullptr && document->GetMixer() != nullptr) {
        document->GetMixer()->Changed();
    }
    GetTimelineAudio().RefreshRows();
    AppendCommandResult(context, u"0");
}

void CvSoundClipNew(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() == 0) {
        AppendCommandResult(context, u"-1");
        return;
    }
    // Tested before the file, so a script without a current clip gets "-2" even when its file is
    // missing as well.
    if (MixerOf(CurrentClip()) == nullptr) {
        AppendCommandResult(context, u"-2");
        return;
    }
    const cFilePath path = ResolveScriptFilePath(words[0]);
    if (path.GetText().IsEmpty() || !path.Exists()) {
        AppendCommandResult(context, u"-3");
        return;
    }
    // Zero means success here. A failure is both shown to the user and answered to the script.
    if (NewSoundClipFromFile(path) != 0) {
        ShowWarning(GetLocalizedText(kSoundTextCannotOpen) + path.GetText(), GetLocalizedText(kSoundTextOk));
        AppendCommandResult(context, u"-4");
        return;
    }
    GetTimelineAudio().RefreshRows();
    AppendCommandResult(context, u"0");
}

void CvSoundClipRemove(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const char16_t* failure = u"-1";
    nSound::cTrack* track = ClipTrackAt(MixerOf(CurrentClip()), CommandIntArgs[0], failure);
    if (track == nullptr) {
        AppendCommandResult(context, failure);
        return;
    }
    // The track is not cast to a file's track first, so one of another kind can be removed too and
    // "-3" is not among the answers.
    RemoveSoundClip(track);
    AppendCommandResult(context, u"0");
}

void CvSoundClipReload(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    // Zero means every sound here, not the current clip as in cv_soundclipinfo, and the second
    // number is then ignored.
    if (CommandIntArgs[0] == 0) {
        nSound::ReloadAllSoundData();
        RefreshAfterReload();
        AppendCommandResult(context, u"0");
        return;
    }
    const char16_t* failure = u"-1";
    nSound::cTrack* track =
        ClipTrackAt(MixerOf(FindDocumentClipById(uint32_t(CommandIntArgs[0]))), CommandIntArgs[1], failure);
    ReloadOneTrack(context, track, failure);
}

void CvSoundProjectReload(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() == 0) {
        return;
    }
    const cStoryboard* document = NamedDocument(words[0]);
    nSound::cTrackMixer* mixer = document != nullptr ? document->GetMixer() : nullptr;
    if (mixer == nullptr) {
        AppendCommandResult(context, u"-1");
        return;
    }
    if (words.Count() == 1) {
        // Starts at 1 to leave out the clips' own sound. Tracks that are not a file's are skipped,
        // and the views are refreshed once after the loop.
        for (int32_t i = 1; i < mixer->CountTracks(); ++i) {
            if (const auto* simple = dynamic_cast<const nSound::cTrackSimple*>(mixer->GetTrack(i))) {
                nSound::ReloadSoundDataWithPath(simple->GetFilePath());
            }
        }
        RefreshAfterReload();
        return;
    }
    // The document and its mixer are already known to exist, so DocumentTrackAt can fail only on
    // the number.
    const char16_t* failure = u"-2";
    nSound::cTrack* track = DocumentTrackAt(document, WordInt(words[1]), failure);
    ReloadOneTrack(context, track, failure);
}

} // namespace

// Scripts reach a handler by the name given here, so a new command needs its own entry in this
// list.
void InstallSoundTrackCommands() {
    SetCommandHandler("cv_soundclipinfo", CvSoundClipInfo);
    SetCommandHandler("cv_soundclipadjust", CvSoundClipAdjust);
    SetCommandHandler("cv_soundclipnew", CvSoundClipNew);
    SetCommandHandler("cv_soundclipremove", CvSoundClipRemove);
    SetCommandHandler("cv_soundclipreload", CvSoundClipReload);
    SetCommandHandler("cv_soundprojectinfo", CvSoundProjectInfo);
    SetCommandHandler("cv_soundprojectreload", CvSoundProjectReload);
}
