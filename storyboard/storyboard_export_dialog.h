#pragma once
// The storyboard export dialog: a modal window with the tabs HTML, PDF and EDL whose gadgets edit a
// cPanelStoryboardExport (storyboard_export_settings.h) and start the export runs; the style page window that names
// one page style and sets its options; and the storyboard actions that open the dialog. The dialog's gadgets hold no
// state of their own: every tab change and resize builds them anew from the settings.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;

// Gadgets of the export dialog.
enum eStoryboardExportGadget : int32_t {
    kSbxTabs = 2,
    kSbxTabsLine = 3,
    kSbxPath = 4,
    kSbxPathChoose = 5,
    kSbxCopyrightLabel = 6,
    kSbxCopyright = 7,
    kSbxLinkLabel = 8,
    kSbxLink = 9,
    kSbxLogoBigLabel = 10,
    kSbxLogoBig = 11,
    kSbxLogoBigChoose = 12,
    kSbxLogoSmallLabel = 13,
    kSbxLogoSmall = 14,
    kSbxLogoSmallChoose = 15,
    kSbxAnimationLabel = 16,
    kSbxAnimation = 17,
    kSbxSceneColorsLabel = 18,
    kSbxEvenColor = 19,
    kSbxOddColor = 20,
    kSbxThumbnailSizeLabel = 21,
    kSbxThumbnailSize = 22,
    kSbxPageSizeLabel = 23,
    kSbxPageSize = 24,
    kSbxThumbnailModeLabel = 25,
    kSbxThumbnailMode = 26,
    kSbxClipModeLabel = 27,
    kSbxClipMode = 28,
    kSbxFrameReferenceLabel = 29,
    kSbxFrameReference = 30,
    kSbxPageOrientation = 32,
    kSbxPageOrientationLabel = 33,
    kSbxViewModeLabel = 34,
    kSbxViewMode = 35,
    kSbxShowNotesLabel = 37,
    kSbxShowNotes = 38,
    kSbxShowActionLabel = 39,
    kSbxShowAction = 40,
    kSbxShowDialogLabel = 41,
    kSbxShowDialog = 42,
    kSbxShowHiddenLabel = 43,
    kSbxShowHidden = 44,
    kSbxShowClipColorLabel = 45,
    kSbxShowClipColor = 46,
    kSbxOpenPdfLabel = 47,
    kSbxOpenPdf = 48,
    kSbxFontLabel = 49,
    kSbxFont = 50,
    kSbxFontFace = 51,
    kSbxStylesLine = 52,
    kSbxStyleFrame = 53,
    kSbxStyleScroller = 54,
    kSbxStyleRowsFirst = 55,
    kSbxStyleUsedFirst = 56,
    kSbxStyleNameFirst = 62,
    kSbxStyleEditFirst = 68,
    kSbxStyleDeleteFirst = 74,
    kSbxStyleRowsLast = 80,
    kSbxRestoreStyles = 81,
    kSbxNewStyle = 82,
    kSbxButtonsLine = 83,
    kSbxExport = 84,
    kSbxExportPack = 85,
    kSbxClose = 86,
    kSbxSaverLabel = 107,
    kSbxSaver = 108,
    kSbxSaverOptions = 109,
    kSbxSaverModeLabel = 110,
    kSbxSaverMode = 111,
    kSbxSaverRowsFirst = 112,
    kSbxPaletteLabel = 113,
    kSbxPaletteCountLabel = 115,
    kSbxPaletteCount = 116,
    kSbxPaletteStepper = 117,
    kSbxDither = 118,
    kSbxDitherLabel = 119,
    kSbxAlphaLabel = 120,
    kSbxAlpha = 121,
    kSbxQualityLabel = 122,
    kSbxQuality = 123,
    kSbxQualityStepper = 124,
    kSbxSaverRowsLast = 125,
    kSbxSaverLine = 126,
    kSbxEdlFullPath = 127,
    kSbxEdlFullChoose = 128,
    kSbxEdlPathsLine = 129,
    kSbxEdlLowPath = 130,
    kSbxEdlLowChoose = 131,
    kSbxLowWidthLabel = 134,
    kSbxLowWidth = 135,
    kSbxLowWidthStepper = 136,
    kSbxLowHeightLabel = 137,
    kSbxLowHeight = 138,
    kSbxLowHeightStepper = 139,
    kSbxLowRateLabel = 140,
    kSbxLowRate = 141,
    kSbxLowRatePresets = 142,
    kSbxLowSizeLine = 143,
    kSbxCopyAudioLabel = 144,
    kSbxCopyAudio = 145,
    kSbxEdlButtonsLine = 146,
    kSbxExportLowRes = 147,
};

// Gadgets of the style page window.
enum eStoryboardExportStyleGadget : int32_t {
    kSbsNameLabel = 87,
    kSbsName = 88,
    kSbsOrientationLabel = 89,
    kSbsOrientation = 90,
    kSbsSeparationLabel = 91,
    kSbsSeparation = 92,
    kSbsLine = 93,
    kSbsInfosLabel = 94,
    kSbsInfos = 95,
    kSbsPreviewSizeLabel = 96,
    kSbsPreviewSize = 97,
    kSbsImageViewLabel = 99,
    kSbsImageView = 100,
    kSbsAnimationViewLabel = 101,
    kSbsAnimationView = 102,
    kSbsCommentsLabel = 103,
    kSbsComments = 104,
    kSbsButtonsLine = 105,
    kSbsOk = 84,
    kSbsCancel = 86,
};

// The record the toolkit sends with a choice list's change (event 215).
struct cStoryboardExportChoice {
    int32_t gadget = 0;
    int32_t index = 0;
};

// The windows' event callbacks: forward to the state kept as the window's user data; 1 without one.
int64_t StoryboardExportEventCallback(cAIRequester* window, uint32_t event, void* data);
int64_t StoryboardExportStyleEventCallback(cAIRequester* window, uint32_t event, void* data);

// Labels of the values the dialog shows (empty for a value outside the list).
cWString PageSizeLabel(int32_t size);
cWString SaverModeLabel(int32_t mode);
cWString AlphaKindLabel(int32_t kind);
// The style options: the texts of the set bits joined by "-", or the text for none.
cWString DisplayInfosLabel(int32_t bits);
cWString DisplayCommentsLabel(int32_t bits);
cWString PreviewViewLabel(int32_t view);

// The bodies of the actions that open the dialog on the current document: "StoryboardRender" (the tab of the last
// successful export), "StoryboardExportHTML", "StoryboardExportPDF".
void StoryboardRender();
void StoryboardExportHTML();
void StoryboardExportPDF();
