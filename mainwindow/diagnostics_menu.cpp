/*
 * Turns a short text into the call of a developer function: table rows pair a selector with a
 * function pointer, so a row is all that links a text to its code. The text goes through the first
 * stage's table and special forms, then through the second stage's three tables. Functions that
 * work on the current clip, image or library fetch it when called and give up when it is absent.
 * The relief switch and the two last-entered texts are kept here between calls, and
 * ResetDiagnostics puts them back together with the playback trace.
 */
#include "mainwindow/diagnostics_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/config_access.h"
#include "document/custom_brush.h"
#include "document/document.h"
#include "document/drawing_recorder.h"
#include "document/image_list.h"
#include "document/image_operation.h"
#include "document/layer.h"
#include "document/layer_blending.h"
#include "document/layer_list.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "foundation/color_space.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/not_available.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/cursor_shapes.h"
#include "gui/file_browser.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "gui/value_requester.h"
#include "image/compositing.h"
#include "image/paint_hooks.h"
#include "image/rgba_block.h"
#include "image/scan_cleaning.h"
#include "mainwindow/about_window.h"
#include "mainwindow/action_table.h"
#include "mainwindow/benchmark_panel.h"
#include "mainwindow/developer_test_suite.h"
#include "mainwindow/diagnostic_timings.h"
#include "mainwindow/display_demos.h"
#include "mainwindow/image_c_source.h"
#include "mainwindow/keyboard_files.h"
#include "mainwindow/screen_capture.h"
#include "panels/drawing_recorder_panel.h"
#include "panels/animation/clock_panel.h"
#include "panels/custom/custom_panel.h"
#include "panels/drawing_recorder_panel.h"
#include "panels/peg_holes_registration.h"
#include "network/socket_client.h"
#include "panels/undo_panel.h"
#include "playback/remote_control.h"
#include "projectwindow/window_paint.h"
#include "script/command_dispatcher.h"
#include "script/script_files.h"
#include "shell/clipboard.h"
#include "shell/input_queue.h"
#include "share/share_file_jobs.h"
#include "sound/sound_data.h"
#include "timeline/timeline_audio.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_neighbours.h"

namespace {

namespace nUI = nBase::nUserInteraction;

// The prompt's first text.
const char16_t* const kFirstPromptText = u"0";

// Flipped by selector 19 and read through QueryReliefSwitch, so a change takes effect at the next
// query.
bool gDeveloperReliefSwitch = false;
cWString gPromptText(kFirstPromptText);
// The command text of "Enter Cmd", kept for the next request.
cWString gCommandText;

void Show(const cWString& message) {
    nUI::WarningDefaultButton(message);
}

// Handed over as a callback, so the switch is read afresh at each query instead of being copied
// when it is flipped.
bool QueryReliefSwitch() {
    return gDeveloperReliefSwitch;
}

void ToggleDeveloperReliefSwitch() {
    gDeveloperReliefSwitch = !gDeveloperReliefSwitch;
    // Installed on each toggle, the one that switches off included: the query then stays in place
    // and answers false, until ResetDiagnostics passes null.
    SetDabReliefSwitchQuery(QueryReliefSwitch);
}

// Every frame the playback reader fetches carries its position, read count and resync total from now on, drawn at
// the top left of the frame; nothing turns it off again.
void TurnOnPlaybackTrace() {
    cRemoteControl::SetDiagnostics(true);
}

// The custom brush's current image as C source, after two confirmations; the questions choose the mode and packing.
void ExportCustomBrushAsCSource() {
    // The test stops at the first No, so "Sure ?" appears only after a Yes to "Really ?".
    if (!nUI::AskYesNoDefault(cWString(u"Really ?")) || !nUI::AskYesNoDefault(cWString(u"Sure ?")))
        return;
    cCustomBrushImage* brush = GetContextCustomBrush();
    if (brush == nullptr) {
        nUI::WarningDefaultButton(cWString(u"Unlucky !"));
        return;
    }
    const cRGBABlock* image = GetCustomBrushFrame(brush, -1);
    if (image == nullptr)
        return;
    // AskYesNo is true for its first label, so each negated test catches the second one: " 32 "
    // gives mode 32 and " BW " gives mode 8, while " couleur " goes on to the alpha question,
    // which picks 512 or 256. Packing is asked for modes 32 and 256; the other two pass false.
    if (!nUI::AskYesNo(cWString(u"mode"), cWString(u" 8 "), cWString(u" 32 "))) {
        const bool packing = nUI::AskYesNoDefault(cWString(u"RLE"));
        ExportImageAsCSource(image, 32, packing);
    } else if (!nUI::AskYesNo(cWString(u"mode"), cWString(u" couleur "), cWString(u" BW "))) {
        ExportImageAsCSource(image, 8, false);
    } else if (nUI::AskYesNoDefault(cWString(u"Alpha"))) {
        ExportImageAsCSource(image, 512, false);
    } else {
        const bool packing = nUI::AskYesNoDefault(cWString(u"RLE"));
        ExportImageAsCSource(image, 256, packing);
    }
}

// The disk block store's budget in MiB, -1 for automatic.
void AskCacheSize() {
    const int64_t budget = cDiskMap::Budget();
    // A negative budget means automatic and is shown as -1. Otherwise the shift turns bytes into
    // whole MiB, rounding down, and the result is capped at 2047, the top of the request's range:
    // 1610612736 bytes show as 1536.
    int32_t megabytes = budget < 0 ? -1 : int32_t(std::min<int64_t>(budget >> 20, 2047));
    if (RequestInteger(cWString(u"Cache size (MB)"), &megabytes, -1, 2047) != 0)
        return;
    // A negative entry goes back as the automatic constant, while 0 is passed on as a budget of
    // zero bytes. ResizeCache takes no size of its own, so the budget has to be stored before it
    // runs.
    cDiskMap::SetBudget(megabytes < 0 ? cDiskMap::kAutomaticBudget : int64_t(megabytes) << 20);
    cDiskMap::ResizeCache();
}

void ShowClipSize() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    // Dividing as double keeps the fraction for the two decimals: 1572864 bytes show as 1.50 MB.
    Show(cWString::Format(u"Clip Size %.2f MB", double(clip->EstimateMemory()) / 1048576.0));
}

