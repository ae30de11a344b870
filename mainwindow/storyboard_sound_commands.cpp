#include "mainwindow/storyboard_sound_commands.h"

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "sound/track_mixer.h"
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
    const int32_t index = CommandIntArgs[0] + 1;
    if (mixer == nullptr || index < 1 || index >= mixer->CountTracks()) {
        AppendCommandResult(context, u"-2");
        return;
    }
    DeleteStoryboardTrack(mixer->GetTrack(index));
    AppendCommandResult(context, u"0");
}

} // namespace

void InstallStoryboardSoundCommands() {
    SetCommandHandler("cv_soundprojectnew", CvSoundProjectNew);
    SetCommandHandler("cv_soundprojectremove", CvSoundProjectRemove);
}
