/*
 * Routes a file question to the caller's browser or to the system file dialog, and on either route
 * changes the caller's path only once a choice is confirmed.
 */
#include "app/file_questions.h"

#include <string_view>

#include "app/system_dialogs.h"
#include "gui/file_browser.h"
#include "platform/display.h"
#include "shell/main_window.h"
#include "shell/unattended_run.h"

namespace {

// Whether someone watches the program's window: a display that is not the headless one, in a run that waits for
// answers.
bool SomeoneWatchesTheWindow() {
    const nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    // The null test on the backend must come before GetName(), which is called through that
    // pointer.
    return GetMainDisplay() != nullptr && backend != nullptr && std::string_view(backend->GetName()) != "headless" &&
           !IsUnattendedRun();
}

} // namespace

cWString FirstFilterPattern(const char16_t* filters) {
    if (filters == nullptr || *filters == 0)
        return cWString(u"*.*");
    const char16_t* pattern = filters;
    while (*pattern != 0)
        ++pattern;
    // Steps over the zero that ends the description: "PNG\0*.png\0\0" gives "*.png", while
    // "PNG\0\0" lands on the list's closing zero and gives "*.*".
    ++pattern;
    return *pattern != 0 ? cWString(pattern) : cWString(u"*.*");
}

bool AskPathThroughBrowser(cFileBrowser& browser, bool save, const cWString& title, const char16_t* filters,
                           cWString& path) {
    if (!SomeoneWatchesTheWindow()) {
        // The dialog works on copies, so any result other than 1 leaves path as it was.
        cWString folder = path;
        cWString file;
        if (RunSystemFileDialog(save, folder, file, title, cWString(), filters, 0) != 1)
            return false;
        path = file;
        return true;
    }
    browser.SetTitle(title);
    // The browser gets just the first pattern, whereas the dialog above takes the whole list.
    browser.SetFilterByPattern(FirstFilterPattern(filters));
    browser.SetDirectory(path);
    if (!browser.Run(save ? 0 : 1))
        return false;
    path = browser.GetPath();
    return true;
}