void AskVectorInstructions() {
    if (nUI::AskYesNo(cWString(u"Use MMX/SSE ?"), cWString(u"Auto"), nUI::LocalizedText(1002))) {
        nOS::EnableSIMD();
    } else {
        nOS::SetUseMMX(false);
        nOS::SetUseSSE(false);
    }
}

// Every pixel of the current image that differs from the layer's previous frame turns opaque red.
void MarkDifferencesFromPreviousFrame() {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (clip == nullptr || clip->mCurrentLayer == nullptr || image == nullptr || !image->HasPixels())
        return;
    // Same size as the current image, so one pair of coordinates addresses both blocks in the loop
    // below. It is tested for pixels before it is filled or indexed.
    cRGBABlock previous(image->Width(), image->Height());
    if (!previous.HasPixels())
        return;
    clip->mCurrentLayer->GetImage(previous, clip->mCurrentFrame - 1);
    // The fields run blue, green, red, alpha, so 255 in the third place is red.
    const cRGBAPixel red{0, 0, 255, 255};
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            if (!(image->At(x, y) == previous.At(x, y)))
                image->At(x, y) = red;
    AddMainDirtyRect(0, 0, image->Width(), image->Height());
    clip->UpdateAll();
}

// A sequence or scribbles layer's repeated images become links of the first of each run, then the layer is fitted
// to the clip and shown again.
void LinkRepeatedLayerImages() {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr || (layer->mType != cLayer::kTypeSequence && layer->mType != cLayer::kTypeScribbles))
        return;
    // A layer without an edit list skips the linking but is still fitted and refreshed.
    if (cImageList* list = layer->GetEditList())
        list->LinkRepeatedImages(0, 100000);
    RunActionList("LayerFitProject");
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

void ToggleBlendingCache() {
    // Any non-zero value counts as on and becomes 0; 0 becomes 1.
    SetLayerBlendingCache(GetLayerBlendingCache() != 0 ? 0 : 1);
}

// The clock window (a panel of its own) comes here; until it exists the entry says so.
void ToggleClockWindow() {
    ToggleClockPanel();
}

