/*
 * Checks the action table: the stored built-in rows, label splitting and comparing, the built
 * table with its custom-panel buttons and registered entries, lookup by name, action lists, the
 * registry and the menu. The stored rows are compared with long name lists written out by hand, so
 * a changed row must be changed here as well. Tests that build a table share a fixture that routes
 * the info bar into a global text, and afterwards puts the built-in table, the hooks and the
 * registry back. Run results come back through globals and per-entry counters: a button press adds
 * its identifier to a list, a registered entry raises the counter its owner pointer names. The
 * check of the stored rows comes first because it expects them as they are before a build.
 */
#include "mainwindow/action_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/guid.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "gui/menu.h"
#include "mainwindow/custom_panel_buttons.h"

namespace {

// The built-in names in their stored order.
const char* const kStoredNames =
    "RightClick,MultiRedo,Undo,RedoProject,UndoProject,RedoFXStack,UndoFXSTack,UndoLastToggleMark,"
    "UndoGotoPreviousMark,UndoGotoNextMark,PicColor,PicBColor,PicColorTemp,MagicNumber,Help,Hold,Fetch,CopyToSpare,"
    "SwapSpare,SaveImageToClipboard,LoadImageFromClipboard,SaveBrushToClipboard,LoadBrushFromClipboard,NewProject,"
    "LoadProject,SaveProject,SaveAsProject,SaveAllProjects,CloseProject,SaveClip,SearchEngine,Quit,FullScreen,"
    "Iconify,ConfigPrinter,Print,TWainAcquire,ImportProject,ImportSequence,ImportBrush,SaveSequence,SaveBrush,"
    "OpenMainPanel,CloseMainPanel,ToggleMainPanel,OpenMenuPanel,CloseMenuPanel,ToggleMenuPanel,ToggleToolPanel,"
    "OpenToolPanel,CloseToolPanel,ToggleEffectPanel,OpenEffectPanel,CloseEffectPanel,OpenTimeLinePanel,"
    "OpenXSheetPanel,SetFrameRepeat,OpenProjectPanel,ToggleLTPanel,OpenLTPanel,CloseLTPanel,OutOfPegReset,"
    "OutOfPegNext,OutOfPegPrev,TogglePalettePanel,OpenPalettePanel,ClosePalettePanel,ToggleMixer,OpenMixer,"
    "CloseMixer,ReqBinLeftPin,ReqBinLeftUnpin,ReqBinLeftToggle,ReqBinRightPin,ReqBinRightUnpin,ReqBinRightToggle,"
    "LayerPanelPin,LayerPanelUnpin,LayerPanelToggle,ReqBinPinAll,ReqBinUnpinAll,ReqBinToggleAll,"
    "ToggleNavigatorPanel,OpenNavigatorPanel,CloseNavigatorPanel,ToggleRemotePanel,OpenRemotePanel,"
    "CloseRemotePanel,ToggleGradient,OpenGradient,CloseGradient,ToggleCoordinates,OpenCoordinates,CloseCoordinates,"
    "ToggleMenuPaper,OpenPaper,ClosePaper,ToggleLibraryImagePanel,OpenLibraryImagePanel,CloseLibraryImagePanel,"
    "ToggleColorCheckerPanel,OpenColorCheckerPanel,CloseColorCheckerPanel,ActivateColorChecker,"
    "InactivateColorChecker,ToggleColorChecker,ToggleGuidelinePanel,OpenGuidelinePanel,CloseGuidelinePanel,"
    "ToggleShareServicesPanel,OpenShareServicesPanel,CloseShareServicesPanel,ToggleFlipOptions,OpenFlipOptions,"
    "CloseFlipOptions,OpenVideoInPanel,CloseVideoInPanel,ToggleVideoInPanel,OpenVideoOutPanel,CloseVideoOutPanel,"
    "ToggleVideoOutPanel,OpenPreviewSetPanel,ClosePreviewSetPanel,TogglePreviewSetPanel,OpenSettingsPanel,"
    "OpenDisplayOptionPanel,CloseDisplayOptionPanel,ToggleDisplayOptionPanel,OpenShapeSettingsPanel,"
    "CloseShapeSettingsPanel,ToggleShapeSettingsPanel,OpenPathManagerPanel,ClosePathManagerPanel,"
    "TogglePathManagerPanel,OpenPixelTrackerPanel,OpenStrokeRecorderPanel,OpenConnectionSettingsPanel,"
    "OpenProjectRecorderPanel,CloseProjectRecorderPanel,ToggleProjectRecorderPanel,OpenAnimatorToolBox,"
    "CloseAnimatorToolBox,ToggleAnimatorToolBox,OpenPegHolesRegistration,ClosePegHolesRegistration,"
    "TogglePegHolesRegistration,OpenImageMarkPanel,CloseImageMarkPanel,ToggleImageMarkPanel,OpenColorGroupPanel,"
    "CloseColorGroupPanel,ToggleColorGroupPanel,OpenChronoPanel,CloseChronoPanel,ToggleChronoPanel,OpenUndoPanel,"
    "CloseUndoPanel,ToggleUndoPanel,OpenProjectSize,ConfigureKeyboard,About,CloseWindow,NextCursorShape,"
    "LayerScribblesShowScribbles,LayerScribblesHideScribbles,LayerScribblesToggleScribbles,"
    "LayerScribblesActivateApplyChanges,LayerScribblesInactivateApplyChanges,LayerScribblesToggleApplyChanges,"
    "LayerPickLayer,LayerMergeDisplay,LayerMergeVisible,LayerMergeSelected,LayerMergeCurrentAndBelow,LayerMakeAnim,"
    "LayerRecomputeExposure,LayerRecomputeExposureThreshold,LayerRename,LayerRenameInstance,"
    "LayerRenameInstancesReset,LayerRenameAllInstances,LayerRenameInstancesSmart,LayerSelectAll,LayerSelectGroup,"
    "LayerSelectImageFromKeys,LayerToggleCurrentLayer,LayerHideCurrentLayer,LayerShowCurrentLayer,"
    "LayerHideCurrentGroup,LayerShowCurrentGroup,LayerHideOtherGroups,LayerShowOtherGroups,LayerDelete,"
    "LayerDuplicate,LayerDuplicateInstances,NewLayerPresetPanel,NewLayerFromSelectedImages,"
    "NewLayersFromSelectedImages,InsertImage,AppendImage,DuplicateImage,UserInsertImage,UserAppendImage,"
    "UserDuplicateImage,UserInsertImageProject,UserAppendImageProject,UserDuplicateImageProject,InsertImageProject,"
    "AppendImageProject,DuplicateImageProject,Room1,Room2,Room3,Room4,InsertTweenImage,InsertTweenImages,"
    "RetimeLayers,ResizeLayer,ProjectDuplicate,LayerSelectAllImage,DeleteImage,DeleteImageShiftLeftImages,"
    "DeleteImageProject,PrevProject,NextProject,FirstLayer,LastLayer,PrevLayer,NextLayer,PrevLayerActive,"
    "NextLayerActive,PrevLayerActiveUnlocked,NextLayerActiveUnlocked,PrevLayerGroup,NextLayerGroup,"
    "PrevLayerGroupActive,NextLayerGroupActive,PrevLayerGroupActiveUnlocked,NextLayerGroupActiveUnlocked,"
    "FirstLayerSelection,LastLayerSelection,PrevLayerSelection,NextLayerSelection,LayerMoveUp,LayerMoveDown,"
    "LayerLockPositionOn,LayerLockPositionOff,LayerLockPositionToggle,LayerFirstImage,LayerLastImage,"
    "LayerNextImage,LayerPrevImage,LayerRight,LayerLeft,LayerUp,LayerDown,LayerLeftSelection,LayerRightSelection,"
    "LayerUpSelection,LayerDownSelection,LayerFirstImageSelection,LayerLastImageSelection,LayerNextImageSelection,"
    "LayerPrevImageSelection,LayerNextKey,LayerPrevKey,LayerNextKeySelection,LayerPrevKeySelection,LayerCreateKey,"
    "LayerDeleteKey,LayerAutoKey,LayerSelectAllKey,DisplayAllLayer,LayerToggleStencil,LayerToggleInvert,"
    "LayerShowAll,LayerHideAll,LayerClearAllStencil,LayerInvertAllStencil,LayerPrevBlendingMode,"
    "LayerNextBlendingMode,FastScanCleaner,FlipPageX,FlipPageY,FlipPageXY,ToggleTimeLineRatioIn,"
    "ToggleTimeLineRatioOut,LayerTogglePelureMode,LighttableActivate,LighttableInactivate,LighttableToggle,"
    "ToggleTimeLineImageTimeCode,ToggleBackgroundMode,BackgroundModeNone,BackgroundModeColor,BackgroundModeCheck,"
    "PlayPreview,PlayPreviewCurrentFrame,PlayPreviewReturnHome,PlayPreviewCurrentFrameReturnHome,StopPreview,"
    "PlayPrevious,TogglePlayWithCamera,PlayWithCameraOn,PlayWithCameraOff,AddInstance,AddInstances,"
    "RemoveHeadInstances,RemoveInstance,RemoveInstances,RemoveAllInstances,NextInstance,PrevInstance,"
    "NextInstanceLoop,PrevInstanceLoop,HeadInstance,TailInstance,BreakInstance,RemoveInstanceKey,SelectInstance,"
    "UserAddInstanceProject,AddInstanceProject,AutoStretchLayerToggle,AutoStretchLayerOn,AutoStretchLayerOff,"
    "AutoBreakInstanceToggle,AutoBreakInstanceOn,AutoBreakInstanceOff,InstanceRefCount,InstanceRefCountReset,"
    "InstanceModeRepeat,InstanceModePingPong,InstanceModeRandom,LoadSound,LayerFitProject,LayerFitSelection,"
    "LayerFitLayer,LayerFitKey,LayerFitSound,LayerFitImage,LayerFitHandle,LayerReverseSelection,LayerSplit,"
    "JoinLayers,LayersLink,LayersAlignLeft,LayersAlignRight,LayerSlide,LayerSlideTo,GoImage,LayerExpandCollapse,"
    "LayerSelectCurrentFrame,LayerSelectCurrentLayer,Layer Blending Mode Color,Layer Blending Mode Behind,"
    "Layer Blending Mode Erase,Layer Blending Mode Shade,Layer Blending Mode Light,Layer Blending Mode Colorize,"
    "Layer Blending Mode Hue,Layer Blending Mode Saturation,Layer Blending Mode Value,Layer Blending Mode Add,"
    "Layer Blending Mode Sub,Layer Blending Mode Multiply,Layer Blending Mode Screen,Layer Blending Mode Replace,"
    "Layer Blending Mode Copy,Layer Blending Mode Difference,Layer Blending Mode Divide,"
    "Layer Blending Mode Overlay,Layer Blending Mode Light2,Layer Blending Mode Shade2,"
    "Layer Blending Mode HardLight,Layer Blending Mode SoftLight,Layer Blending Mode GrainExtract,"
    "Layer Blending Mode GrainMerge,Layer Blending Mode Sub2,Layer Blending Mode Darken,"
    "Layer Blending Mode Lighten,FXStackApply,FXStackResetAll,FXStackDeleteAll,OpenZoom,ToggleAspect,ToggleVideo,"
    "ZoomCenter,ZoomIn,ZoomOut,ZoomFit,ZoomFitPanel,ZoomOneOne,Zoom100,ZoomRotateReset,ZoomRotateAdd15,"
    "ZoomRotateSub15,ZoomFlipX,ZoomFlipY,ZoomFlipXKeepingPosition,ZoomFlipYKeepingPosition,"
    "ZoomFlipXNotKeepingPosition,ZoomFlipYNotKeepingPosition,ZoomFlipToggleKeepingPosition,"
    "ZoomFlipActivateKeepingPosition,ZoomFlipInactivateKeepingPosition,ZoomShake,ZoomBlackPreview,ShowPage,"
    "ToggleCanvasDocking,ScrollUp,ScrollUpLeft,ScrollLeft,ScrollDownLeft,ScrollDown,ScrollDownRight,ScrollRight,"
    "ScrollUpRight,HideShowWindows,NextZoomWindows,PrevZoomWindows,MouseDot,ReplaceCBrush,ToggleStencil,"
    "TogglePaper,TogglePTrans,ToolLeft,ToolRight,ToolUp,ToolDown,IncreaseToolsSize,IncreaseToolsSize2,"
    "DecreaseToolsSize,DecreaseToolsSize2,MetaResizeTool,ResetTool,Clear,ToolNextMode,ToolPrevMode,ToolDefMode,"
    "Drawing Mode 1,Drawing Mode 2,Drawing Mode 3,Drawing Mode 4,Drawing Mode 5,Drawing Mode 6,Drawing Mode 7,"
    "Drawing Mode 8,Drawing Mode 9,Drawing Mode 10,Drawing Mode 11,Drawing Mode 12,Drawing Mode 13,Drawing Mode 14,"
    "Drawing Mode 15,Drawing Mode 16,Drawing Mode 17,Drawing Mode 18,Drawing Mode 19,Drawing Mode 20,"
    "Drawing Mode 21,Drawing Mode 22,Drawing Mode 23,Drawing Mode 24,Drawing Mode 25,Drawing Mode 26,"
    "Drawing Mode 27,Drawing Mode 28,Drawing Mode 29,ToolAirBrush,ToolPen,ToolOil,ToolWet,ToolPointe,ToolPencil,"
    "ToolEraser,ToolSpecial,ToolText,ToolCustom,ToolScribblesPen,ToolScribblesEraser,PreviousTool,NextTool,"
    "PreviousUsedTool,ToggleDisplayTool,ToggleCutBrush,CutBrushRectangle,CutBrushMagic,CutBrushPoly,"
    "CutBrushFreeHand,DoubleBrush,HalfBrush,ChangeBrushHandle,MoveBrushHandle,OutlineBrush,DoubleBrushX,"
    "DoubleBrushY,BrushHalveHeight,BrushHalveWidth,FlipBrushX,FlipBrushY,RotBrush90,RotBrush270,RotateBrush,"
    "SelectResizeBrush,SelectFreeResizeBrush,OptimizeBrush,OptimizeSourceBrush,BrushRemoveTrans,AnimBrushNextImage,"
    "AnimBrushPrevImage,AnimBrushNextImageLoop,AnimBrushPrevImageLoop,ToggleStamp,ToggleScribblesExclude,"
    "ShapeApply,ShapeAbort,ShapeEraseLast,ShapeFreeHandDot,ShapeSingleDot,ShapeFreeHandLine,ShapeFreeHandFill,"
    "ShapeCircle,ShapeCircleFill,ShapeCircle2Pts,ShapeCircle2PtsFill,ShapeCircle3Pts,ShapeCircle3PtsFill,ShapeLine,"
    "ShapePolyFill,ShapeFlood,ShapeSpline3Pts,ShapeSpline,ShapeSplineFill,ShapeBSpline,ShapeBSplineFill,"
    "ShapeRectangle,ShapeRectangleFill,SelectShapeFreeHand,SelectShapeRect,SelectShapeEllipse,SelectShapeFlood,"
    "SelectShapeSpline,SelectShapePolygone,SelectClear,SelectInvert,SelectionCopyToBrush,SelectionCutToBrush,"
    "SelectionCopyToNewLayer,SelectionCutToNewLayer,Pan,Position,PositionResetPanning,PositionResetScale,"
    "PositionResetRotation,Wrap,WrapFlipX,WrapFlipY,WrapRotate90,WrapRotateCounter90,Arap,Camera,ChangePanto,"
    "ChangeHealing,ToggleLineSmoothing,ActivateLineSmoothing,InactivateLineSmoothing,ToggleLineSmoothingRealtime,"
    "ActivateLineSmoothingRealtime,InactivateLineSmoothingRealtime,ToggleLineSmoothingHud,ActivateLineSmoothingHud,"
    "InactivateLineSmoothingHud,StopwatchMarkTime,SwapStylusTips,TLNoteToggleHud,TLNoteShowHud,TLNoteHideHud,"
    "TLNoteToggle,TLNotesOpen,TLNotesClose,TLAudioToggle,TLAudioOpen,TLAudioClose,AudioScrubNever,AudioScrubScrub,"
    "AudioScrubAlways,AudioScrubToggle,AudioMuteOn,AudioMuteOff,AudioMuteToggle,ToolCrop,ToolZoomIn,ToolZoomOut,"
    "ToolZoomHand,ShapeZoomHand,ShapeZoomRect,ShapeZoomIn,ShapeZoomOut,Copy,Paste,Cut,SelectAll,SelectDel,"
    "MoveColorCaseUp,MoveColorCaseDown,MoveColorCaseRight,MoveColorCaseLeft,SwapABPen,SubHue,AddHue,SubSat,AddSat,"
    "SubLum,AddLum,SubRed,AddRed,SubGreen,AddGreen,SubBlue,AddBlue,NextGradient,PrevGradient,LoadGradient,"
    "SaveGradient,DefaultGradient,InvertGradient,GuidelineAddLineAngle,GuidelineAddSegment,GuidelineAddCircle,"
    "GuidelineAddEllipse,GuidelineAddGrid,GuidelineAddMarks,GuidelineAddImage,GuidelineAddFieldChart,"
    "GuidelineAddAnimatorField,GuidelineAddSafeArea,GuidelineAddVanishPoint1,GuidelineAddVanishPoint2,"
    "GuidelineAddVanishPoint3,GuidelineAddVanishPoint1FromLines,GuidelineAddVanishPoint2FromLines,"
    "GuidelineAddVanishPoint3FromLines,GuidelineRemoveAll,GuidelineEdit,GuidelineGlobalVisibleOn,"
    "GuidelineGlobalVisibleOf,GuidelineGlobalVisibleToggle,GuidelineVisibleAll,GuidelineInvisibleAll,"
    "GuidelineToggleVisible,GuidelineGlobalSnapOn,GuidelineGlobalSnapOf,GuidelineGlobalSnapToggle,GuidelineSnapAll,"
    "GuidelineUnsnapAll,GuidelineToggleSnap,GuidelineCollapseAll,GuidelineUncollapseAll,GuidelineToggleCollapse,"
    "GuidelineAssistPrevious,GuidelineAssistNext,ToggleShowStencil,ToggleShowSelection,ToggleShowPaper,"
    "ToggleShowCamera,ToggleFollowCamera,ToggleLayerAttenuation,VideoGrab,VideoGrabMode,VideoGrabLenght,"
    "VideoGrabIncreaseLenght,VideoGrabDecreaseLenght,BookmarkSet,BookmarkClear,BookmarkClearAll,BookmarkToggle,"
    "BookmarkNext,BookmarkPrev,SetMarkIn,ToggleMarkIn,GotoMarkIn,SetMarkOut,ToggleMarkOut,GotoMarkOut,ImageMarkSet,"
    "ImageMarkSet2,ImageMarkSet3,ImageMarkSet4,ImageMarkSet5,ImageMarkSet6,ImageMarkSet7,ImageMarkSet8,"
    "ImageMarkSet9,ImageMarkSet10,ImageMarkSet11,ImageMarkSet12,ImageMarkClear,ImageMarkToggle,ImageMarkClearAll,"
    "ImageMarkNext,ImageMarkNext1,ImageMarkNext2,ImageMarkNext3,ImageMarkNext4,ImageMarkNext5,ImageMarkNext6,"
    "ImageMarkNext7,ImageMarkNext8,ImageMarkNext9,ImageMarkNext10,ImageMarkNext11,ImageMarkNext12,"
    "ImageMarkNextCurrent,ImageMarkPrev,ImageMarkPrev1,ImageMarkPrev2,ImageMarkPrev3,ImageMarkPrev4,ImageMarkPrev5,"
    "ImageMarkPrev6,ImageMarkPrev7,ImageMarkPrev8,ImageMarkPrev9,ImageMarkPrev10,ImageMarkPrev11,ImageMarkPrev12,"
    "ImageMarkPrevCurrent,ImageMarkFlip,ImageMarkFlip1,ImageMarkFlip2,ImageMarkFlip3,ImageMarkFlip4,ImageMarkFlip5,"
    "ImageMarkFlip6,ImageMarkFlip7,ImageMarkFlip8,ImageMarkFlip9,ImageMarkFlip10,ImageMarkFlip11,ImageMarkFlip12,"
    "ImageMarkFlipCurrent,StoryboardRender,StoryboardExportHTML,StoryboardExportPDF,StoryboardExportEDL,"
    "StoryboardReExportEDLFullREs,StoryboardReExportEDLLowREs,StoryboardDrawingDuplicate,StoryboardDrawingSplit,"
    "StoryboardDrawingNew,StoryboardDrawingNewBefore,StoryboardDrawingRemove,StoryboardDrawingToggleVisibility,"
    "StoryboardDrawingShow,StoryboardDrawingHide,StoryboardShotDuplicate,StoryboardShotNew,StoryboardShotNewBefore,"
    "StoryboardShotRemove,StoryboardShotSplit,StoryboardShotJoin,StoryboardDrawingNext,"
    "StoryboardDrawingNextSelection,StoryboardDrawingPrev,StoryboardDrawingPrevSelection,StoryboardDrawingFirst,"
    "StoryboardDrawingFirstSelection,StoryboardDrawingLast,StoryboardDrawingLastSelection,StoryboardShotNext,"
    "StoryboardShotNextSelection,StoryboardShotPrev,StoryboardShotPrevSelection,StoryboardShotHead,"
    "StoryboardShotHeadSelection,StoryboardShotTail,StoryboardShotTailSelection,StoryboardNewFromSelectedDrawings,"
    "StoryboardCopyCurrentClip,";

// The rows whose operation is in the program; every other built-in row runs ActionNotAvailable.
const char* const kBuiltRows =
    "StoryboardRender,StoryboardExportHTML,StoryboardExportPDF,StoryboardExportEDL,StoryboardReExportEDLFullREs,"
    "StoryboardReExportEDLLowREs,"
    "OpenPaper,ClosePaper,TogglePaper,"
    "OpenGradient,CloseGradient,NextGradient,PrevGradient,LoadGradient,SaveGradient,DefaultGradient,InvertGradient,"
    "MoveColorCaseUp,MoveColorCaseDown,MoveColorCaseRight,MoveColorCaseLeft,"
    "OpenImageMarkPanel,CloseImageMarkPanel,ToggleImageMarkPanel,OpenAnimatorToolBox,CloseAnimatorToolBox,"
    "OpenProjectRecorderPanel,CloseProjectRecorderPanel,ToggleProjectRecorderPanel,"
    "OpenVideoOutPanel,CloseVideoOutPanel,VideoGrab,VideoGrabMode,VideoGrabLenght,VideoGrabIncreaseLenght,"
    "VideoGrabDecreaseLenght,"
    "OpenColorCheckerPanel,CloseColorCheckerPanel,ToggleColorCheckerPanel,ActivateColorChecker,"
    "InactivateColorChecker,ToggleColorChecker,OpenPegHolesRegistration,ClosePegHolesRegistration,"
    "ToggleFlipOptions,OpenFlipOptions,CloseFlipOptions,"
    "TogglePegHolesRegistration,OpenChronoPanel,CloseChronoPanel,ToggleChronoPanel,StopwatchMarkTime,"
    "OpenColorGroupPanel,CloseColorGroupPanel,ToggleColorGroupPanel,OpenShareServicesPanel,CloseShareServicesPanel,"
    "OpenZoom,MultiRedo,Undo,RedoProject,UndoProject,UndoLastToggleMark,UndoGotoPreviousMark,UndoGotoNextMark,"
    "NewProject,SaveClip,FastScanCleaner,SwapStylusTips,SearchEngine,"
    "ImportSequence,ImportBrush,"
    "OpenStrokeRecorderPanel,OpenShapeSettingsPanel,CloseShapeSettingsPanel,ChangePanto,"
    "SwapSpare,OpenRemotePanel,CloseRemotePanel,SaveSequence,SaveBrush,OpenEffectPanel,CloseEffectPanel,"
    "SetFrameRepeat,LayerScribblesShowScribbles,LayerScribblesHideScribbles,LayerScribblesToggleScribbles,"
    "LayerMergeDisplay,LayerMergeVisible,LayerMergeSelected,LayerMergeCurrentAndBelow,LayerSelectAll,"
    "LayerSelectGroup,LayerSelectImageFromKeys,LayerToggleCurrentLayer,LayerHideCurrentLayer,LayerShowCurrentLayer,"
    "LayerHideCurrentGroup,LayerShowCurrentGroup,LayerHideOtherGroups,LayerShowOtherGroups,LayerDelete,"
    "LayerDuplicate,LayerDuplicateInstances,NewLayerFromSelectedImages,NewLayersFromSelectedImages,InsertImage,"
    "AppendImage,DuplicateImage,UserInsertImage,UserAppendImage,UserDuplicateImage,UserInsertImageProject,"
    "UserAppendImageProject,UserDuplicateImageProject,InsertTweenImage,InsertTweenImages,RetimeLayers,ResizeLayer,"
    "LayerSelectAllImage,DeleteImage,DeleteImageShiftLeftImages,DeleteImageProject,FirstLayer,LastLayer,PrevLayer,"
    "NextLayer,PrevLayerActive,NextLayerActive,PrevLayerActiveUnlocked,NextLayerActiveUnlocked,PrevLayerGroup,"
    "NextLayerGroup,PrevLayerGroupActive,NextLayerGroupActive,PrevLayerGroupActiveUnlocked,"
    "NextLayerGroupActiveUnlocked,FirstLayerSelection,LastLayerSelection,PrevLayerSelection,NextLayerSelection,"
    "LayerMoveUp,LayerMoveDown,LayerLockPositionOn,LayerLockPositionOff,LayerLockPositionToggle,LayerFirstImage,"
    "LayerLastImage,LayerNextImage,LayerPrevImage,LayerFirstImageSelection,LayerLastImageSelection,"
    "LayerNextImageSelection,LayerPrevImageSelection,LayerNextKey,LayerPrevKey,LayerNextKeySelection,"
    "LayerPrevKeySelection,LayerCreateKey,LayerDeleteKey,LayerAutoKey,LayerSelectAllKey,LayerShowAll,LayerHideAll,"
    "LayerClearAllStencil,LayerInvertAllStencil,LayerPrevBlendingMode,LayerNextBlendingMode,LayerTogglePelureMode,"
    "AddInstance,RemoveHeadInstances,RemoveInstance,RemoveAllInstances,NextInstance,PrevInstance,NextInstanceLoop,"
    "PrevInstanceLoop,HeadInstance,TailInstance,BreakInstance,UserAddInstanceProject,AutoStretchLayerToggle,"
    "AutoStretchLayerOn,AutoStretchLayerOff,AutoBreakInstanceToggle,AutoBreakInstanceOn,AutoBreakInstanceOff,"
    "InstanceRefCount,InstanceRefCountReset,LayerReverseSelection,LayerSplit,JoinLayers,LayersLink,LayersAlignLeft,"
    "LayersAlignRight,LayerSlide,LayerSlideTo,GoImage,LayerExpandCollapse,LayerSelectCurrentFrame,"
    "LayerSelectCurrentLayer,Paste,FXStackApply,FXStackResetAll,FXStackDeleteAll,RedoFXStack,UndoFXSTack,"
    "ToolAirBrush,ToolPen,ToolOil,ToolWet,ToolPointe,ToolPencil,ToolEraser,ToolSpecial,ToolText,ToolCustom,"
    "ToolScribblesPen,ToolScribblesEraser,"
    "MouseDot,ToolLeft,ToolRight,ToolUp,ToolDown,IncreaseToolsSize,IncreaseToolsSize2,DecreaseToolsSize,"
    "DecreaseToolsSize2,MetaResizeTool,ResetTool,ShapeApply,ShapeAbort,ShapeEraseLast,ShapeFreeHandLine,"
    "ShapeFreeHandFill,SelectShapeFreeHand,CutBrushFreeHand,CutBrushRectangle,CutBrushMagic,"
    "DoubleBrush,HalfBrush,OutlineBrush,DoubleBrushX,DoubleBrushY,BrushHalveHeight,BrushHalveWidth,FlipBrushX,"
    "FlipBrushY,RotBrush90,RotBrush270,SelectFreeResizeBrush,OptimizeBrush,BrushRemoveTrans,"
    "ShapeFreeHandDot,ShapeSingleDot,ShapeRectangle,ShapeRectangleFill,SelectShapeRect,LayerPickLayer,"
    "ShapeCircle,ShapeCircleFill,ShapeCircle2Pts,ShapeCircle2PtsFill,ShapeCircle3Pts,ShapeCircle3PtsFill,"
    "SelectShapeEllipse,SelectShapeFlood,"
    "ShapeSpline3Pts,"
    "ShapeFlood,"
    "ToolCrop,Camera,"
    "Position,PositionResetPanning,PositionResetScale,PositionResetRotation,"
    "Wrap,WrapFlipX,WrapFlipY,WrapRotate90,WrapRotateCounter90,Arap,"
    "Pan,ToolZoomHand,ShapeZoomHand,ShapeZoomRect,ShapeZoomIn,ShapeZoomOut,"
    "OpenMenuPanel,CloseMenuPanel,ToggleMenuPanel,OpenNavigatorPanel,CloseNavigatorPanel,ToggleAspect,ToggleVideo,"
    "ZoomCenter,ZoomIn,ZoomOut,ToolZoomIn,ToolZoomOut,ZoomFit,ZoomFitPanel,ZoomOneOne,Zoom100,ZoomRotateReset,"
    "ZoomRotateAdd15,ZoomRotateSub15,ZoomFlipX,ZoomFlipY,ZoomFlipXKeepingPosition,ZoomFlipYKeepingPosition,"
    "ZoomFlipXNotKeepingPosition,ZoomFlipYNotKeepingPosition,ZoomFlipToggleKeepingPosition,"
    "ZoomFlipActivateKeepingPosition,ZoomFlipInactivateKeepingPosition,ToggleCanvasDocking,ScrollUp,ScrollUpLeft,"
    "ScrollLeft,ScrollDownLeft,ScrollDown,ScrollDownRight,ScrollRight,ScrollUpRight,"
    "LayerMakeAnim,LayerToggleStencil,LayerToggleInvert,Copy,Cut,SelectAll,SelectDel,"
    "RightClick,MagicNumber,Hold,Fetch,"
    "LoadImageFromClipboard,SaveBrushToClipboard,LoadBrushFromClipboard,"
    "ConfigPrinter,Print,"
    "Clear,SelectClear,SelectInvert,SelectionCopyToBrush,SelectionCutToBrush,SelectionCopyToNewLayer,"
    "SelectionCutToNewLayer,"
    "PreviousTool,NextTool,PreviousUsedTool,"
    "ShapeLine,ShapePolyFill,CutBrushPoly,SelectShapePolygone,"
    "ShapeSpline,ShapeSplineFill,ShapeBSpline,ShapeBSplineFill,SelectShapeSpline,"
    "OpenToolPanel,CloseToolPanel,"
    "PicColor,PicColorTemp,OpenPalettePanel,ClosePalettePanel,"
    "ToolNextMode,ToolPrevMode,ToolDefMode,Drawing Mode 1,Drawing Mode 2,Drawing Mode 3,Drawing Mode 4,"
    "Drawing Mode 5,Drawing Mode 6,Drawing Mode 7,Drawing Mode 8,Drawing Mode 9,Drawing Mode 10,Drawing Mode 11,"
    "Drawing Mode 12,Drawing Mode 13,Drawing Mode 14,Drawing Mode 15,Drawing Mode 16,Drawing Mode 17,"
    "Drawing Mode 18,Drawing Mode 19,Drawing Mode 20,Drawing Mode 21,Drawing Mode 22,Drawing Mode 23,"
    "Drawing Mode 24,Drawing Mode 25,Drawing Mode 26,Drawing Mode 27,Drawing Mode 28,Drawing Mode 29,"
    "CopyToSpare,LoadProject,ImportProject,SaveProject,SaveAsProject,SaveAllProjects,CloseProject,Quit,FullScreen,"
    "Iconify,"
    "LayerScribblesActivateApplyChanges,LayerScribblesInactivateApplyChanges,LayerScribblesToggleApplyChanges,"
    "LayerRecomputeExposure,LayerRecomputeExposureThreshold,LayerRename,LayerRenameInstance,"
    "LayerRenameInstancesReset,LayerRenameAllInstances,LayerRenameInstancesSmart,InsertImageProject,"
    "AppendImageProject,DuplicateImageProject,ProjectDuplicate,PrevProject,NextProject,LayerRight,LayerLeft,LayerUp,"
    "LayerDown,LayerLeftSelection,LayerRightSelection,LayerUpSelection,LayerDownSelection,DisplayAllLayer,"
    "AddInstances,RemoveInstances,RemoveInstanceKey,SelectInstance,AddInstanceProject,InstanceModeRepeat,"
    "InstanceModePingPong,InstanceModeRandom,Layer Blending Mode Color,Layer Blending Mode Behind,"
    "Layer Blending Mode Erase,Layer Blending Mode Shade,Layer Blending Mode Light,Layer Blending Mode Colorize,"
    "Layer Blending Mode Hue,Layer Blending Mode Saturation,Layer Blending Mode Value,Layer Blending Mode Add,"
    "Layer Blending Mode Sub,Layer Blending Mode Multiply,Layer Blending Mode Screen,Layer Blending Mode Replace,"
    "Layer Blending Mode Copy,Layer Blending Mode Difference,Layer Blending Mode Divide,Layer Blending Mode Overlay,"
    "Layer Blending Mode Light2,Layer Blending Mode Shade2,Layer Blending Mode HardLight,"
    "Layer Blending Mode SoftLight,Layer Blending Mode GrainExtract,Layer Blending Mode GrainMerge,"
    "Layer Blending Mode Sub2,Layer Blending Mode Darken,Layer Blending Mode Lighten,BookmarkSet,BookmarkClear,"
    "BookmarkClearAll,BookmarkToggle,BookmarkNext,BookmarkPrev,"
    "ImageMarkSet,ImageMarkSet2,ImageMarkSet3,ImageMarkSet4,ImageMarkSet5,ImageMarkSet6,ImageMarkSet7,ImageMarkSet8,"
    "ImageMarkSet9,ImageMarkSet10,ImageMarkSet11,ImageMarkSet12,ImageMarkClear,ImageMarkToggle,ImageMarkClearAll,"
    "ImageMarkNext,ImageMarkNext1,ImageMarkNext2,"
    "ImageMarkNext3,ImageMarkNext4,ImageMarkNext5,ImageMarkNext6,ImageMarkNext7,ImageMarkNext8,ImageMarkNext9,"
    "ImageMarkNext10,ImageMarkNext11,ImageMarkNext12,ImageMarkNextCurrent,ImageMarkPrev,ImageMarkPrev1,"
    "ImageMarkPrev2,ImageMarkPrev3,ImageMarkPrev4,ImageMarkPrev5,ImageMarkPrev6,ImageMarkPrev7,ImageMarkPrev8,"
    "ImageMarkPrev9,ImageMarkPrev10,ImageMarkPrev11,ImageMarkPrev12,ImageMarkPrevCurrent,Help,SaveImageToClipboard,"
    "NewLayerPresetPanel,CloseWindow,TWainAcquire,NextCursorShape,OpenSettingsPanel,"
    "OpenDisplayOptionPanel,About,"
    "ConfigureKeyboard,"
    "OpenProjectSize,"
    "OpenMainPanel,CloseMainPanel,ToggleCutBrush,"
    "CloseDisplayOptionPanel,ToggleShowStencil,ToggleShowSelection,ToggleShowPaper,ToggleShowCamera,"
    "ToggleFollowCamera,ToggleLayerAttenuation,TogglePTrans,"
    "PicBColor,ToggleStencil,ToggleDisplayTool,ToggleLineSmoothing,ActivateLineSmoothing,InactivateLineSmoothing,"
    "ToggleLineSmoothingRealtime,ActivateLineSmoothingRealtime,InactivateLineSmoothingRealtime,ChangeHealing,"
    "ToggleLineSmoothingHud,ActivateLineSmoothingHud,InactivateLineSmoothingHud,SwapABPen,SubHue,AddHue,SubSat,"
    "AddSat,SubLum,AddLum,SubRed,AddRed,SubGreen,AddGreen,SubBlue,AddBlue,"
    "OpenUndoPanel,CloseUndoPanel,ToggleUndoPanel,"
    "ToggleBackgroundMode,BackgroundModeNone,BackgroundModeColor,BackgroundModeCheck,"
    "OpenConnectionSettingsPanel,LighttableActivate,LighttableInactivate,LighttableToggle,"
    "OpenPreviewSetPanel,ClosePreviewSetPanel,OpenVideoInPanel,CloseVideoInPanel,"
    "OpenCoordinates,CloseCoordinates,"
    "ToggleTimeLineImageTimeCode,LayerFitKey,LayerFitSound,"
    "ToggleTimeLineRatioIn,ToggleTimeLineRatioOut,LayerFitProject,LayerFitSelection,LayerFitLayer,LayerFitImage,"
    "LayerFitHandle,TLNoteToggleHud,TLNoteShowHud,TLNoteHideHud,"
    "OpenTimeLinePanel,TLNoteToggle,TLNotesOpen,TLNotesClose,TLAudioToggle,TLAudioOpen,TLAudioClose,LoadSound,"
    "PlayPreview,PlayPreviewCurrentFrame,PlayPreviewReturnHome,PlayPreviewCurrentFrameReturnHome,StopPreview,"
    "PlayPrevious,TogglePlayWithCamera,PlayWithCameraOn,PlayWithCameraOff,SetMarkIn,ToggleMarkIn,GotoMarkIn,"
    "SetMarkOut,ToggleMarkOut,GotoMarkOut,ImageMarkFlip,ImageMarkFlip1,ImageMarkFlip2,ImageMarkFlip3,ImageMarkFlip4,"
    "ImageMarkFlip5,ImageMarkFlip6,ImageMarkFlip7,ImageMarkFlip8,ImageMarkFlip9,ImageMarkFlip10,ImageMarkFlip11,"
    "ImageMarkFlip12,ImageMarkFlipCurrent,"
    "ZoomShake,ZoomBlackPreview,HideShowWindows,NextZoomWindows,PrevZoomWindows,AudioScrubNever,AudioScrubScrub,"
    "AudioScrubAlways,AudioScrubToggle,AudioMuteOn,AudioMuteOff,AudioMuteToggle,"
    "GuidelineAddGrid,GuidelineAddMarks,GuidelineRemoveAll,GuidelineGlobalVisibleOn,GuidelineGlobalVisibleOf,"
    "GuidelineAddVanishPoint1,GuidelineAddVanishPoint2,GuidelineAddVanishPoint3,GuidelineAddVanishPoint1FromLines,"
    "GuidelineAddVanishPoint2FromLines,GuidelineAddVanishPoint3FromLines,GuidelineAddLineAngle,GuidelineAddSegment,"
    "GuidelineAddCircle,GuidelineAddEllipse,GuidelineAddImage,GuidelineAddFieldChart,GuidelineAddAnimatorField,"
    "GuidelineAddSafeArea,GuidelineEdit,OpenGuidelinePanel,CloseGuidelinePanel,"
    "OpenLibraryImagePanel,CloseLibraryImagePanel,"
    "GuidelineGlobalVisibleToggle,GuidelineVisibleAll,GuidelineInvisibleAll,GuidelineToggleVisible,"
    "GuidelineGlobalSnapOn,GuidelineGlobalSnapOf,GuidelineGlobalSnapToggle,GuidelineSnapAll,GuidelineUnsnapAll,"
    "GuidelineToggleSnap,GuidelineCollapseAll,GuidelineUncollapseAll,GuidelineToggleCollapse,"
    "GuidelineAssistPrevious,GuidelineAssistNext,"
    "OpenMixer,CloseMixer,OpenProjectPanel,OpenXSheetPanel,ReqBinLeftPin,ReqBinLeftUnpin,ReqBinLeftToggle,"
    "ReqBinRightPin,ReqBinRightUnpin,ReqBinRightToggle,LayerPanelPin,LayerPanelUnpin,LayerPanelToggle,ReqBinPinAll,"
    "ReqBinUnpinAll,ReqBinToggleAll,Room1,Room2,Room3,Room4,"
    "StoryboardDrawingDuplicate,StoryboardDrawingSplit,StoryboardDrawingNew,StoryboardDrawingNewBefore,"
    "StoryboardDrawingRemove,StoryboardDrawingToggleVisibility,StoryboardDrawingShow,StoryboardDrawingHide,"
    "StoryboardShotDuplicate,StoryboardShotNew,StoryboardShotNewBefore,StoryboardShotRemove,StoryboardShotSplit,"
    "StoryboardShotJoin,StoryboardDrawingNext,StoryboardDrawingNextSelection,StoryboardDrawingPrev,"
    "StoryboardDrawingPrevSelection,StoryboardDrawingFirst,StoryboardDrawingFirstSelection,StoryboardDrawingLast,"
    "StoryboardDrawingLastSelection,StoryboardShotNext,StoryboardShotNextSelection,StoryboardShotPrev,"
    "StoryboardShotPrevSelection,StoryboardShotHead,StoryboardShotHeadSelection,StoryboardShotTail,"
    "StoryboardShotTailSelection,StoryboardNewFromSelectedDrawings,StoryboardCopyCurrentClip,"
    "OpenLTPanel,CloseLTPanel,OutOfPegReset,OutOfPegNext,OutOfPegPrev,ShowPage,FlipPageX,FlipPageY,FlipPageXY,"
    "ToggleScribblesExclude,"
    "ReplaceCBrush,ChangeBrushHandle,MoveBrushHandle,RotateBrush,SelectResizeBrush,OptimizeSourceBrush,"
    "AnimBrushNextImage,AnimBrushPrevImage,AnimBrushNextImageLoop,AnimBrushPrevImageLoop,ToggleStamp,"
    "OpenPathManagerPanel,ClosePathManagerPanel,OpenPixelTrackerPanel,";
// The panel toggles.
const char* const kPanelToggleRows =
    "ToggleMainPanel,TogglePalettePanel,ToggleToolPanel,ToggleMixer,ToggleLTPanel,ToggleRemotePanel,"
    "ToggleNavigatorPanel,ToggleEffectPanel,ToggleLibraryImagePanel,ToggleGuidelinePanel,ToggleShareServicesPanel,"
    "ToggleCoordinates,ToggleGradient,ToggleDisplayOptionPanel,ToggleMenuPaper,TogglePathManagerPanel,"
    "TogglePreviewSetPanel,ToggleShapeSettingsPanel,ToggleAnimatorToolBox,ToggleVideoInPanel,ToggleVideoOutPanel,";

// Splits at commas and keeps blanks, so "Drawing Mode 1" stays one name. A name is stored when its
// comma is reached, which means a list must end with a comma: "Undo,Help," gives two names, while
// "Undo,Help" gives just "Undo". Two commas in a row would give an empty name.
std::vector<std::string> SplitNames(const char* text) {
    std::vector<std::string> names;
    std::string name;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == ',') {
            names.push_back(name);
            // Without this the next name would be appended to the one just stored, turning
            // "Undo,Help," into "Undo" and "UndoHelp".
            name.clear();
        } else {
            name += *c;
        }
    }
    return names;
}

