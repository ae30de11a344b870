/*
 * Moves values between a window's gadgets and a cRemoteControl. Frame fields show numbers offset
 * by the document's first frame number while the remote's marks are held without it, so it is
 * added on showing and subtracted on reading. The frame display mode decides both which typed
 * characters are kept and how they are parsed, so FilterFrameField and ReadFrameField must test it
 * alike.
 */
#include "playback/internal/transport_gadgets.h"

#include "config/localisation.h"
#include "document/frame_scope.h"
#include "foundation/time_code.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"
#include "playback/remote_control.h"
#include "playback/remote_panel.h"

namespace nTransportGadgets {

namespace {
constexpr int32_t kSchemeRateColour = 17;
} // namespace

void SetIcon(cAIRequester* window, int32_t id, const char16_t* name, bool selected) {
    // When no icon comes back, the gadget keeps the image it has.
    if (cRGBABlock* image = LoadIconCopy(cWString(name)))
        cAIRequester::SetGadgetImage(window, id, image, selected ? 1 : 0);
}

void SetHelp(cAIRequester* window, int32_t id, uint32_t help, const char16_t* action) {
    window->SetGadgetHelp(id, GetLocalizedText(help), cWString(action));
    window->SetGadgetHighlight(id, true);
}

int32_t ReadFrameField(cAIRequester* window, int32_t id, double rate) {
    const cWString text = cAIRequester::GetGadgetText(window, id);
    if (GetFrameDisplayMode() == 1)
        return ParseTimeCode(text, rate);
    return text.ToInt();
}

void FilterFrameField(cAIRequester* window, int32_t id) {
    cWString text = cAIRequester::GetGadgetText(window, id);
    if (GetFrameDisplayMode() == 1)
        KeepTimecode(text);
    else
        KeepDigits(text);
    cAIRequester::SetStringGadgetText(window, id, text);
}

void SetMarkFromField(cRemoteControl& remote, cAIRequester* window, int32_t id, bool markIn) {
    // With a first frame number of 1001, a typed 1010 gives mark 9, and ShowMarkFields adds the
    // 1001 back.
    const int32_t frame = ReadFrameField(window, id, remote.GetEffectiveRate()) - remote.GetFirstFrameNumber();
    if (markIn) {
        remote.SetMarkInEnabled(true);
        remote.SetMarkIn(frame);
    } else {
        remote.SetMarkOutEnabled(true);
        remote.SetMarkOut(frame);
    }
}

void ShowMarkFields(cRemoteControl& remote, cAIRequester* window, int32_t inField, int32_t outField) {
    const int32_t first = remote.GetFirstFrameNumber();
    const double rate = remote.GetEffectiveRate();
    cAIRequester::SetStringGadgetText(window, inField, FormatFrame(remote.GetMarkIn() + first, rate));
    cAIRequester::SetStringGadgetText(window, outField, FormatFrame(remote.GetMarkOut() + first, rate));
}

void ShowRateField(cRemoteControl& remote, cAIRequester* window, int32_t id) {
    const double rate = remote.GetEffectiveRate();
    const double documentRate = remote.GetDocumentRate();
    window->SetGadgetLabel(id, FormatRemoteRate(rate, documentRate));
    // The comparison is exact, so even a tiny difference from the document's rate turns the text
    // red.
    window->SetGadgetTextColor(id, rate != documentRate ? 0xFFFF0000u : GetSchemeColor(kSchemeRateColour), true);
}

void GotoInstance(cRemoteControl& remote, bool next) {
    RunFrameScopeAction(next ? "NextInstance" : "PrevInstance");
    // The step is taken by the frame scope and not through the remote, so the remote has to be
    // told to refresh.
    remote.RefreshPosition();
}

void ShowPlayState(cAIRequester* window, int32_t playId, ePlayState state) {
    if (window == nullptr)
        return;
    // A pause swaps only the image and leaves the button's selection as it was.
    if (state != ePlayState::kPaused)
        cAIRequester::SelectGadget(window, playId, state == ePlayState::kStarted);
    SetIcon(window, playId, state == ePlayState::kStarted ? u"Remote-Pause.dip" : u"Remote-Play.dip", false);
}

bool PointerIsOverWindow(cAIRequester* window) {
    if (window == nullptr || !IsRequesterValid(window))
        return false;
    const cInputState& state = GetInputState();
    cAIRequester* hit = nullptr;
    int32_t gadget = 0;
    if (!FindGadgetAtScreen(state.windowX, state.windowY, &hit, &gadget))
        return false;
    // The hit can be a nested area, so the walk climbs its parents until it meets the window or
    // runs out.
    for (cAIRequester* r = hit; r != nullptr; r = r->mParent)
        if (r == window)
            return true;
    return false;
}

} // namespace nTransportGadgets