void AskPreviewQuality() {
    const bool full =
        nUI::AskYesNo(cWString(u"Full Quality Preview ?"), nUI::LocalizedText(1001), nUI::LocalizedText(1002));
    // Stored as text in the configuration; either answer overwrites the earlier setting.
    SetConfigString(cWString(u"Remote"), cWString(u"PreviewQuality"), cWString(full ? u"1" : u"0"));
}

void AskProcessorCount() {
    // The request opens with the present count. Confirming it unchanged still sets that number as
    // an override; entering 0 goes back to the detected count.
    int32_t count = nOS::GetProcessorCount();
    if (RequestInteger(cWString(u"Processor"), &count, 0, 64) == 0)
        nOS::SetProcessorOverride(count);
}

void RedrawEveryWindow() {
    RedrawAllRequesters(false);
}

void AskWorkerSpin() {
    const bool spinning = nOS::GetWorkerSpin();
    cWString yes = nUI::LocalizedText(1001);
    cWString no = nUI::LocalizedText(1002);
    // The star marks the answer now in force, since the question itself does not show it.
    // Whichever answer is given is stored at once.
    if (spinning)
        yes += cWString(u" *");
    else
        no += cWString(u"*");
    nOS::SetWorkerSpin(
        nUI::AskYesNo(cWString(u"Burn my CPU and drain my Battery to enhance my creativity ?"), yes, no));
}

// Blue, green and red of every pixel of the current image become at most its alpha.
void ClampColoursToAlpha() {
    cRGBABlock* image = GetCurrentImage();
    if (image == nullptr || !image->HasPixels())
        return;
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) {
            cRGBAPixel& p = image->At(x, y);
            // Colours are stored multiplied by alpha, so none may exceed it. A pixel with blue
            // 200, green 50, red 10 and alpha 100 becomes 100, 50, 10, with alpha unchanged.
            p.b = std::min(p.b, p.a);
            p.g = std::min(p.g, p.a);
            p.r = std::min(p.r, p.a);
        }
    AddMainDirtyRect(0, 0, image->Width(), image->Height());
}

void AskCommand() {
    cWString text = gCommandText;
    // The request returns non-zero when it is not confirmed; the kept command then stays as it
    // was, because the editing is done on a copy.
    if (RequestString(cWString(u"Enter Cmd"), &text) != 0)
        return;
    // Kept before the command runs, so it is offered again whatever the command answers.
    gCommandText = text;
    const cWString result = RunCommandToString(text);
    if (!result.IsEmpty())
        Show(result);
}

void ToggleDiskMapDebugOne() {
    cDiskMap::ToggleDebugFlag(1);
}

void ToggleDiskMapDebugTwo() {
    cDiskMap::ToggleDebugFlag(2);
}

void FlushDiskMap() {
    int32_t slot = 0;
    PushCursor(slot, 2);
    // Each step says whether more work is left, so the loop ends at the first false. It blocks the
    // caller meanwhile, which is why a cursor is pushed first; the same slot pairs the push with
    // the pop.
    while (cDiskMap::BackgroundStep(true)) {
    }
    PopCursor(slot);
}

void AskSaveQuestionAgain() {
    SetConfigString(cWString(u"SaveProject"), cWString(u"DontAskMeAgain_From1100To1102"), cWString(u"0"));
}

void ListNetworkAdapters() {
    cWString text;
    // No adapter count is asked for: the numbers rise from 0 and the first zero address ends the
    // list. With no adapter at all the text stays empty and is still copied and shown.
    for (int32_t n = 0;; ++n) {
        const uint64_t address = nOS::GetMACAddress(n);
        if (address == 0)
            break;
        text += nOS::GetAdapterDescription(n);
        // The 64-bit value is printed as two halves of eight digits. The zero padding keeps the
        // lower half in its place: 0x1200000034 prints as 0x0000001200000034.
        text += cWString::Format(u" 0x%08x%08x\n", uint32_t(address >> 32), uint32_t(address));
    }
    SetClipboardText(text);
    Show(text);
}

void ToggleUndoRenameLayerPatch() {
    // A missing key reads as "0", so the first toggle writes "1". Any other non-zero number counts
    // as on and is written back as "0".
    const int32_t value = GetConfigString(cWString(u"Main"), cWString(u"UndoRenameLayerPatch"), cWString(u"0")).ToInt();
    SetConfigString(cWString(u"Main"), cWString(u"UndoRenameLayerPatch"), cWString::Format(u"%d", value == 0 ? 1 : 0));
}