// Holds the last text sent to the info bar; a later message replaces it. The fixture empties it
// before a test, so an empty text at the end means that nothing was reported.
std::u16string gTableInfoBar;

// Has the signature that the setInfoBarText hook expects; the second text and the flag are
// ignored. The text is copied into the global because the reference is good for the length of the
// call, while the tests read it later.
void RecordInfoBar(const cWString& text, const cWString&, bool) {
    gTableInfoBar = std::u16string(text.View());
}

// Read before anything builds the table in this process: the rows as stored.
TEST(BuiltInActions, NamesInStoredOrderWithTheirTextIds) {
    // The position of a name in this list is also the expected row index, from which the expected
    // text id is worked out below. Inserting a name in the middle therefore shifts the expected
    // ids of the names behind it.
    const std::vector<std::string> names = SplitNames(kStoredNames);
    // Has to stop the test on failure, because the loop below uses the row index on this vector
    // without a bounds check.
    ASSERT_EQ(names.size(), size_t(kBuiltInActionCount));
    struct cFirst {
        const char* name;
        uint32_t textId;
    };
    // The first five rows have text ids outside the regular numbering, so they are written out.
    // From index 5 on the id is 45000 plus the index: RedoFXStack at index 5 has 45005, Help at
    // index 14 has 45014.
    const cFirst kFirst[] = {
        {"RightClick", 20015}, {"MultiRedo", 20283}, {"Undo", 20280}, {"RedoProject", 20285}, {"UndoProject", 20284},
    };
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(BuiltInActionTable[i].name, kFirst[i].name);
        EXPECT_EQ(BuiltInActionTable[i].textId, kFirst[i].textId);
    }
    // Both sets drop duplicates. Their sizes reach the row count after the loop only if no text id
    // and no lower-case name occurred twice.
    std::set<uint32_t> ids;
    std::set<std::string> lowerNames;
    for (int32_t i = 0; i < kBuiltInActionCount; ++i) {
        const cActionEntry& row = BuiltInActionTable[i];
        // Adds the expected name to the failure messages of this pass, since most checks below
        // would otherwise print bare numbers or pointers.
        SCOPED_TRACE(names[size_t(i)]);
        // Compares the characters, not the pointers, because one side is a std::string. The match
        // is exact, so odd spellings and capitals such as UndoFXSTack are part of what is checked.
        EXPECT_EQ(row.name, names[size_t(i)]);
        if (i >= 5) {
            EXPECT_EQ(row.textId, 45000u + uint32_t(i));
        }
        // 0 is the text id of button rows and registered rows, which bring their own label.
        // ListUngroupedActions also passes over rows with id 0, so a built-in row with 0 would be
        // missing from its result.
        EXPECT_NE(row.textId, 0u);
        // A built-in row is run through its handler, so a row without an operation of its own
        // still needs one: it gets ActionNotAvailable rather than null.
        EXPECT_NE(row.handler, nullptr);
        EXPECT_EQ(row.kind, kActionBuiltIn);
        EXPECT_EQ(row.expanded, 0);
        ids.insert(row.textId);
        // Works on a copy, because the names in the table are constant texts. The cast to unsigned
        // char in the loop is needed as std::tolower accepts only values of that range or EOF, and
        // a plain char may be negative.
        std::string lower = row.name;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        lowerNames.insert(lower);
    }
    EXPECT_EQ(ids.size(), size_t(kBuiltInActionCount));
    // Lookup ignores ASCII case and answers with the first match, so of two built-in names that
    // differ in case alone the second could not be reached by name.
    EXPECT_EQ(lowerNames.size(), size_t(kBuiltInActionCount)); // unique without regard to case
    // The array has one element more than the row count, and index 779 is the end row. Code that
    // walks the table without a count stops at its null name, as the loop in the last test here
    // does.
    const cActionEntry& end = BuiltInActionTable[kBuiltInActionCount];
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.handler, nullptr);
    EXPECT_EQ(end.textId, 0u);
}

