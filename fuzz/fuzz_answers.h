#pragma once
// For fuzz targets whose readers may ask the user (a damaged tile: read on or stop?): the questions are answered
// here, never from standard input, and a target runs an input once with each answer. Warnings and errors are
// silenced, text prompts are cancelled and choices are left unmade.
#include <cstdint>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

class cFuzzAnswers {
public:
    // Installs the hooks (once per process) and sets the answer to every yes/no question until the next call; the
    // count of questions asked starts again at zero.
    static void Answer(bool yes) {
        static const bool installed = [] {
            namespace nUI = nBase::nUserInteraction;
            nUI::SetYesNoHook(&YesNo);
            nUI::SetChoiceHook(&Choice);
            nUI::SetTextHook(&Text);
            nUI::SetWarningHook(&Warning);
            nUI::SetErrorHook(&Error);
            return true;
        }();
        (void)installed;
        sYes = yes;
        sAsked = 0;
    }
    // The questions asked since the last Answer call.
    static int32_t Asked() { return sAsked; }

    // Runs the input with the answer yes and, when that asked a question, again with the answer no.
    template <typename tRun> static void BothAnswers(tRun run) {
        Answer(true);
        run();
        if (Asked() > 0) {
            Answer(false);
            run();
        }
    }

private:
    static bool YesNo(const cWString&, const cWString&, const cWString&) {
        ++sAsked;
        return sYes;
    }
    static int32_t Choice(const cWString&, const cWString&, const cWString&, const cWString&) {
        ++sAsked;
        return sYes ? 1 : -1;
    }
    static bool Text(const cWString&, cWString&) {
        ++sAsked;
        return false;
    }
    static void Warning(const cWString&, const cWString&) {}
    static void Error(const cWString&) {}

    static inline bool sYes = true;
    static inline int32_t sAsked = 0;
};