void ShowDiskMapFill() {
    Show(cWString::Format(u"remplissage Block Cache %d%%", int32_t(cDiskMap::Statistics(4))));
}

void EndTheProgram() {
    // Only sets the request and returns, so the caller still runs to its end.
    SetQuitRequested(1);
}

// The share client's host check before every connect; each message only when the switch reads back as written.
void CheckHostsBeforeConnecting() {
    // The switch has the opposite sense of the messages: skip false means the check is made, which
    // is reported as "CheckIPFirst is now enabled".
    nSocket::SetSkipIPCheck(false);
    if (!nSocket::GetSkipIPCheck())
        Show(cWString(u"CheckIPFirst is now enabled"));
}

void ConnectWithoutHostCheck() {
    nSocket::SetSkipIPCheck(true);
    if (nSocket::GetSkipIPCheck())
        Show(cWString(u"CheckIPFirst is now disabled"));
}

// The alpha histogram's running sum to the sixth power becomes the new alpha; colours keep their straight values.
void RedistributeAlpha() {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (clip == nullptr || image == nullptr || !image->HasPixels())
        return;
    const int32_t w = image->Width(), h = image->Height();
    double histogram[256] = {};
    // Each pixel adds one share, so the 256 bins add up to about 1. The product is taken in
    // double, where a large image cannot overflow it as it could in 32 bits.
    const double share = 1.0 / (double(w) * double(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            histogram[image->At(x, y).a] += share;
    uint8_t table[256];
    double sum = 0.0;
    for (int32_t a = 0; a < 256; ++a) {
        sum += histogram[a];
        // The running sum is the fraction of pixels with this alpha or less. The sixth power holds
        // low ranks down: 0.5 gives 255 / 64, cut to 3, and 0.9 gives 135, while the highest alpha
        // in use ends near 255. Rounding may carry the sum slightly past 1, and the clamp keeps
        // the cast to a byte in range.
        table[a] = uint8_t(std::clamp(std::pow(sum, 6.0) * 255.0, 0.0, 255.0));
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            cRGBAPixel& p = image->At(x, y);
            int32_t c[3] = {p.b, p.g, p.r};
            // Brings the stored colour back to its straight value: 64 at alpha 128 becomes 64 *
            // 255 / 128 = 127. Alpha 0 cannot be divided by and gives black; alpha 255 leaves the
            // value alone. The step counts on colours being no larger than their alpha, the state
            // ClampColoursToAlpha establishes.
            for (int32_t& v : c)
                v = p.a == 0 ? 0 : p.a == 255 ? v : v * 255 / p.a;
            const int32_t t = table[p.a];
            for (int32_t& v : c) {
                // Multiplies by the new alpha and divides by 255 with rounding, using 256 and a
                // correction term. For v = 127 and t = 135, m is 17273, m / 256 is 67, and 17340
                // >> 8 gives 67, where the exact quotient is 67.2.
                const int32_t m = v * t + 128;
                v = (m + m / 256) >> 8;
            }
            p = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(t)};
        }
    cMultiProject::SaveImageForUndo(clip);
}

// The actions whose label is empty after its first ":" and trailing blanks, with their text identifiers.
void ListActionsWithoutLabel() {
    cWString message;
    int32_t listed = 0;
    const cActionEntry* table = GetActionTable();
    for (int32_t i = 0; i < GetActionCount(); ++i) {
        const cActionEntry& row = table[i];
        // A row without a label of its own takes the name GetActionNameAt gives for the same
        // index.
        cWString label = row.label != nullptr ? *row.label : GetActionNameAt(i);
        // Everything up to the first colon is dropped: "View: Zoom" leaves " Zoom", and "View: "
        // leaves one blank, which the loop below strips, so that label counts as empty. A label
        // without a colon is judged whole.
        const int32_t colon = label.FindChar(u':');
        if (colon >= 0)
            label = cWString(label.Text() + colon + 1);
        while (!label.IsEmpty() && (label[label.Length() - 1] == u' ' || label[label.Length() - 1] == u'\t'))
            label.Remove(label.Length() - 1, 1);
        // A row whose text identifier is 0 is passed over even with an empty label, as it has no
        // identifier to list.
        if (!label.IsEmpty() || row.textId == 0)
            continue;
        message += label;
        message += cWString::Format(u" [%d]", int32_t(row.textId));
        message += cWString(u" | ");
        if (listed % 10 == 0)
            message += cWString(u"\n");
        ++listed;
    }
    Show(message);
}

// White for light pixels; red, blue or green for saturated ones by hue; black for the rest.
void ReduceToFiveColours() {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (clip == nullptr || image == nullptr || !image->HasPixels())
        return;
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) {
            cRGBAPixel& p = image->At(x, y);
            double hue = 0, saturation = 0, lightness = 0;
            // The stored order is blue first, but the conversion is given red first, each channel
            // scaled to 0 to 1. Colours are used as stored, so a fully transparent pixel with zero
            // colours comes out as opaque black.
            RGBToHSL(p.r / 255.0, p.g / 255.0, p.b / 255.0, &hue, &saturation, &lightness);
            // Lightness is tested first, so a pale pixel turns white however saturated it is. Hue
            // runs from 0 to 1 round the circle: red takes both ends, up to 1/6 and above 5/6,
            // blue takes what lies above 1/2, and green the rest. Thus 0.08 and 0.9 give red, 0.3
            // green and 0.6 blue. Each branch writes alpha 255.
            if (lightness > 0.8)
                p = {255, 255, 255, 255};
            else if (saturation >= 0.3 && lightness >= 0.2)
                p = hue <= 1.0 / 6 || hue > 5.0 / 6 ? cRGBAPixel{0, 0, 255, 255}
                    : hue > 0.5                     ? cRGBAPixel{255, 0, 0, 255}
                                                    : cRGBAPixel{0, 255, 0, 255};
            else
                p = {0, 0, 0, 255};
        }
    cMultiProject::SaveImageForUndo(clip);
}

