#pragma once
// The slate editor: a pop-up panel beside a gadget of its parent window in which the user edits a copy of a slate
// (layout, size, colours, font and the five information bars). Enter or a click outside the pop-up accepts it,
// Escape cancels it; the owner reads WasCancelled and, when accepted, assigns the edited slate back. User-interface
// thread only; the pop-up runs a local modal loop.
#include <cstdint>
#include <functional>

#include "formats/slate.h"
#include "foundation/wide_string.h"
#include "gui/small_windows.h"

class cAIRequester;

// The editor is the edited slate, so every slate accessor applies to it and `slate = editor` takes the edit.
class cSlateEditor : public cSlate {
public:
    // Called with the edited slate after every refresh (a preview follows the edits with it).
    using tChangedCallback = std::function<void(const cSlate& slate)>;

    explicit cSlateEditor(const cSlate& slate);
    ~cSlateEditor() override;
    cSlateEditor(const cSlateEditor&) = delete;
    cSlateEditor& operator=(const cSlateEditor&) = delete;

    void SetChangedCallback(tChangedCallback callback);
    // Builds the pop-up and runs it beside gadget anchorId of parent until it closes.
    void Open(cAIRequester* parent, int32_t anchorId);
    // True when the pop-up was closed with Escape.
    bool WasCancelled() const { return mPopup.mCancelled; }

    // Writes every field into its gadget, then calls the changed callback.
    void Refresh();
    // The events of the pop-up's inner panel; answers 1.
    int64_t HandleEvent(cAIRequester* requester, uint32_t code, void* data);

    // The localised names of the title parts whose bits are set (project, clip name, clip number), joined by " - ".
    static cWString FormatTitleParts(int32_t parts);

    // The pop-up: its window, its inner panel and the cancelled flag.
    cAIPopupPanel mPopup;

private:
    void Build();
    bool Pressed(int32_t gadget);
    bool Released(cAIRequester* requester, int32_t gadget);
    bool PickColor(int32_t gadget);

    tChangedCallback mChangedCallback;
};

// The toolkit callback of the editor's inner panel: forwards to the editor kept as the window's user data, 0 when
// there is none.
int64_t SlateEditorCallback(cAIRequester* requester, uint32_t code, void* data);

// Gadgets of the editor.
inline constexpr int32_t kSlateEditorTitleLabel = 100;
inline constexpr int32_t kSlateEditorTitleToggle = 101;
inline constexpr int32_t kSlateEditorTitleParts = 102;
inline constexpr int32_t kSlateEditorFrameLabel = 103;
inline constexpr int32_t kSlateEditorFrameToggle = 104;
inline constexpr int32_t kSlateEditorDateLabel = 105;
inline constexpr int32_t kSlateEditorDateToggle = 106;
inline constexpr int32_t kSlateEditorDateFormat = 107;
inline constexpr int32_t kSlateEditorLogoLabel = 108;
inline constexpr int32_t kSlateEditorLogoToggle = 109;
inline constexpr int32_t kSlateEditorLogoPath = 110;
inline constexpr int32_t kSlateEditorLogoBrowse = 111;
inline constexpr int32_t kSlateEditorAuthorLabel = 112;
inline constexpr int32_t kSlateEditorAuthorToggle = 113;
inline constexpr int32_t kSlateEditorAuthorField = 114;
inline constexpr int32_t kSlateEditorLayoutLabel = 115;
inline constexpr int32_t kSlateEditorLayout = 116;
inline constexpr int32_t kSlateEditorSizeLabel = 117;
inline constexpr int32_t kSlateEditorSize = 118;
inline constexpr int32_t kSlateEditorSizeStep = 119;
inline constexpr int32_t kSlateEditorSeparator1 = 120;
inline constexpr int32_t kSlateEditorSeparator2 = 121;
inline constexpr int32_t kSlateEditorFontLabel = 122;
inline constexpr int32_t kSlateEditorFont = 123;
inline constexpr int32_t kSlateEditorStyleLabel = 124;
inline constexpr int32_t kSlateEditorStyle = 125;
inline constexpr int32_t kSlateEditorCharsetLabel = 126;
inline constexpr int32_t kSlateEditorCharset = 127;
inline constexpr int32_t kSlateEditorColorsLabel = 128;
inline constexpr int32_t kSlateEditorTextColor = 129;
inline constexpr int32_t kSlateEditorBackgroundColor = 130;
