// The editor factory's table: which editor class (and extra constructor argument) each parameter kind gets for its
// editor style.
#include <mutex>

#include "effects/params/parameter.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/editor_channel_range.h"
#include "effects/stack_panel/editor_color.h"
#include "effects/stack_panel/editor_color_range_picker.h"
#include "effects/stack_panel/editor_convolve.h"
#include "effects/stack_panel/editor_line_colorize.h"
#include "effects/stack_panel/editor_multi_color_replacer.h"
#include "effects/stack_panel/editor_vector_grid.h"
#include "effects/stack_panel/enum_editors.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/gradient_font_editors.h"
#include "effects/stack_panel/group_editors.h"
#include "effects/stack_panel/histogram_editors.h"
#include "effects/stack_panel/image_source_editors.h"
#include "effects/stack_panel/misc_editors.h"
#include "effects/stack_panel/number_editors.h"
#include "effects/stack_panel/parameter_editor.h"
#include "effects/stack_panel/point_editors.h"
#include "effects/stack_panel/profile_editors.h"
#include "effects/stack_panel/rotation_editors.h"
#include "effects/stack_panel/sequence_source_editor.h"
#include "effects/stack_panel/slider_editors.h"
#include "effects/stack_panel/text_editors.h"
#include "effects/stack_panel/variation_editors.h"