// The current clip's drawing recorder holding a recording becomes a new clip of its document.
void SaveDrawingRecord() {
    cMultiProject* clip = GetCurrentProject();
    cDrawingRecorder* recorder = clip != nullptr ? clip->PeekDrawingRecorder() : nullptr;
    // A recorder can be there without a recording, or with one that has no frames; neither is
    // saved. The recorder is not stopped here, unlike in AskSaveRecording.
    if (recorder != nullptr && recorder->GetRecording() != nullptr && recorder->FrameCount() > 0)
        recorder->SaveAsDrawing();
}

void AskStartRecording() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || !nUI::AskYesNoDefault(cWString(u"Start Recording ?")))
        return;
    const bool display = nUI::AskYesNo(cWString(u"Display Mode ?"), cWString(u"Display"), cWString(u"Layer"));
    // The source is set before the recorder starts, since Start takes no source of its own.
    SetDrawingRecorderSource(display ? cDrawingRecorder::kSourceDisplay : cDrawingRecorder::kSourceLayer);
    if (cDrawingRecorder* recorder = clip->GetDrawingRecorder())
        recorder->Start();
}

void AskSaveRecording() {
    cMultiProject* clip = GetCurrentProject();
    cDrawingRecorder* recorder = clip != nullptr ? clip->PeekDrawingRecorder() : nullptr;
    if (recorder == nullptr)
        return;
    // Saving has to come before Stop, which drops the recording. Answering No therefore discards
    // it.
    if (nUI::AskYesNoDefault(cWString(u"Save Record ?")))
        recorder->SaveAsDrawing();
    recorder->Stop();
}

void ExportShortcuts() {
    cFileBrowser& browser = GetMainFileBrowser();
    // The browser is shared with other uses, so it gets its title before it runs.
    browser.SetTitle(cWString(u"Export Shortcuts"));
    if (!browser.Run(0))
        return;
    cFilePath path(browser.GetPath());
    // The list is plain text, so the chosen path gets the txt extension before it is written.
    path.SetExtensionName(u"txt");
    ExportShortcutList(path);
}

void AskSoundPlayLength() {
    double seconds = GetAudioScrubDuration();
    // The lower bound keeps zero and negative lengths from reaching the scrub setting.
    if (RequestReal(cWString(u"Sound Play Length"), &seconds, 0.005, 10000) == 0)
        SetAudioScrubDuration(seconds);
}

