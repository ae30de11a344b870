/*
 * Gives the gadgets of one window their numbers, so that the layout code can add, remove and look
 * up a gadget by the same value the event code switches on. The numbers are grouped by section and
 * the grouping is relied on: Rebuild removes gadgets by number range, with 1 to 5 for the fixed
 * frame and a second range up to the slider for the sections. A new gadget therefore has to be
 * numbered inside the range it is rebuilt with. The value rows of the size section are also
 * reached by arithmetic on the first row's label.
 */
#pragma once
// The gadgets of the export footage panel: the window's event callback dispatches on these identifiers.
#include <cstdint>

// Fixed gadgets and the top rows.
inline constexpr int32_t kExportScopeChoice = 1;
inline constexpr int32_t kExportTopSeparator = 2;
inline constexpr int32_t kExportRangeSeparator = 3;
inline constexpr int32_t kExportColumnSeparator = 4;
// Last number of the group that a Rebuild of kind 2 removes and adds again. Other kinds leave this
// gadget, and the picture attached to it, in place.
inline constexpr int32_t kExportPreview = 5;
// The range that each Rebuild clears starts at this constant minus one, which is 6, a number no
// gadget here has.
inline constexpr int32_t kExportTitleField = 7;
inline constexpr int32_t kExportBrowse = 8;
inline constexpr int32_t kExportPath = 9;
inline constexpr int32_t kExportSequenceLabel = 10;
inline constexpr int32_t kExportSequenceMode = 11;
inline constexpr int32_t kExportButton = 12;
inline constexpr int32_t kExportCancel = 13;

// The format section.
inline constexpr int32_t kExportSaverLabel = 16;
// The format section appears in one of two slots, but in a single layout pass it is built at most
// once, so its numbers do not collide.
inline constexpr int32_t kExportSaver = 17;
inline constexpr int32_t kExportSaverOptions = 18;
inline constexpr int32_t kExportColorLabel = 19;
inline constexpr int32_t kExportColor = 20;
inline constexpr int32_t kExportPaletteLabel = 21;
inline constexpr int32_t kExportPalette = 22;
inline constexpr int32_t kExportPaletteSizeLabel = 23;
inline constexpr int32_t kExportPaletteSize = 24;
inline constexpr int32_t kExportPaletteSizeStep = 25;
inline constexpr int32_t kExportDitherLabel = 26;
inline constexpr int32_t kExportDither = 27;
inline constexpr int32_t kExportAlphaLabel = 28;
inline constexpr int32_t kExportAlpha = 29;
inline constexpr int32_t kExportCompressionLabel = 30;
inline constexpr int32_t kExportCompression = 31;
inline constexpr int32_t kExportCompressionStep = 32;
inline constexpr int32_t kExportStencilLabel = 33;
inline constexpr int32_t kExportStencil = 34;

// The clip-structure section.
inline constexpr int32_t kExportClipFormatLabel = 35;
inline constexpr int32_t kExportClipFormatChoice = 36;
inline constexpr int32_t kExportCsvAllImagesLabel = 38;
inline constexpr int32_t kExportCsvAllImages = 39;
inline constexpr int32_t kExportCsvOnlyLabel = 40;
inline constexpr int32_t kExportCsvOnly = 41;
inline constexpr int32_t kExportCsvLabelLabel = 42;
inline constexpr int32_t kExportCsvLabel = 43;
inline constexpr int32_t kExportFlixSendLabel = 44;
inline constexpr int32_t kExportFlixSend = 45;
inline constexpr int32_t kExportFlixImportLabel = 46;
inline constexpr int32_t kExportFlixImport = 47;
inline constexpr int32_t kExportAeVisibleLabel = 48;
inline constexpr int32_t kExportAeVisible = 49;
inline constexpr int32_t kExportAeFolderLabel = 50;
inline constexpr int32_t kExportAeFolder = 51;
inline constexpr int32_t kExportAeFileLabel = 52;
inline constexpr int32_t kExportAeFile = 53;
inline constexpr int32_t kExportAeExcludeLabel = 54;
inline constexpr int32_t kExportAeExclude = 55;
inline constexpr int32_t kExportSpriteLayoutLabel = 56;
inline constexpr int32_t kExportSpriteLayout = 57;
inline constexpr int32_t kExportSpriteSpaceLabel = 58;
inline constexpr int32_t kExportSpriteSpace = 59;
inline constexpr int32_t kExportSpriteSpaceStep = 60;

