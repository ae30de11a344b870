#include "foundation/user_interaction.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <string>

#include "foundation/wide_string.h"

namespace nBase::nUserInteraction {

namespace {

// A typed word is at most this many bytes; longer input is cut.
constexpr size_t kMaxWordBytes = 4095;
// Bytes of one answer line kept; the rest of the line is read and dropped.
constexpr size_t kMaxMessageLineBytes = 8192;

const cWString& NoLocalizedText(uint32_t) {
    static const cWString* const empty = new cWString();
    return *empty;
}

constinit tWarningHook gWarningHook = &ConsoleWarning;
constinit tErrorHook gErrorHook = &ConsoleError;
constinit tYesNoHook gYesNoHook = &ConsoleYesNo;
constinit tChoiceHook gChoiceHook = &ConsoleChoice;
constinit tTextHook gTextHook = &ConsoleText;
constinit tProgressBarFactory gProgressBarFactory = &ConsoleProgressBar;
constinit tLocalizedTextHook gLocalizedTextHook = &NoLocalizedText;
constinit cMainWindowHooks gMainWindowHooks;

// Whether the console questions read their answers (off in a run of the program without a screen).
std::atomic<bool> gReadConsoleAnswers{true};

// Reads one line of standard input, without its line feed. Answers are read a line at a time so that the end of one
// answer's line is never taken as the next answer. False when the input has ended before anything was read, and at
// once, without reading, while the answers are not read: the question then takes the answer of an ended input.
bool ReadLine(std::string& line) {
    line.clear();
    if (!gReadConsoleAnswers.load()) {
        std::printf("(no answer is read: the default is taken)\n");
        std::fflush(stdout);
        return false;
    }
    std::fflush(stdout);
    bool any = false;
    int c;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        if (line.size() < kMaxMessageLineBytes) {
            line.push_back(char(c));
        }
    }
    return any;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The answer character: the first character of the line that is not blank, 0 for a blank line or no input.
char ReadAnswer() {
    std::string line;
    ReadLine(line);
    for (char c : line) {
        if (!IsBlank(c)) {
            return c;
        }
    }
    return 0;
}

// The first blank-delimited word of the line, at most kMaxWordBytes bytes; empty for a blank line or no input.
std::string ReadWord() {
    std::string line;
    ReadLine(line);
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) {
        ++start;
    }
    size_t end = start;
    while (end < line.size() && !IsBlank(line[end]) && end - start < kMaxWordBytes) {
        ++end;
    }
    return line.substr(start, end - start);
}

} // namespace

// --- console defaults ----------------------------------------------------------------------------------------------

void ConsoleWarning(const cWString& message, const cWString& buttonLabel) {
    const cNarrowText text(message);
    const cNarrowText label(buttonLabel);
    std::printf("WARNING : %s [%s]\n", text.Data(), label.Data());
    std::fflush(stdout);
}

void ConsoleError(const cWString& message) {
    const cNarrowText text(message);
    std::printf("ERROR : %s\n", text.Data());
    std::fflush(stdout);
}

bool ConsoleYesNo(const cWString& message, const cWString& yesLabel, const cWString& noLabel) {
    const cNarrowText text(message);
    const cNarrowText yes(yesLabel);
    const cNarrowText no(noLabel);
    std::printf("ENTER : %s  [y=%s, n=%s]\n", text.Data(), yes.Data(), no.Data());
    std::printf("[Y/N]\n");
    const char answer = ReadAnswer();
    return answer == 'Y' || answer == 'y';
}

int32_t ConsoleChoice(const cWString& message, const cWString& option1, const cWString& option2,
                      const cWString& option3) {
    const cNarrowText text(message);
    const cNarrowText first(option1);
    const cNarrowText second(option2);
    const cNarrowText third(option3);
    std::printf("ENTER : %s  [1=%s, 2=%s, 3=%s]\n", text.Data(), first.Data(), second.Data(), third.Data());
    std::printf("[1/2/3]\n");
    const char answer = ReadAnswer();
    if (answer >= '1' && answer <= '3') {
        return answer - '0';
    }
    return -1;
}