// The characters 0 to 255 in sixteen rows on the current image, each row labelled with its first code.
void DrawCharacterTable() {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = GetCurrentImage();
    if (clip == nullptr || image == nullptr || !image->HasPixels())
        return;
    ToolContextChanged(0);
    const cRGBAPixel black{0, 0, 0, 255};
    const cRGBAPixel* pen = nToolNeighbours::Hooks().GetAPenColour();
    // Without a pen colour the text is opaque black. The pointer may refer to the local value,
    // which therefore has to live until the last character is drawn.
    const cRGBAPixel* colour = pen != nullptr ? pen : &black;
    // The last valid column and row. They bound the text drawing, so an image smaller than the
    // table shows just the part that fits.
    const int32_t right = image->Width() - 1, bottom = image->Height() - 1;
    for (int32_t r = 0; r < 16; ++r) {
        // Rows and columns are 16 pixels apart, with the label in front of the first column. Code
        // 65 is row 4, column 1, and lands at x = 50 + 16 = 66, y = 8 + 64 = 72.
        const int32_t y = 8 + 16 * r;
        cRGBABlock::DrawTextClipped(image, 5, y, cWString::Format(u"%3d:", 16 * r), colour, 0, 0, right, bottom);
        for (int32_t c = 0; c < 16; ++c) {
            // The second element ends the string. Code 0 is itself the terminator, so its cell
            // gets an empty text.
            const char16_t character[2] = {char16_t(16 * r + c), 0};
            cRGBABlock::DrawTextClippedRaw(image, 50 + 16 * c, y, character, colour, 0, 0, right, bottom);
        }
    }
    AddMainDirtyRect(0, 0, image->Width(), image->Height());
    clip->UpdateAll();
}

void AskKeepAllEvents() {
    SetKeepAllEvents(
        nUI::AskYesNo(cWString(u"Keep All Events ?"), nUI::LocalizedText(1001), nUI::LocalizedText(1002)));
}

void ReloadSounds() {
    nSound::ReloadAllSoundData();
}

void OpenToolkitTestWindow() {
    // A window that is already open is left as it is.
    if (cAIRequester* window = OpenAITestWindow(); window != nullptr && !window->mOpen)
        window->Open();
}

void NewEmbeddedCustomPanel() {
    if (cStoryboard* document = GetCurrentStoryboard())
        NewDocumentCustomPanel(document);
}

void TestManhattanRender() {
    RunManhattanOperation();
}

// The category reached from the root through the words of [first, last): each a subcategory's exact name; null
// after "no subcategory" when one is missing.
cLibraryCategory* WalkLibrary(cLibraryCategory* node, const cWStringList& words, int32_t first, int32_t last) {
    // With first equal to last the loop does not run and the starting node comes back, so a text
    // without category words means the root.
    for (int32_t i = first; i < last && node != nullptr; ++i) {
        cLibraryCategory* next = nullptr;
        // Among children of the same name the first one wins. Null entries in the list are stepped
        // over.
        for (cLibraryCategory* child : node->mChildren)
            if (child != nullptr && child->mName == words[i]) {
                next = child;
                break;
            }
        if (next == nullptr) {
            ShowMessage(cWString(u"no subcategory"));
            return nullptr;
        }
        node = next;
    }
    return node;
}

cLibraryImages* CurrentLibrary() {
    const cStoryboard* document = GetCurrentStoryboard();
    return document != nullptr ? document->GetLibraryImages() : nullptr;
}

// "<phrase> <name> <file> [category ...]": the file becomes a library image of that name in the category.
void AddLibraryEntry(const cWString& text) {
    cWStringList words;
    text.SplitWords(words, false);
    // Words 0 and 1 are the phrase, 2 is the name, 3 the file and the rest the category path: "lib
    // entry Tree tree.png Plants" puts tree.png into Plants under the name Tree. The positions
    // count from the start of the text, so the phrase has to open it.
    if (words.Count() < 4) {
        ShowMessage(cWString(u"no correct parameters"));
        return;
    }
    cLibraryImages* library = CurrentLibrary();
    if (library == nullptr || library->GetRoot() == nullptr) {
        ShowMessage(cWString(u"no lib"));
        return;
    }
    cLibraryCategory* category = WalkLibrary(library->GetRoot(), words, 4, words.Count());
    // WalkLibrary has already shown its message when it returns null, so nothing more is said
    // here.
    if (category == nullptr)
        return;
    cGUID added;
    if (library->AddImageFromFile(words[2], cFilePath(words[3]), category->mId, &added) != 0)
        ShowMessage(cWString(u"can't create new entry"));
}