// Ties the two lists above to the handlers. When a row gets an operation of its own, its name has
// to be added to one of the lists, or this test fails.
TEST(BuiltInActions, OnlyRowsWithoutAnOperationRunTheSharedHandler) {
    // Joins both lists. A set keeps one copy of a repeated name, so its size equals the sum of the
    // two list sizes only if no name is repeated within a list or across them.
    std::set<std::string> built;
    for (const std::string& name : SplitNames(kBuiltRows))
        built.insert(name);
    for (const std::string& name : SplitNames(kPanelToggleRows))
        built.insert(name);
    // no name listed twice
    ASSERT_EQ(built.size(), SplitNames(kBuiltRows).size() + SplitNames(kPanelToggleRows).size());
    int32_t shared = 0;
    for (int32_t i = 0; i < kBuiltInActionCount; ++i) {
        const cActionEntry& row = BuiltInActionTable[i];
        // Compares function addresses: a row counts as shared only if it points at
        // ActionNotAvailable itself. A handler of its own that merely shows the same message would
        // not count.
        const bool isShared = row.handler == ActionNotAvailable;
        // Works in both directions: a listed row must have its own handler, and a row that is not
        // listed must have the shared one.
        EXPECT_EQ(isShared, built.count(row.name) == 0) << row.name;
        // Adds 1 for a shared row and 0 otherwise, through the conversion from bool.
        shared += isShared;
    }
    // Catches a listed name that matches no row, which the loop cannot notice because it walks the
    // rows and not the lists. With one misspelled name, the row it was meant for counts as shared,
    // and the count ends up one higher than expected here.
    EXPECT_EQ(shared, kBuiltInActionCount - int32_t(built.size()));
}

