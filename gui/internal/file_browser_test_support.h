#pragma once
// Test support for the file browser's window: while the object lives, each browser window that a run shows gets the
// path typed into its name field and its OK button released, as the user does, from the toolkit's idle callbacks
// (the window waits in its modal loop meanwhile). An empty answer presses Cancel instead.
#include <string>

#include "foundation/internal/text_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"

class cFileBrowserAnswer {
public:
    static constexpr int32_t kOkGadget = 2;
    static constexpr int32_t kCancelGadget = 3;
    static constexpr int32_t kNameGadget = 5;
    static constexpr int32_t kListGadget = 12;

    explicit cFileBrowserAnswer(const std::string& path) {
        Answer() = path;
        Runs() = 0;
        AddIdleCallback(cCallbackFunctor{&Step, nullptr, nullptr}, true);
    }
    ~cFileBrowserAnswer() { RemoveIdleCallback(cCallbackFunctor{&Step, nullptr, nullptr}); }
    cFileBrowserAnswer(const cFileBrowserAnswer&) = delete;
    cFileBrowserAnswer& operator=(const cFileBrowserAnswer&) = delete;

    void Set(const std::string& path) { Answer() = path; }
    // How many browser windows were answered.
    int32_t Answered() const { return Runs(); }

private:
    static std::string& Answer() {
        static std::string answer;
        return answer;
    }
    static int32_t& Runs() {
        static int32_t runs = 0;
        return runs;
    }
    static void Step(void*) {
        cAIRequester* window = FindModalRequester();
        if (window == nullptr || !window->HasGadget(kListGadget) || !window->HasGadget(kNameGadget))
            return;
        ++Runs();
        cAIPointerEvent release;
        if (Answer().empty()) {
            release.gadget = kCancelGadget;
        } else {
            cAIRequester::SetStringGadgetText(window, kNameGadget, Wide(Answer()));
            release.gadget = kOkGadget;
        }
        window->SendEvent(201, &release);
    }
};