namespace nFilterStack {

namespace {

// A style and the editor it chooses; a kind's list ends with its default (style -1).
struct cStyleChoice {
    // Compared with the parameter's editor style; -1 matches every style and so must stand last in
    // its list.
    int32_t style;
    // Must equal a registered name letter for letter: MakeParameterGUI looks the maker up by it,
    // and a mismatch leaves the parameter without a line.
    const char* editorClass;
    // Handed to the maker; one made by RegisterParameterGUIClass passes it on only to an editor
    // whose constructor takes a third argument.
    int32_t extra;
};

// Returns the first entry that fits, so the order matters. For an enum group, style 7 passes 2 and
// 3 and takes cParameterCheckBoxGUIGroupEnum with 0, while style 5 has no entry and ends at -1
// with cParameterGUIGroupEnum and 1. N is deduced from the braced list, so entries can be added
// without changing a count.
template <size_t N> cParameterGUIChoice Pick(int32_t style, const cStyleChoice (&choices)[N]) {
    for (const cStyleChoice& choice : choices)
        if (choice.style == style || choice.style == -1)
            return {choice.editorClass, choice.extra};
    // Reached only by a list without a -1 entry; the null name then means no editor.
    return {};
}

cParameterGUIChoice Only(const char* editorClass) {
    return {editorClass, 0};
}

} // namespace

// The type code picks the list and the style picks within it, so one number can choose unrelated
// editors: 2 gives cParameterGUIGroupNoHeader for a group but cParameterTabsGUIGroupEnum for an
// enum group. A style that a kind does not list is not an error: with style 5 a double gets the
// percent editor, while an integer keeps its default one.
cParameterGUIChoice ChooseParameterGUI(int32_t typeCode, int32_t editorStyle) {
    // Tested before the switch so that hiding works for every type code, including codes the
    // switch does not know. The result is still a line, so the parameter's changes keep reaching
    // the group.
    if (editorStyle == kEditorStyleNone)
        return Only("cParameterGUINone");
    const int32_t s = editorStyle;
    switch (typeCode) {
    case kParameterTypeGroup:
        return Pick(s, {{2, "cParameterGUIGroupNoHeader", 0}, {-1, "cParameterGUIGroup", 0}});
    case kParameterTypeGroupBool:
        return Only("cParameterGUIGroupBool");
    case kParameterTypeGroupEnum:
        // Two pairs share a class and differ only in the extra: styles 2 and 8 use the tabs class
        // with 0 and 1, and style 3 and the default use cParameterGUIGroupEnum with 0 and 1.
        return Pick(s, {{2, "cParameterTabsGUIGroupEnum", 0},
                        {3, "cParameterGUIGroupEnum", 0},
                        {7, "cParameterCheckBoxGUIGroupEnum", 0},
                        {8, "cParameterTabsGUIGroupEnum", 1},
                        {-1, "cParameterGUIGroupEnum", 1}});
    case kParameterTypeGroupArray:
        // Both entries name the same class, so style 40 changes only the extra, from 1 to 0.
        return Pick(s, {{40, "cParameterGUIGroupArray", 0}, {-1, "cParameterGUIGroupArray", 1}});
    case kParameterTypeInteger:
        return Only("cParameterIntegerDefaultGUI");
    case kParameterTypeDouble:
        // Style 5 is the percent editor, and 6 and 9 to 24 are the slider classes. Other numbers,
        // such as 7 and 8 from the enum group's list, fall to the default number field.
        return Pick(s, {{5, "cParameterDoublePercentGUI", 0},
                        {6, "cParameterDoubleSliderGUI", 0},
                        {9, "cParameterDoubleSliderTemperatureGUI", 0},
                        {10, "cParameterDoubleSliderMagentaGUI", 0},
                        {11, "cParameterDoubleSliderLumaGUI", 0},
                        {12, "cParameterDoubleSliderRedGUI", 0},
                        {13, "cParameterDoubleSliderGreenGUI", 0},
                        {14, "cParameterDoubleSliderBlueGUI", 0},
                        {15, "cParameterDoubleSliderAlphaGUI", 0},
                        {16, "cParameterDoubleSliderRedToGreenGUI", 0},
                        {17, "cParameterDoubleSliderGreenToBlueGUI", 0},
                        {18, "cParameterDoubleSliderBlueToRedGUI", 0},
                        {19, "cParameterDoubleSliderRedToYellowGUI", 0},
                        {20, "cParameterDoubleSliderYellowToGreenGUI", 0},
                        {21, "cParameterDoubleSliderGreenToCyanGUI", 0},
                        {22, "cParameterDoubleSliderCyanToBlueGUI", 0},
                        {23, "cParameterDoubleSliderBlueToMagentaGUI", 0},
                        {24, "cParameterDoubleSliderMagentaToRedGUI", 0},
                        {-1, "cParameterDoubleDefaultGUI", 0}});
    case kParameterTypeDoubleVariation:
        // This kind does not share the list of the plain double, so a slider style such as 6 gives
        // the default variation editor here.
        return Pick(s,
                    {{41, "cParameterDoubleVariationProfileGUI", 0}, {-1, "cParameterDoubleVariationDefaultGUI", 0}});
    case kParameterTypeBool:
        return Only("cParameterBoolDefaultGUI");
    case kParameterTypeEnum:
        return Pick(s, {{42, "cParameterEnumIconsGUI", 0},
                        {43, "cParameterEnumButtonsGUI", 0},
                        {-1, "cParameterEnumDefaultGUI", 0}});
    case kParameterTypeAngle:
        return Only("cParameterAngleDefaultGUI");
    case kParameterTypeColor:
        return Only("cParameterColorDefaultGUI");
    case kParameterTypeColorUnmultiplied:
        return Only("cParameterColorUnmultipliedDefaultGUI");
    case kParameterTypeColorAlpha:
        return Only("cParameterColorAlphaDefaultGUI");
    case kParameterTypePoint2:
        return Only("cParameterPoint2DefaultGUI");
    case kParameterTypePoint3:
        return Only("cParameterPoint3DefaultGUI");
    case kParameterTypeRotationH:
    case kParameterTypeRotationP:
    case kParameterTypeRotationB:
        return Only("cParameterRotationHPBDefaultGUI");
    case kParameterTypeImageSource:
        return Only("cParameterImageSourceDefaultGUI");
    case kParameterTypeImageChannel:
        return Only("cParameterImageChannelDefaultGUI");
    case kParameterTypeProfile:
        return Only("cParameterProfileDefaultGUI");
    case kParameterTypeGradient:
        return Only("cParameterGradientDefaultGUI");
    case kParameterTypeSeparator:
        return Only("cParameterSeparatorDefaultGUI");
    case kParameterTypeStroke:
        return Only("cParameterStrokeDefaultGUI");
    case kParameterTypeFont:
        return Only("cParameterFontDefaultGUI");
    case kParameterTypeTimeCode:
        return Only("cParameterTimeCodeDefaultGUI");
    case kParameterTypeHistogram:
        return Pick(s, {{25, "cParameterHistogramLumaGUI", 0},
                        {26, "cParameterHistogramRedGUI", 0},
                        {27, "cParameterHistogramGreenGUI", 0},
                        {28, "cParameterHistogramBlueGUI", 0},
                        {29, "cParameterHistogramAlphaGUI", 0},
                        {-1, "cParameterHistogramDefaultGUI", 0}});
    case kParameterTypeSMHRange:
        return Only("cParameterSMHRangeDefaultGUI");
    case kParameterTypeColorChannelRange:
        // The numbers have a gap: 33 has no entry and takes the default class, as does a style
        // below 30 or above 39.
        return Pick(s, {{30, "cParameterColorChannelRangeRedGUI", 0},
                        {31, "cParameterColorChannelRangeGreenGUI", 0},
                        {32, "cParameterColorChannelRangeBlueGUI", 0},
                        {34, "cParameterColorChannelRangeUGUI", 0},
                        {35, "cParameterColorChannelRangeVGUI", 0},
                        {36, "cParameterColorChannelRangeSGUI", 0},
                        {37, "cParameterColorChannelRangeHGUI", 0},
                        {38, "cParameterColorChannelRangeNoneGUI", 0},
                        {39, "cParameterColorChannelRangeHWheelGUI", 0},
                        {-1, "cParameterColorChannelRangeDefaultGUI", 0}});
    case kParameterTypeColorRangePicker:
        return Only("cParameterColorRangePickerDefaultGUI");
    case kParameterTypePointGrid3:
        return Only("cParameterPointGrid3DefaultGUI");
    case kParameterTypeSequenceSource:
        // One class serves both entries: style 44 passes 0, and any other style that gets here
        // passes 1.
        return Pick(s, {{44, "cParameterSequenceSourceDefaultGUI", 0}, {-1, "cParameterSequenceSourceDefaultGUI", 1}});
    case kParameterTypePreviewPanel:
        return Only("cParameterPreviewPanelDefaultGUI");
    case kParameterTypeWString:
        return Only("cParameterWStringDefaultGUI");
    case kParameterTypeAction:
        // The default repeats the choice of style 45, so an action with an unlisted style gets the
        // menu class.
        return Pick(s, {{45, "cParameterActionMenuGUI", 0},
                        {46, "cParameterActionButtonsGUI", 0},
                        {47, "cParameterActionButtonsToggleExclusiveGUI", 0},
                        {48, "cParameterActionIconsGUI", 0},
                        {-1, "cParameterActionMenuGUI", 0}});
    case kParameterTypeQuaternion:
        return Only("cParameterQuaternionDefaultGUI");
    case kParameterTypeConvolveMatrix:
        return Only("cParameterConvolveMatrixDefaultGUI");
    case kParameterTypeArrayVector:
        return Only("cParameterArrayVectorDefaultGUI");
    case kParameterTypeMultiColorReplacer:
        return Only("cParameterGUIMultiColorReplacer");
    case kParameterTypeLineColorizeEnhanced:
        return Only("cParameterGUILineColorizeEnhanced");
    default:
        // An unknown type code gives a null name; MakeParameterGUI then returns null and the group
        // adds no line for the parameter.
        return {};
    }
}

// Every editor class of the program registers here, each under the class name the table above gives it.
void RegisterBuiltinParameterGUIs() {
    // The flag lasts as long as the program, so MakeParameterGUI can call this for each parameter
    // at the cost of a check. If a registration throws, the flag stays unset and the next call
    // runs the whole list again, where registering a name twice just replaces its maker.
    static std::once_flag once;
    // A new editor class needs both an entry in ChooseParameterGUI and a registration under the
    // same name in this list.
    std::call_once(once, [] {
        // Registered for the base class cParameter, so the maker's down-cast succeeds whatever the
        // class of the parameter.
        RegisterParameterGUIClass<cParameterGUINone, cParameter>("cParameterGUINone");
        RegisterColorChannelRangeGUIs();
        RegisterConvolveMatrixGUI();
        RegisterParameterGUIClass<cParameterGUIGroup, cParameterGroup>("cParameterGUIGroup");
        RegisterParameterGUIClass<cParameterGUIGroupNoHeader, cParameterGroup>("cParameterGUIGroupNoHeader");
        RegisterParameterGUIClass<cParameterGUIGroupBool, cParameterGroupBool>("cParameterGUIGroupBool");
        RegisterParameterGUIClass<cParameterIntegerDefaultGUI, cParameterInteger>("cParameterIntegerDefaultGUI");
        // The second template argument is the class the maker casts to. A parameter that has the
        // double type code but is not a cParameterDouble gets no editor instead of a wrongly typed
        // one.
        RegisterParameterGUIClass<cParameterDoubleDefaultGUI, cParameterDouble>("cParameterDoubleDefaultGUI");
        RegisterParameterGUIClass<cParameterDoublePercentGUI, cParameterDouble>("cParameterDoublePercentGUI");
        // The three enum editors cast to the same cParameterEnumA, so the style can choose freely
        // between them for one class of parameter.
        RegisterParameterGUIClass<cParameterEnumDefaultGUI, cParameterEnumA>("cParameterEnumDefaultGUI");
        RegisterParameterGUIClass<cParameterEnumButtonsGUI, cParameterEnumA>("cParameterEnumButtonsGUI");
        RegisterParameterGUIClass<cParameterEnumIconsGUI, cParameterEnumA>("cParameterEnumIconsGUI");
        RegisterColorParameterGUIs();
        RegisterColorRangePickerGUI();
        RegisterValueAndActionParameterGUIs();
        RegisterChoiceGroupGUIs();
        RegisterHistogramGUIs();
        RegisterTextParameterGUIs();
        RegisterGradientAndFontParameterGUIs();
        RegisterProfileParameterGUIs();
        RegisterMiscParameterGUIs();
        RegisterSliderParameterGUIs();
        RegisterVariationParameterGUIs();
        RegisterPointParameterGUIs();
        RegisterRotationParameterGUIs();
        RegisterImageSourceGUIs();
        RegisterSequenceSourceGUI();
        RegisterLineColorizeEnhancedGUI();
        RegisterMultiColorReplacerGUI();
    });
}

} // namespace nFilterStack