// "<phrase> [category ...] <name>": a new category of that name inside the category reached.
void AddLibraryCategory(const cWString& text) {
    cWStringList words;
    text.SplitWords(words, false);
    if (words.Count() < 3) {
        ShowMessage(cWString(u"no correct parameters"));
        return;
    }
    cLibraryImages* library = CurrentLibrary();
    if (library == nullptr || library->GetRoot() == nullptr) {
        ShowMessage(cWString(u"no lib"));
        return;
    }
    // The path stops before the last word, which is the new name: "lib category Plants Trees"
    // walks to Plants and adds Trees there. With just three words the range is empty and the
    // category is added to the root.
    cLibraryCategory* category = WalkLibrary(library->GetRoot(), words, 2, words.Count() - 1);
    if (category == nullptr)
        return;
    cGUID added;
    library->AddCategory(category->mId, words[words.Count() - 1], &added);
}

void Timing(int32_t entry) {
    RunDiagnosticTiming(entry);
}

// The pointer takes no argument. An entry that needs a number, such as a timing, is a lambda
// without captures, which converts to this pointer type.
struct cDiagnosticFunction {
    // Compared with the whole text in the exact tables, but looked for anywhere in the text in
    // kSecondStagePhrases.
    const char16_t* selector;
    void (*run)();
};

// Stage 1, exact selectors.
const cDiagnosticFunction kFirstStage[] = {
    {u"1", AskCacheSize},
    {u"2", ShowClipSize},
    {u"3", ExportCustomBrushAsCSource},
    {u"4", AskVectorInstructions},
    {u"5", OpenBenchmarkPanel},
    {u"11", OpenDrawingRecorderPanel},
    {u"6", LinkRepeatedLayerImages},
    {u"7", SaveDrawingRecord},
    {u"8", AskStartRecording},
    {u"9", AskSaveRecording},
    {u"10", MarkDifferencesFromPreviousFrame},
    {u"11", OpenDrawingRecorderPanel},
    {u"12", AskSubPixelZoomRatio},
    {u"14", ToggleBlendingCache},
    {u"15", RunFireworksDemo},
    {u"16", ToggleClockWindow},
    {u"17", ShowUndoPanel},
    {u"18", AskPreviewQuality},
    {u"19", ToggleDeveloperReliefSwitch},
    {u"20", AskProcessorCount},
    {u"21", RedrawEveryWindow},
    {u"22", RunBouncingLinesDemo},
    {u"23", [] { Timing(23); }},
    {u"24", [] { Timing(24); }},
    {u"25", [] { Timing(25); }},
    {u"26", [] { Timing(26); }},
    {u"27", [] { Timing(27); }},
    {u"28", [] { Timing(28); }},
    {u"29", [] { Timing(29); }},
    {u"30", [] { Timing(30); }},
    {u"31", [] { Timing(31); }},
    {u"32", [] { Timing(32); }},
    {u"33", RunStarfieldDemo},
    {u"34", ExportShortcuts},
    {u"35", AskWorkerSpin},
    {u"36", ClampColoursToAlpha},
    {u"37", AskCommand},
    {u"38", OpenTestSuiteLauncher},
    {u"39", ToggleDiskMapDebugOne},
    {u"40", FlushDiskMap},
    {u"41", ToggleDiskMapDebugTwo},
    {u"42", [] { Timing(42); }},
    {u"44", AskSaveQuestionAgain},
    {u"45", [] { Timing(45); }},
    {u"46", AskSoundPlayLength},
    {u"47", [] { Timing(47); }},
    {u"48", [] { Timing(48); }},
    {u"49", [] { Timing(49); }},
    {u"50", [] { Timing(50); }},
    {u"51", AskKeepAllEvents},
    {u"52", ListNetworkAdapters},
    {u"53", DrawCharacterTable},
    {u"54", ToggleUndoRenameLayerPatch},
    {u"55", ReloadSounds},
    {u"56", ShowDiskMapFill},
    {u"57", TurnOnPlaybackTrace},
    {u"58", OpenToolkitTestWindow},
    {u"61", OpenAboutWindow},
};