// The size section.
inline constexpr int32_t kExportSizeSeparator = 63;
inline constexpr int32_t kExportViewLabel = 64;
inline constexpr int32_t kExportView = 65;
inline constexpr int32_t kExportSizePreset = 66;
inline constexpr int32_t kExportSizePresetLabel = 67;
inline constexpr int32_t kExportAspectLock = 68;
// Start of five rows spaced five numbers apart: label, source value, arrow, target, then a step
// handle or a menu. Row 2, the frame rate, starts at 69 + 5 * 2 = 79, which puts its target at 82
// and its menu at 83.
inline constexpr int32_t kExportWidthLabel = 69;
inline constexpr int32_t kExportSourceWidth = 70;
inline constexpr int32_t kExportWidthArrow = 71;
inline constexpr int32_t kExportWidth = 72;
inline constexpr int32_t kExportWidthStep = 73;
inline constexpr int32_t kExportHeightLabel = 74;
inline constexpr int32_t kExportSourceHeight = 75;
inline constexpr int32_t kExportHeightArrow = 76;
inline constexpr int32_t kExportHeight = 77;
inline constexpr int32_t kExportHeightStep = 78;
inline constexpr int32_t kExportRateLabel = 79;
inline constexpr int32_t kExportSourceRate = 80;
inline constexpr int32_t kExportRateArrow = 81;
inline constexpr int32_t kExportRate = 82;
inline constexpr int32_t kExportRatePresets = 83;
inline constexpr int32_t kExportRatioLabel = 84;
inline constexpr int32_t kExportSourceRatio = 85;
inline constexpr int32_t kExportRatioArrow = 86;
inline constexpr int32_t kExportRatio = 87;
inline constexpr int32_t kExportRatioPresets = 88;
inline constexpr int32_t kExportFieldLabel = 89;
inline constexpr int32_t kExportSourceField = 90;
inline constexpr int32_t kExportFieldArrow = 91;
// Fourth number of the row that starts at 89. The target fills the columns of both the value and
// the menu, so 93 stays free.
inline constexpr int32_t kExportField = 92;

// The option section.
inline constexpr int32_t kExportOptionSeparator = 95;
inline constexpr int32_t kExportNotesLabel = 96;
inline constexpr int32_t kExportNotes = 97;
inline constexpr int32_t kExportSlateLabel = 98;
inline constexpr int32_t kExportSlate = 99;
inline constexpr int32_t kExportSlateEdit = 100;
inline constexpr int32_t kExportBackgroundLabel = 101;
inline constexpr int32_t kExportBackground = 102;
inline constexpr int32_t kExportCorrectAspectLabel = 103;
inline constexpr int32_t kExportCorrectAspect = 104;
inline constexpr int32_t kExportStretchRateLabel = 105;
inline constexpr int32_t kExportStretchRate = 106;
inline constexpr int32_t kExportInterpolationLabel = 107;
inline constexpr int32_t kExportInterpolation = 108;
inline constexpr int32_t kExportAudioLabel = 109;
inline constexpr int32_t kExportAudio = 110;
inline constexpr int32_t kExportSplitShotsLabel = 111;
inline constexpr int32_t kExportSplitShots = 112;

// The range section.
inline constexpr int32_t kExportMarkInHere = 115;
inline constexpr int32_t kExportMarkInReset = 116;
inline constexpr int32_t kExportMarkOutHere = 117;
inline constexpr int32_t kExportMarkOutReset = 118;
// UpdateRangeGadgets looks for this gadget and then fills both mark fields, so the two have to be
// made together.
inline constexpr int32_t kExportMarkIn = 119;
inline constexpr int32_t kExportMarkOut = 120;
inline constexpr int32_t kExportCurrent = 121;
// The range Rebuild clears ends at this constant plus one. A section gadget numbered beyond it
// would survive the removal and then be added a second time.
inline constexpr int32_t kExportSlider = 122;