// The group is used for submenus and for finding labels that lack one, so the cases concentrate on
// where the cut falls and which blanks go: those before the first colon and those after it.
TEST(ActionLabels, SplitIntoGroupAndItem) {
    struct cCase {
        const char16_t* label;
        const char16_t* group;
        const char16_t* item;
    };
    // In "Layer   :   New" the blanks on both sides of the colon go, which leaves "Layer" and
    // "New". In "A : b : c" the cut is at the first colon and the second stays in the item. A
    // colon at the very start gives an empty group, one at the very end an empty item. A label
    // without a colon is all item.
    const cCase kCases[] = {
        {u"Panel : Button", u"Panel", u"Button"},
        {u"Layer:New layer", u"Layer", u"New layer"},
        {u"Layer   :   New", u"Layer", u"New"},
        {u"No group", u"", u"No group"},
        {u"", u"", u""},
        {u"A : b : c", u"A", u"b : c"}, // only the first colon splits
        {u": item", u"", u"item"},
        {u"group :", u"group", u""},
        {u"TODO:TODO [20015]", u"TODO", u"TODO [20015]"},
    };
    for (const cCase& c : kCases) {
        // Both outputs start with old text to prove that SplitActionLabel replaces them. With "No
        // group" the group has to come back empty, which a function that leaves the group alone
        // when there is no colon would fail.
        cWString group(u"stale");
        cWString item(u"stale");
        SplitActionLabel(cWString(c.label), group, item);
        // The View is copied into a std::u16string so that the comparison with the expected
        // literal is by content. The narrowed label in the message tells which case failed.
        EXPECT_EQ(std::u16string(group.View()), c.group) << Narrow(cWString(c.label));
        EXPECT_EQ(std::u16string(item.View()), c.item) << Narrow(cWString(c.label));
    }
}

