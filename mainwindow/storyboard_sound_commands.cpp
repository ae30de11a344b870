/*
 * Three script commands parse their words, check the target against the current document's mixer
 * and append a short code as the answer. The track numbers a script gives lie one below the
 * mixer's, because mixer track 0 plays the clips' sound and is out of reach here. Numbers pass
 * through shared argument arrays that each parse refills, so a value has to be taken out before
 * the next parse.
 */
#include "mainwindow/storyboard_sound_commands.h"

#include <cmath>
#include <cstdint>

#include "document/document.h"
#include "document/neighbours.h"
#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "storyboard/storyboard_sound.h"
#include "storyboard/storyboard_sound_panel.h"
#include "tools/framework/script_arguments.h"

namespace {

void CvSoundProjectNew(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() == 0) {
        AppendCommandResult(context, u"-1");
        return;
    }
    const cFilePath path = ResolveScriptFilePath(words[0]);
    // An empty result is tested before the file system is asked, and both cases give the same
    // code.
    if (path.GetText().IsEmpty() || !path.Exists()) {
        AppendCommandResult(context, u"-3");
        return;
    }
    AppendCommandResult(context, AddStoryboardSoundFile(path) == 0 ? u"0" : u"-4");
}

void CvSoundProjectRemove(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    const cStoryboard* document = GetCurrentStoryboard();
    nSound::cTrackMixer* mixer = document != nullptr ? document->GetMixer() : nullptr;
    // Widened before adding: 2147483647 + 1 would overflow 32 bits, but here becomes 2147483648
    // and fails the range check. Script number -1 becomes 0, the clips' own track, and is refused
    // too.
    const int64_t index = int64_t(CommandIntArgs[0]) + 1;
    if (mixer == nullptr || index < 1 || index >= mixer->CountTracks()) {
        AppendCommandResult(context, u"-2");
        return;
    }
    DeleteStoryboardTrack(mixer->GetTrack(int32_t(index)));
    AppendCommandResult(context, u"0");
}

// A word read as a number the way the command numbers are read; text that gives no finite number reads as 0.
bool WordNumber(const cWString& word, double& value) {
    ParseCommandNumbers(word, 1);
    value = std::isfinite(CommandRealArgs[0]) ? CommandRealArgs[0] : 0.0;
    // True for every word, so the conditions that call this depend on the word count alone.
    return true;
}

// Track n, then the words mute, volume, position, fade-in start, fade-in end, fade-out start, fade-out end and colour
// group; the words given change the track, a new position (with the envelope when all four times are given) through
// an undo record. Mute, volume and colour group are no undo step but mark the project changed.
void CvSoundProjectAdjust(cCommandContext& context, const cWString& arguments) {
    const cWString rest = ParseCommandNumbers(arguments, 1);
    // Taken out now, since WordNumber parses into the same shared arrays further down.
    const int64_t index = int64_t(CommandIntArgs[0]) + 1;
    cWStringList words;
    SplitArguments(words, rest);
    cStoryboard* document = GetCurrentStoryboard();
    nSound::cTrackMixer* mixer = document != nullptr ? document->GetMixer() : nullptr;
    if (mixer == nullptr || index < 1 || index >= mixer->CountTracks()) {
        AppendCommandResult(context, u"-2");
        return;
    }
    // The mixer may hold tracks of another type, which lack the simple envelope set below.
    auto* track = dynamic_cast<nSound::cTrackSimple*>(mixer->GetTrack(int32_t(index)));
    if (track == nullptr) {
        AppendCommandResult(context, u"-3");
        return;
    }
    const int32_t count = words.Count();
    double value = 0;
    ChangeTracksWithoutUndo(document, {track}, [&] {
        // The number is cut to an integer before the test, so 0.5 counts as 0 and unmutes.
        if (count >= 1 && WordNumber(words[0], value))
            track->SetMute(int32_t(value) != 0);
        if (count >= 2 && WordNumber(words[1], value))
            track->SetVolume(value);
        if (count >= 8 && WordNumber(words[7], value))
            track->SetColorIndex(int32_t(value));
    });
    double position = 0;
    double times[4] = {0, 0, 0, 0};
    // Exactly three words move the sound alone. Four to six hold only part of the envelope, so
    // neither branch runs and the sound stays where it is.
    if (count == 3 && WordNumber(words[2], position)) {
        SetStoryboardTrackOffset(track, position);
    } else if (count >= 7 && WordNumber(words[2], position) && WordNumber(words[3], times[0]) &&
               WordNumber(words[4], times[1]) && WordNumber(words[5], times[2]) && WordNumber(words[6], times[3])) {
        SetStoryboardTrackOffsetAndEnvelope(track, position,
                                            nSound::cEnvelopeSimple(times[0], times[1], times[2], times[3]));
    }
    if (count >= 8 && WordNumber(words[7], value))
        nMainWindow::Hooks().RefreshClipPanel();
    mixer->Changed();
    RefreshStoryboardSoundPanel();
    AppendCommandResult(context, u"0");
}

} // namespace

// The handlers are local to this file, so scripts reach them only after this has run.
void InstallStoryboardSoundCommands() {
    SetCommandHandler("cv_soundprojectadjust", CvSoundProjectAdjust);
    SetCommandHandler("cv_soundprojectnew", CvSoundProjectNew);
    SetCommandHandler("cv_soundprojectremove", CvSoundProjectRemove);
}
