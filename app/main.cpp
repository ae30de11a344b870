// Program entry. A second instance hands its command line to the running one and ends. The first instance finds its
// installation, takes the configuration root and set into use (making them on the first start), queues the names of
// its command line and runs the application: its phases tell the user why a start cannot go on, and any such end,
// like settings that cannot be saved at the end or, without a screen, a script of the command line that failed,
// gives exit code 1.
#include <cstdlib>

#include "app/application_run.h"
#include "app/command_line.h"
#include "config/system_message.h"
#include "formats/image_files.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/messages.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"

int main(int argc, char** argv) {
    // Messages reach the user from the first step on (standard error until the toolkit's message box exists).
    InstallMessageBoxHooks();
    // The shell has already split the command line: each argument is one word.
    cWStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.AppendDoubling(MultiByteToWString(argv[i], 0));
        // A run without a screen that was given a script ends with it.
        if (IsScriptText(arguments[i - 1]))
            nApplicationRun::SetCommandLineScriptRun(true);
    }

    cProgramEntrySeams seams;
    seams.queueFileToOpen = QueueFileToOpen;
    seams.runApplication = [] { return nApplicationRun::RunApplication() == 0 ? 0 : 1; };
    seams.queueCommand = [](const cWString& text, std::function<void(const nPlatform::cInstanceAnswer&)> reply) {
        QueueDdeCommand(text, std::move(reply), true, 1);
    };
    // SIGTERM, SIGINT and SIGHUP end the main loop; the run then saves and closes as after a quit.
    seams.requestQuit = [] { SetQuitRequested(1); };
    // A second start names a picture too large to open as the running program does.
    seams.whyNotOpened = [](const cWString& path) {
        cDeclaredImageSize size;
        return ReadDeclaredImageSize(cFilePath(path), size) && size.tooLarge ? TooLargePictureText(size) : cWString();
    };
    SetProgramEntrySeams(seams);
    // How long a second start waits for the running program to answer, in milliseconds; tests shorten it.
    if (const char* timeOut = std::getenv("CORVANA_HANDOVER_TIMEOUT"); timeOut != nullptr && std::atoi(timeOut) > 0)
        SetDdeClientTimeOut(std::atoi(timeOut));

    return RunProgramEntry(arguments, GetProgramFolder());
}