// The sort of the table rests on this comparison, and so does the answer to a name that several
// rows share, since the first row in sorted order wins.
TEST(ActionLabels, CompareByLabelOrNameWithoutCase) {
    cWString apple(u"apple");
    cWString appleUpper(u"APPLE");
    cWString banana(u"Banana");
    struct cCase {
        const char* nameA;
        cWString* labelA;
        const char* nameB;
        cWString* labelB;
        // Just the sign is expected, because the size of the result is not part of the contract.
        int32_t sign;
    };
    // The names "x" and "y" are there to mislead: "x" with Banana against "y" with apple must give
    // 1, although the names alone would give -1. With apple against APPLE the result is 0, so the
    // names do not break a tie either. In the last case "apple" is a prefix of "APPLEs", and the
    // shorter text comes first.
    const cCase kCases[] = {
        {"x", &apple, "y", &banana, -1},      {"x", &banana, "y", &apple, 1},
        {"x", &apple, "y", &appleUpper, 0},   // case is ignored
        {"apple", nullptr, "y", &banana, -1}, // a row without label compares by its name
        {"BANANA", nullptr, "y", &banana, 0}, {"Zed", nullptr, "alpha", nullptr, 1},
        {"x", &apple, "APPLEs", nullptr, -1},
    };
    for (const cCase& c : kCases) {
        // The values follow the member order of cActionEntry: name, handler, text id, label, kind,
        // expanded. The labels point at the local texts above, which the rows merely borrow, as
        // rows of kind 0 do not own their label.
        const cActionEntry a{c.nameA, nullptr, 0, c.labelA, kActionBuiltIn, 0};
        const cActionEntry b{c.nameB, nullptr, 0, c.labelB, kActionBuiltIn, 0};
        const int32_t result = CompareActionLabels(a, b);
        // Reduces the result to -1, 0 or 1. A result of 25 gives 1 - 0 = 1, a result of -3 gives 0
        // - 1 = -1, and 0 stays 0.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.nameA << " / " << c.nameB;
    }
}