// Stage 2: exact selectors, then phrases found anywhere in the text.
const cDiagnosticFunction kSecondStageExact[] = {
    {u"67", EndTheProgram},
    {u"docpanel", NewEmbeddedCustomPanel},
    {u"docpnel", NewEmbeddedCustomPanel},
    {u"69", TestManhattanRender},
    {u"share demo", nShare::AddDemonstrationUsers},
    {u"checkipfirst on", CheckHostsBeforeConnecting},
    {u"checkipfirst off", ConnectWithoutHostCheck},
};
// Phrases whose entries read the further words of the text.
struct cDiagnosticTextFunction {
    const char16_t* phrase;
    // Receives the whole text, phrase included, and splits it itself.
    void (*run)(const cWString& text);
};
const cDiagnosticTextFunction kSecondStageTextPhrases[] = {
    {u"lib entry", AddLibraryEntry},
    {u"lib category", AddLibraryCategory},
};
const cDiagnosticFunction kSecondStagePhrases[] = {
    {u"alpha spread", RedistributeAlpha},
    {u"empty labels", ListActionsWithoutLabel},
    {u"five colours", ReduceToFiveColours},
};

bool RunFirstStage(const cWString& text) {
    // The whole text must match and nothing is trimmed, so "57 " with a trailing blank does not
    // select entry 57.
    for (const cDiagnosticFunction& function : kFirstStage)
        if (text == cWString(function.selector)) {
            function.run();
            return true;
        }
    // The keep-all-events question also answers to its words, in any case.
    if (text.EqualsNoCase(u"keep all events")) {
        AskKeepAllEvents();
        return true;
    }
    // A script command: its answer is shown.
    if (text.Length() >= 3 && text.EqualsNoCase(cWString(u"cv_"), 3)) {
        // The whole text goes to the dispatcher, prefix included. An empty answer opens no window,
        // yet the text counts as handled.
        const cWString result = RunCommandToString(text);
        if (!result.IsEmpty())
            nUI::Warning(result, cWString(u"Cmd result"));
        return true;
    }
    // A script file.
    if (text.Find(u".tlx") >= 0) {
        // The entire text is taken as the path, not just the part around ".tlx", so no other words
        // may stand beside it.
        const cFilePath path(text);
        if (path.Exists())
            RunScriptFile(path);
        // Also true when no such file exists: a text holding ".tlx" is not tried as capture words.
        return true;
    }
    // The screen capture's words.
    return RunScreenCaptureWords(text);
}

// Runs at most one function. Exact texts come first, then the phrases that take further words,
// then the plain phrases, so a text holding both "lib entry" and "alpha spread" adds a library
// entry and leaves the image alone.
void RunSecondStage(const cWString& text) {
    for (const cDiagnosticFunction& function : kSecondStageExact)
        if (text == cWString(function.selector)) {
            function.run();
            return;
        }
    for (const cDiagnosticTextFunction& function : kSecondStageTextPhrases)
        if (text.Find(function.phrase) >= 0) {
            function.run(text);
            return;
        }
    for (const cDiagnosticFunction& function : kSecondStagePhrases)
        if (text.Find(function.selector) >= 0) {
            function.run();
            return;
        }
}

} // namespace

void AskMagicNumber() {
    // The request edits a copy, so cancelling leaves the kept text as it was.
    cWString text = gPromptText;
    if (RequestString(cWString(u"Magic Number"), &text) != 0)
        return;
    gPromptText = text;
    RunMagicNumber(text);
}

void RunMagicNumber(const cWString& text) {
    if (text.IsEmpty())
        return;
    // The first stage's result does not hold the second one back. A text that begins with "cv_"
    // and also holds "five colours" runs as a command and then reduces the image as well.
    RunFirstStage(text);
    RunSecondStage(text);
}

bool GetDeveloperReliefSwitch() {
    return gDeveloperReliefSwitch;
}

// Covers the variables kept here, the relief query and the playback trace. Settings changed
// through other entries, such as the cache budget, the worker spin or the host check, stay as they
// are.
void ResetDiagnostics() {
    gDeveloperReliefSwitch = false;
    SetDabReliefSwitchQuery(nullptr);
    gPromptText = cWString(kFirstPromptText);
    gCommandText = cWString();
    cRemoteControl::SetDiagnostics(false);
}
