#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

// Questions, warnings and progress reports go through a few replaceable hooks, so that the same code works with a
// text console and with the program's dialogs. Every hook starts as its console default (standard output and
// standard input) and works before any start-up code runs; installing null restores that default. The hooks are
// plain process-wide pointers: the last installer wins, and installing is not synchronised (hooks are installed at
// start-up and shut-down on the user-interface thread).
namespace nBase::nUserInteraction {

// A progress report. The caller that made one owns it and deletes it when the work is done.
class cProgressBarInterface {
public:
    virtual ~cProgressBarInterface() = default;
    virtual void SetTitle(const cWString& title) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetTotal(int32_t total) = 0;
    // True when the user asked to abort the work.
    virtual bool SetPosition(int32_t position) = 0;
};

// The console's progress bar: shows nothing and never aborts.
class cProgressBarDefault : public cProgressBarInterface {
public:
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t) override {}
    bool SetPosition(int32_t) override { return false; }
};

typedef void (*tWarningHook)(const cWString& message, const cWString& buttonLabel);
typedef void (*tErrorHook)(const cWString& message);
typedef bool (*tYesNoHook)(const cWString& message, const cWString& yesLabel, const cWString& noLabel);
typedef int32_t (*tChoiceHook)(const cWString& message, const cWString& option1, const cWString& option2,
                               const cWString& option3);
typedef bool (*tTextHook)(const cWString& message, cWString& value);
typedef cProgressBarInterface* (*tProgressBarFactory)();
// The localised text of an identifier; an identifier without text gives an empty text.
typedef const cWString& (*tLocalizedTextHook)(uint32_t identifier);

void Warning(const cWString& message, const cWString& buttonLabel);
// The button label is localised text 1005.
void WarningDefaultButton(const cWString& message);
// Message localised text 1000, button label text 1005.
void WarningDefault();
void Error(const cWString& message);
bool AskYesNo(const cWString& message, const cWString& yesLabel, const cWString& noLabel);
// Labels: localised texts 1001 (yes) and 1002 (no).
bool AskYesNoDefault(const cWString& message);
// Labels: localised texts 1005 (yes) and 1006 (no).
bool AskConfirm(const cWString& message);
// 1, 2 or 3 for the chosen option, -1 when none was chosen.
int32_t AskChoice(const cWString& message, const cWString& option1, const cWString& option2, const cWString& option3);
// True when the user confirmed; the value may have been changed even when the result is false.
bool AskText(const cWString& message, cWString& value);
// Work done on a worker thread for the user-interface thread must not show anything itself: while a keeper lives,
// the warnings given on its thread are kept in it instead of shown (keepers nest, the innermost keeps), and the
// thread that owns the work shows them in their place.
struct cKeptWarning {
    cWString message;
    cWString buttonLabel;
};
class cWarningKeeper {
public:
    cWarningKeeper();
    ~cWarningKeeper();
    cWarningKeeper(const cWarningKeeper&) = delete;
    cWarningKeeper& operator=(const cWarningKeeper&) = delete;

    void Keep(const cWString& message, const cWString& buttonLabel);
    // The warnings kept so far, in the order given; the keeper is empty afterwards.
    std::vector<cKeptWarning> TakeAll();

private:
    cWarningKeeper* mOuter;
    std::vector<cKeptWarning> mKept;
};
// Shows the warnings through Warning, in order.
void ShowKeptWarnings(const std::vector<cKeptWarning>& warnings);

// Makes a progress bar with the installed factory and stores it in the holder (also returned); the caller deletes it.
cProgressBarInterface* CreateProgressBar(cProgressBarInterface*& holder);

void SetWarningHook(tWarningHook hook);
void SetErrorHook(tErrorHook hook);
void SetYesNoHook(tYesNoHook hook);
void SetChoiceHook(tChoiceHook hook);
void SetTextHook(tTextHook hook);
void SetProgressBarFactory(tProgressBarFactory factory);

// The labels and messages above are localised texts, which live above this library: the application installs its
// lookup here once the texts are loaded. Until then (and after installing null) every text is empty.
void SetLocalizedTextHook(tLocalizedTextHook hook);
const cWString& LocalizedText(uint32_t identifier);

// The wait cursor and the information bar belong to the main window, which installs these hooks when it exists.
// Until then, and for each null member, they do nothing. Installed on the user-interface thread at start-up.
struct cMainWindowHooks {
    // Shows the wait cursor; returns the shape to restore.
    int32_t (*pushWaitCursor)() = nullptr;
    void (*popCursor)(int32_t saved) = nullptr;
    // The information bar's main text, right text and highlight.
    void (*setInfoBarText)(const cWString& text, const cWString& rightText, bool highlight) = nullptr;
    // The information bar's progress fraction (0 to 1; 0 removes the bar).
    void (*setInfoBarProgress)(double fraction) = nullptr;
};
void SetMainWindowHooks(const cMainWindowHooks& hooks);
const cMainWindowHooks& GetMainWindowHooks();

// The wait cursor for the life of the object: shown when the hooks can show it, the saved shape restored at the end.
class cWaitCursor {
public:
    cWaitCursor() {
        const cMainWindowHooks& hooks = GetMainWindowHooks();
        if (hooks.pushWaitCursor != nullptr) {
            mSaved = hooks.pushWaitCursor();
            mPushed = true;
        }
    }
    ~cWaitCursor() {
        const cMainWindowHooks& hooks = GetMainWindowHooks();
        if (mPushed && hooks.popCursor != nullptr) {
            hooks.popCursor(mSaved);
        }
    }
    cWaitCursor(const cWaitCursor&) = delete;
    cWaitCursor& operator=(const cWaitCursor&) = delete;

private:
    int32_t mSaved = 0;
    bool mPushed = false;
};

// The console defaults. They print through the C library to standard output (message texts in the ANSI code page)
// and read answers from standard input one line at a time.
// Whether they read the answers (the default). Off, each question takes at once the answer it takes when the input
// has ended (no, no choice, the value kept and not confirmed): the program's run without a screen turns it off, so
// that it never waits for an answer, whatever its standard input is.
void SetConsoleAnswersRead(bool read);
void ConsoleWarning(const cWString& message, const cWString& buttonLabel);
void ConsoleError(const cWString& message);
bool ConsoleYesNo(const cWString& message, const cWString& yesLabel, const cWString& noLabel);
int32_t ConsoleChoice(const cWString& message, const cWString& option1, const cWString& option2,
                      const cWString& option3);
bool ConsoleText(const cWString& message, cWString& value);
cProgressBarInterface* ConsoleProgressBar();

} // namespace nBase::nUserInteraction