// Counts the runs of all entries together, next to the separate counter of each entry. It shows
// whether a call ran something other than the entry a test looks at.
int32_t gRuns = 0;
// The callable used for registered entries. The owner must point to an int32_t that outlives the
// run, as it is written to without a null check; an entry with a null owner may be registered but
// must not be run.
void CountRun(void* owner) {
    ++*static_cast<int32_t*>(owner);
    ++gRuns;
}

// The identifiers handed to the runButton hook, in the order of the presses and in the spelling
// the hook received. Tests compare the whole list, so an extra press shows up too.
std::vector<std::u16string> gPressedButtons;

// The two identifiers differ in their last digit alone, so a lookup that compared just a part of
// the text would mix them up. They are stored in lower case, which lets a test look one up in
// capitals.
constexpr const char16_t* kButtonA = u"0a1b2c3d-0000-4000-8000-00000000000a";
constexpr const char16_t* kButtonB = u"0a1b2c3d-0000-4000-8000-00000000000b";

// The table in use, the registry and both sets of hooks are shared by the whole process. This
// fixture puts them back after a test, so tests that use it can rely on the built-in table being
// in use when they start.
class ActionTableInUse : public ::testing::Test {
protected:
    // Clears what earlier tests recorded and installs the info-bar recorder. It does not build a
    // table: a test that needs button rows or registered rows first installs its hooks and entries
    // and then builds.
    void SetUp() override {
        gRuns = 0;
        gTableInfoBar.clear();
        gPressedButtons.clear();
        // Of the main-window hooks only the info bar is set here; the others keep their default
        // values.
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = RecordInfoBar;
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
    }
    void TearDown() override {
        // Puts the built-in table back in use, so that the next test does not start with rows made
        // from this test's buttons and entries.
        FreeActionTable();
        SetCustomPanelButtonHooks({});
        // The registry does not own its entries, and those of the tests are locals of the test
        // body, already destroyed when this runs. Their addresses must not stay behind, or a later
        // build or run would follow them. Popping from the end empties the registry whatever the
        // test left in it.
        while (GetRegisteredActions().Count() > 0)
            GetRegisteredActions().PopLast();
        nBase::nUserInteraction::SetMainWindowHooks({});
    }

    // Compares neighbours, which is enough for the whole order as the comparison is transitive.
    // Equal labels may stand next to each other. The bound i + 1 < count keeps the end row, whose
    // name is null, out of the comparison; a table of no or one row counts as sorted.
    static bool IsSorted() {
        const cActionEntry* table = GetActionTable();
        for (int32_t i = 0; i + 1 < GetActionCount(); ++i) {
            if (CompareActionLabels(table[i], table[i + 1]) > 0)
                return false;
        }
        return true;
    }
};

// Has to be called before the build, because the button rows are made from what these hooks
// report. The labels share the group "Panel", and each button can be told from the other by its
// item.
void InstallTwoButtons() {
    cCustomPanelButtonHooks hooks;
    hooks.getButtonIds = [] { return std::vector<cWString>{cWString(kButtonA), cWString(kButtonB)}; };
    // Any identifier other than the first gets the second label, so this hook does not notice a
    // wrong identifier; the recorded presses do.
    hooks.getButtonLabel = [](const cWString& id) {
        return id == kButtonA ? cWString(u"Panel : First") : cWString(u"Panel : Second");
    };
    // Copies the identifier, since the reference need not outlive the call.
    hooks.runButton = [](const cWString& id) { gPressedButtons.emplace_back(id.View()); };
    SetCustomPanelButtonHooks(hooks);
}