bool ConsoleText(const cWString& message, cWString& value) {
    {
        const cNarrowText text(message);
        const cNarrowText current(value);
        std::printf("ENTER : %s  [%s]\n", text.Data(), current.Data());
    }
    const std::string word = ReadWord();
    if (!word.empty()) {
        value = MultiByteToWString(word.c_str(), 0);
    }
    std::printf("[Y/N]\n");
    const char answer = ReadAnswer();
    return answer == 'Y' || answer == 'y';
}

cProgressBarInterface* ConsoleProgressBar() {
    return new (std::nothrow) cProgressBarDefault();
}

// --- callers -------------------------------------------------------------------------------------------------------

namespace {
// The keeper of the warnings given on this thread, when one lives.
thread_local cWarningKeeper* tWarningKeeper = nullptr;
} // namespace

cWarningKeeper::cWarningKeeper() : mOuter(tWarningKeeper) {
    tWarningKeeper = this;
}

cWarningKeeper::~cWarningKeeper() {
    tWarningKeeper = mOuter;
}

void cWarningKeeper::Keep(const cWString& message, const cWString& buttonLabel) {
    mKept.push_back({message, buttonLabel});
}

std::vector<cKeptWarning> cWarningKeeper::TakeAll() {
    std::vector<cKeptWarning> kept;
    kept.swap(mKept);
    return kept;
}

void ShowKeptWarnings(const std::vector<cKeptWarning>& warnings) {
    for (const cKeptWarning& warning : warnings)
        Warning(warning.message, warning.buttonLabel);
}

void Warning(const cWString& message, const cWString& buttonLabel) {
    if (tWarningKeeper != nullptr) {
        tWarningKeeper->Keep(message, buttonLabel);
        return;
    }
    gWarningHook(message, buttonLabel);
}

void WarningDefaultButton(const cWString& message) {
    Warning(message, LocalizedText(1005));
}

void WarningDefault() {
    Warning(LocalizedText(1000), LocalizedText(1005));
}

void Error(const cWString& message) {
    gErrorHook(message);
}

bool AskYesNo(const cWString& message, const cWString& yesLabel, const cWString& noLabel) {
    return gYesNoHook(message, yesLabel, noLabel);
}

bool AskYesNoDefault(const cWString& message) {
    return gYesNoHook(message, LocalizedText(1001), LocalizedText(1002));
}

bool AskConfirm(const cWString& message) {
    return gYesNoHook(message, LocalizedText(1005), LocalizedText(1006));
}

int32_t AskChoice(const cWString& message, const cWString& option1, const cWString& option2, const cWString& option3) {
    return gChoiceHook(message, option1, option2, option3);
}

bool AskText(const cWString& message, cWString& value) {
    return gTextHook(message, value);
}

cProgressBarInterface* CreateProgressBar(cProgressBarInterface*& holder) {
    holder = gProgressBarFactory();
    return holder;
}

// --- installers ----------------------------------------------------------------------------------------------------

void SetWarningHook(tWarningHook hook) {
    gWarningHook = hook != nullptr ? hook : &ConsoleWarning;
}

void SetErrorHook(tErrorHook hook) {
    gErrorHook = hook != nullptr ? hook : &ConsoleError;
}

void SetConsoleAnswersRead(bool read) {
    gReadConsoleAnswers.store(read);
}

void SetYesNoHook(tYesNoHook hook) {
    gYesNoHook = hook != nullptr ? hook : &ConsoleYesNo;
}

void SetChoiceHook(tChoiceHook hook) {
    gChoiceHook = hook != nullptr ? hook : &ConsoleChoice;
}

void SetTextHook(tTextHook hook) {
    gTextHook = hook != nullptr ? hook : &ConsoleText;
}

void SetProgressBarFactory(tProgressBarFactory factory) {
    gProgressBarFactory = factory != nullptr ? factory : &ConsoleProgressBar;
}

void SetLocalizedTextHook(tLocalizedTextHook hook) {
    gLocalizedTextHook = hook != nullptr ? hook : &NoLocalizedText;
}

const cWString& LocalizedText(uint32_t identifier) {
    return gLocalizedTextHook(identifier);
}

void SetMainWindowHooks(const cMainWindowHooks& hooks) {
    gMainWindowHooks = hooks;
}

const cMainWindowHooks& GetMainWindowHooks() {
    return gMainWindowHooks;
}

} // namespace nBase::nUserInteraction