// Walks through one whole life of a heap table without buttons or registered entries: built-in
// table, rebuild, lookups, free, and a second free.
TEST_F(ActionTableInUse, RebuildLabelsSortsAndFreesBackToTheBuiltInTable) {
    // Compares the table's address, not its contents, to tell the stored array from a heap copy.
    // The same kind of check is repeated after the build and after the free.
    EXPECT_EQ(GetActionTable(), BuiltInActionTable);
    RebuildActionTable();
    ASSERT_NE(GetActionTable(), BuiltInActionTable);
    // With no buttons and no registered entries, the heap table has exactly the built-in rows.
    EXPECT_EQ(GetActionCount(), kBuiltInActionCount);
    EXPECT_TRUE(IsSorted());
    // The end row must stay behind the last row after sorting. Had it been sorted along with the
    // others, code that stops at a null name would miss rows.
    EXPECT_EQ(GetActionTable()[GetActionCount()].name, nullptr);
    // No localised texts are loaded here: every built-in label is the placeholder with the row's own id.
    EXPECT_EQ(std::u16string(FindActionLabel("rightclick").View()), u"TODO:TODO [20015]");
    // Help is stored at index 14, hence text id 45000 + 14 = 45014. Sorting moves the row, but its
    // text id and label move with it.
    EXPECT_EQ(std::u16string(FindActionLabel("Help").View()), u"TODO:TODO [45014]");
    // An unknown name and a null name both give the empty text, so a caller can use the returned
    // reference without a check of its own.
    EXPECT_TRUE(FindActionLabel("NoSuchAction").IsEmpty());
    EXPECT_TRUE(FindActionLabel(nullptr).IsEmpty());
    // Differs from FindActionLabel when nothing matches: GetActionLabel hands back the name it was
    // given, so a caller has something to show. The first call also shows that the case of the
    // name does not matter here either.
    EXPECT_EQ(std::u16string(GetActionLabel(cWString(u"UNDO")).View()), u"TODO:TODO [20280]");
    EXPECT_EQ(std::u16string(GetActionLabel(cWString(u"NoSuchAction")).View()), u"NoSuchAction");
    // Collects the names by index to show that sorting only moved rows. A lost or doubled row
    // would leave fewer than 779 different names.
    std::set<std::string> seen;
    for (int32_t i = 0; i < GetActionCount(); ++i)
        seen.insert(Narrow(GetActionNameAt(i)));
    EXPECT_EQ(seen.size(), size_t(kBuiltInActionCount));

    FreeActionTable();
    EXPECT_EQ(GetActionTable(), BuiltInActionTable);
    EXPECT_EQ(GetActionCount(), kBuiltInActionCount);
    // The built-in rows keep their stored order and their labels.
    EXPECT_STREQ(BuiltInActionTable[0].name, "RightClick");
    // Freeing the heap table must leave the labels of built-in rows alone, as it releases names
    // and labels only for rows of kind 1 and 2. The build leaves the label in the stored row as
    // well, so the lookup below still finds it with the built-in table in use.
    ASSERT_NE(BuiltInActionTable[0].label, nullptr);
    EXPECT_EQ(std::u16string(FindActionLabel("RightClick").View()), u"TODO:TODO [20015]");
    FreeActionTable(); // with the built-in table in use: nothing to do
    EXPECT_EQ(GetActionTable(), BuiltInActionTable);
}

// Follows button rows and registered rows through their life: built, found, run, left over after
// unregistering, and gone after the next build.
TEST_F(ActionTableInUse, CustomPanelButtonsAndRegisteredEntriesGetRows) {
    InstallTwoButtons();
    // Declared before the entry that keeps its address as owner, so the counter lives longer than
    // the entry.
    int32_t flips = 0;
    cGUID flipId;
    // An identifier that failed to parse would make the lookups by text below meaningless, so the
    // test stops here in that case.
    ASSERT_TRUE(flipId.FromText("11111111-2222-4333-8444-555555555555"));
    cRegisteredAction flip(flipId, cWString(u"Flips : Flip 1"), CountRun, &flips);
    RegisterAction(&flip);
    RegisterAction(&flip); // the same pointer is registered once
    EXPECT_EQ(GetRegisteredActions().Count(), 1);
    // Must come after the hooks and the registration, because neither of them touches the table in
    // use.
    RebuildActionTable();
    // 779 built-in rows, two buttons and one registered entry give 782. The second registration of
    // the same pointer must not add a row.
    EXPECT_EQ(GetActionCount(), kBuiltInActionCount + 3);
    EXPECT_TRUE(IsSorted());
    // The row is named by the button's lower-case identifier and is found with capitals. A
    // registered entry is found by the plain text form of its identifier, without braces.
    EXPECT_EQ(std::u16string(FindActionLabel("0A1B2C3D-0000-4000-8000-00000000000A").View()), u"Panel : First");
    EXPECT_EQ(std::u16string(FindActionLabel("11111111-2222-4333-8444-555555555555").View()), u"Flips : Flip 1");

    // One list with both kinds of row that have no handler: the button goes through the runButton
    // hook and the registered entry through the registry. The blank after the comma must not
    // become part of the second name.
    RunActionList("0a1b2c3d-0000-4000-8000-00000000000b, 11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(gPressedButtons, (std::vector<std::u16string>{kButtonB}));
    EXPECT_EQ(flips, 1);
    // Runs the entry by its identifier directly, without going through the table, so the counter
    // goes from 1 to 2.
    RunRegisteredAction(flipId);
    EXPECT_EQ(flips, 2);

    // Gone after the build: the row stays until the next build and runs nothing; after it the name matches nothing.
    UnregisterAction(&flip);
    EXPECT_EQ(GetRegisteredActions().Count(), 0);
    // The leftover row still matches the name, but running it looks the identifier up in the
    // registry, where the entry no longer is. This is why a table that has become out of date does
    // not call an entry that was removed.
    RunActionList("11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(flips, 2);
    // Shows that the row is really still there, so the unchanged counter above comes from the
    // registry and not from a name that failed to match.
    EXPECT_FALSE(FindActionLabel("11111111-2222-4333-8444-555555555555").IsEmpty());
    RebuildActionTable();
    // The two buttons remain, 779 + 2 = 781, and the row of the removed entry is gone.
    EXPECT_EQ(GetActionCount(), kBuiltInActionCount + 2);
    EXPECT_TRUE(FindActionLabel("11111111-2222-4333-8444-555555555555").IsEmpty());
    EXPECT_TRUE(gTableInfoBar.empty()); // nothing of this reports anything
}

// Uses the registry alone: no table is built, since RunRegisteredAction takes an identifier and
// not a row name.
TEST_F(ActionTableInUse, RegistryRunsTheFirstEntryWithTheIdentifier) {
    int32_t first = 0;
    int32_t second = 0;
    // The two identifiers differ in their last digit, e against f, so the whole identifier has to
    // be compared.
    cGUID id;
    ASSERT_TRUE(id.FromText("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"));
    cGUID other;
    ASSERT_TRUE(other.FromText("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeef"));
    // Two entries may share one identifier: registration refuses the same pointer twice, not the
    // same identifier. Each has its own counter, so the test can tell which one ran.
    cRegisteredAction a(id, cWString(u"a"), CountRun, &first);
    cRegisteredAction b(id, cWString(u"b"), CountRun, &second);
    RegisterAction(&a);
    RegisterAction(&b);
    RunRegisteredAction(id);
    RunRegisteredAction(other); // no entry: nothing
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // With the first entry removed, the second becomes the first one with that identifier and
    // answers from then on.
    UnregisterAction(&a);
    RunRegisteredAction(id);
    EXPECT_EQ(second, 1);
    // One run of each entry gives 2. The call with the unknown identifier would have raised this
    // number if it had run one of them.
    EXPECT_EQ(gRuns, 2);
}

// Custom-panel buttons whose names collide with each other and with a built-in row, told apart by their labels.
const char16_t* const kCollidingButtons[][2] = {
    {u"Undo", u"A : button named like a built-in row"}, // sorts before every built-in placeholder label
    {u"Dup-Name", u"B : second"},
    {u"DUP-name", u"B : first"},
    {u"\u00C4rger", u"C : beyond ASCII"},
};

// Reports the buttons in the order of the array above. That order matters later: it decides which
// of the two "dup-name" buttons comes first when the table is built without a sort.
void InstallCollidingButtons() {
    cCustomPanelButtonHooks hooks;
    hooks.getButtonIds = [] {
        std::vector<cWString> ids;
        for (const auto& button : kCollidingButtons)
            ids.emplace_back(button[0]);
        return ids;
    };
    // The identifier has to match exactly, case included. "Dup-Name" and "DUP-name" are two
    // different buttons here, and a match without regard to case would give both the label "B :
    // second".
    hooks.getButtonLabel = [](const cWString& id) {
        for (const auto& button : kCollidingButtons)
            if (id == button[0])
                return cWString(button[1]);
        // An identifier that is not in the array gets an empty label.
        return cWString();
    };
    hooks.runButton = [](const cWString& id) { gPressedButtons.emplace_back(id.View()); };
    SetCustomPanelButtonHooks(hooks);
}

// The label of the row a name finds, or "-" when it finds none.
std::string FoundLabel(const char* name) {
    // Goes through FindActionRow, so the tests below check the name index and not a search of
    // their own.
    const cActionEntry* row = FindActionRow(name);
    if (row == nullptr)
        return "-";
    // A row that has not been given a label yet is shown by its name, in the same way as
    // CompareActionLabels treats it.
    return row->label != nullptr ? Narrow(*row->label) : std::string(row->name);
}

// Several rows may share a name, and the answer then depends on the order of the table in use. The
// test covers the built-in table, a sorted heap table and an unsorted one, so the index has to
// follow each change of table.
TEST_F(ActionTableInUse, NamesFindTheFirstRowOfTheirNameWithoutRegardToAsciiCase) {
    // The built-in table before any build, and again once the heap table is freed.
    for (int32_t pass = 0; pass < 2; ++pass) {
        // The second pass comes after a build and a free. An index left over from the heap table
        // would then return addresses in freed memory instead of rows of the built-in table.
        ASSERT_EQ(GetActionTable(), BuiltInActionTable);
        EXPECT_EQ(FindActionRow("rightCLICK"), &BuiltInActionTable[0]);
        // A name must match in full: one letter less, one letter more, an empty name and a null
        // name all find nothing.
        EXPECT_EQ(FindActionRow("RightClic"), nullptr);
        EXPECT_EQ(FindActionRow("RightClickX"), nullptr);
        EXPECT_EQ(FindActionRow(""), nullptr);
        EXPECT_EQ(FindActionRow(nullptr), nullptr);
        // Gives the second pass a built-in table that was out of use in between. The loop also
        // ends with the built-in table in use, ready for the buttons and entries below.
        RebuildActionTable();
        FreeActionTable();
    }

    InstallCollidingButtons();
    int32_t firstRuns = 0;
    int32_t secondRuns = 0;
    cGUID id;
    ASSERT_TRUE(id.FromText("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"));
    // The names tell the label order, not the order of registration. This entry is registered
    // first, but its label starts with Z, so its row comes after that of the other entry. The
    // registry and the table therefore disagree on which of the two is first, and the checks below
    // depend on that.
    cRegisteredAction later(id, cWString(u"Z : later label"), CountRun, &secondRuns);
    cRegisteredAction earlier(id, cWString(u"Y : earlier label"), CountRun, &firstRuns);
    RegisterAction(&later);
    RegisterAction(&earlier);
    RebuildActionTable();
    ASSERT_TRUE(IsSorted());
    const struct {
        const char* name;
        std::string label; // of the row found, "-" for none
    } kCases[] = {
        {"undo", "A : button named like a built-in row"}, // the button sorts first and answers
        {"dup-name", "B : first"},                        // two buttons of one name: the first in table order
        {"DUP-NAME", "B : first"},
        {"\xC3\x84rger", "C : beyond ASCII"},
        {"\xC3\xA4rger", "-"}, // only ASCII letters are folded
        {"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE", "Y : earlier label"},
        {"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeef", "-"},
        {"Help", "TODO:TODO [45014]"},
        {"Help ", "-"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(FoundLabel(c.name), c.label) << c.name;
    // Every row's name finds the first row of that name in the table's order.
    const cActionEntry* table = GetActionTable();
    // Checks the index against a plain search from the top for all 785 rows: 779 built-in, four
    // buttons and two entries. The inner loop needs no bound, because it stops at row i at the
    // latest, where the name equals itself. For a second row of a shared name the index must give
    // the earlier one.
    for (int32_t i = 0; i < GetActionCount(); ++i) {
        int32_t first = 0;
        while (!EqualsAsciiNoCase(table[first].name, table[i].name))
            ++first;
        EXPECT_EQ(FindActionRow(table[i].name), &table[first]) << table[i].name;
    }
    // The registry runs its first entry of the identifier whichever row names it.
    RunActionList("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee, dup-name, undo");
    // The name finds the row labelled "Y : earlier label", but a registered row is run by its
    // identifier, and the registry's first entry with it is the one labelled Z. Hence the second
    // counter goes up and the first stays at 0.
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(firstRuns, 0);
    // The hook receives the button's own spelling, "DUP-name", and not the "dup-name" written in
    // the list. "undo" presses the button because its row comes before the built-in one.
    EXPECT_EQ(gPressedButtons, (std::vector<std::u16string>{u"DUP-name", u"Undo"}));

    // Removed and rebuilt: the name finds nothing; registered again and rebuilt: it finds its row again.
    UnregisterAction(&later);
    // Both entries have to go. With one of them left, the next build would still make a row for
    // the identifier.
    UnregisterAction(&earlier);
    RebuildActionTable();
    EXPECT_EQ(FoundLabel("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"), "-");
    RunActionList("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
    // The sum is still 1 from the run before, so the list with the unknown name ran neither entry.
    EXPECT_EQ(secondRuns + firstRuns, 1);
    RegisterAction(&earlier);
    RebuildActionTable();
    EXPECT_EQ(FoundLabel("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"), "Y : earlier label");
    RunActionList("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
    // Now the registry has a single entry with this identifier, so the row and the registry agree
    // and the first counter goes up.
    EXPECT_EQ(firstRuns, 1);
    // Built without the sort, the rows keep the order they are gathered in: the built-in row of the name comes first.
    FreeActionTable();
    // Free and build are the steps of RebuildActionTable without its sort, so the rows stay in the
    // order they were gathered.
    BuildActionTable();
    EXPECT_EQ(FindActionRow("UNDO")->kind, kActionBuiltIn);
    // The buttons come in the order the hook reports them, so "Dup-Name" is ahead of "DUP-name"
    // and the answer changes from "B : first" to "B : second".
    EXPECT_EQ(FoundLabel("dup-name"), "B : second");
}

// The leaves of a menu tree: id and the texts of the levels down to the item, joined by ">".
void CollectLeaves(const cAIMenuItem* tree, const std::string& path, std::map<int32_t, std::string>& leaves) {
    for (const cAIMenuItem* item = tree; item->label != nullptr; ++item) {
        // The path is empty at the top level, so no separator is put in front there. Inside
        // "Presets" the leaf "Ink\Paper" becomes "Presets>Ink\Paper".
        const std::string text = path + (path.empty() ? "" : ">") + Narrow(*item->label);
        if (item->children != nullptr)
            CollectLeaves(item->children, text, leaves);
        else
            leaves[item->id] = text;
    }
}

// Menu ids lead back to a row by subtracting the first id, so the test compares the exact set of
// ids and not just the number of items.
TEST_F(ActionTableInUse, MenuGetsOneItemPerLabelledRow) {
    InstallTwoButtons();
    cGUID id;
    ASSERT_TRUE(id.FromText("11111111-2222-4333-8444-555555555555"));
    // The label has both a ':' and a '/', the two characters that are changed on the way into the
    // menu. The owner may be null because the entry is never run in this test.
    cRegisteredAction preset(id, cWString(u"Presets:Ink/Paper"), CountRun, nullptr);
    RegisterAction(&preset);
    RebuildActionTable();
    // Both passes use the same table, so the difference between the menus comes from the flag
    // alone.
    for (const bool builtInOnly : {true, false}) {
        // A new menu in each pass, otherwise the second one would also contain the items of the
        // first.
        cAIMenu menu;
        // The id counts the rows of the whole table, including those left out. If row 3 is a
        // button and only built-in rows are wanted, 1003 is missing and row 4 still gets 1004.
        AddActionsToMenu(menu, 1000, builtInOnly);
        std::map<int32_t, std::string> leaves;
        CollectLeaves(menu.BuildTree(), "", leaves);
        std::set<int32_t> expected;
        for (int32_t i = 0; i < GetActionCount(); ++i) {
            if (!builtInOnly || GetActionTable()[i].kind == kActionBuiltIn)
                expected.insert(1000 + i);
        }
        std::set<int32_t> ids;
        for (const auto& [leafId, text] : leaves)
            ids.insert(leafId);
        // Equal sets mean that no wanted row is missing and no other id was added. The flag in the
        // message tells which pass failed.
        EXPECT_EQ(ids, expected) << builtInOnly;
        // A group and an item become a submenu path; a '/' of the label stays inside its level.
        int32_t presetRow = -1;
        // Looks the row up by kind, since its place depends on the sort. There is one registered
        // entry, so at most one row matches, and the check below stops the test if none does.
        for (int32_t i = 0; i < GetActionCount(); ++i) {
            if (GetActionTable()[i].kind == kActionRegistered)
                presetRow = i;
        }
        ASSERT_GE(presetRow, 0);
        // With built-in rows only, the entry has no item, and the map's operator[] would then
        // insert an empty text and return it.
        if (!builtInOnly) {
            // The '/' of the label must be changed before the ':': "Presets:Ink/Paper" becomes
            // "Presets:Ink\Paper" and then "Presets/Ink\Paper", which is one submenu and one item.
            // In the opposite order the new '/' would be turned into '\' as well and the submenu
            // would be lost.
            EXPECT_EQ(leaves[1000 + presetRow], "Presets>Ink\\Paper");
        }
    }
}

// The one handler gives two messages: with the action's name when it is run from a list, and a
// general one when it is called without a list.
TEST_F(ActionTableInUse, RowsWithoutAnOperationSaySoInTheInfoBar) {
    // The first row that has no operation yet (once every row has one, only the shared handler is left to check).
    const cActionEntry* row = BuiltInActionTable;
    // The end row stops the search: its name is null, and this is tested before the handler.
    while (row->name != nullptr && row->handler != ActionNotAvailable)
        ++row;
    if (row->name != nullptr) {
        // No table has been built in this test, so the name is looked up in the built-in table.
        // The handler takes no argument, so the name in the message has to come from the list run
        // that calls it.
        RunActionList(row->name);
        EXPECT_EQ(Narrow(cWString(gTableInfoBar.c_str())), std::string(row->name) + ": not available yet");
        // Makes sure that the text checked at the end comes from the direct call and is not left
        // over from the list run.
        gTableInfoBar.clear();
    }
    ActionNotAvailable(); // called directly, as a menu does
    // There is no name to report here. After a list run this also shows that the name of the last
    // action does not linger once the list has ended.
    EXPECT_EQ(gTableInfoBar, u"This action is not available yet");
}

} // namespace
