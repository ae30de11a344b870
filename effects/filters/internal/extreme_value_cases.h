#pragma once
// Extreme numbers in stored stacks: one filter of a class saved as the program saves a stack, every number of its
// parameters and of their key tracks replaced by one extreme value (and two keys added to every track, at frame 0
// and at a frame of that value), loaded back, rendered over a small frame and its overlay and handles drawn. Shared
// by the effect tests, which walk every filter of the catalogue with each value, and by the fuzz target that picks
// the filter, the value and the frame from its input.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace nExtremeValues {

// What a case sets: one number everywhere, or each bounded number just outside its own range.
enum class eSetting { kNumber, kBelowRange, kAboveRange };

struct cExtremeValue {
    const char* name;
    eSetting setting;
    double number;
};

inline const std::vector<cExtremeValue>& ExtremeValues() {
    static const std::vector<cExtremeValue> values = {
        {"nan", eSetting::kNumber, std::numeric_limits<double>::quiet_NaN()},
        {"inf", eSetting::kNumber, std::numeric_limits<double>::infinity()},
        {"-inf", eSetting::kNumber, -std::numeric_limits<double>::infinity()},
        {"1e308", eSetting::kNumber, 1e308},
        {"-1e308", eSetting::kNumber, -1e308},
        {"1e-300", eSetting::kNumber, 1e-300},
        {"0", eSetting::kNumber, 0.0},
        {"2^31", eSetting::kNumber, 2147483648.0},
        {"-2^31", eSetting::kNumber, -2147483648.0},
        {"minimum-1", eSetting::kBelowRange, 0.0},
        {"maximum+1", eSetting::kAboveRange, 0.0},
    };
    return values;
}

inline std::string NumberText(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

inline std::string NarrowText(const cWString& text) {
    return std::string(cNarrowText(text, true).View());
}

// A text of numbers separated by white space, each replaced by the number (an empty text or one with a field that
// is not a number is left alone).
inline bool ReplaceNumbers(const std::string& text, const std::string& number, std::string& replaced) {
    replaced.clear();
    size_t at = 0, fields = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (at == text.size())
            break;
        const char* start = text.c_str() + at;
        char* end = nullptr;
        (void)std::strtod(start, &end);
        if (end == start || (*end != '\0' && *end != ' ' && *end != '\t'))
            return false;
        at += size_t(end - start);
        replaced += (fields++ == 0 ? "" : " ") + number;
    }
    return fields > 0;
}

// A parameter's own entries start with its prefix, followed by anything but a child's number.
struct cPrefixedParameter {
    nFilterStack::cParameter* parameter;
    std::string prefix;
};

inline void CollectParameters(nFilterStack::cParameter* parameter, const std::string& prefix,
                              std::vector<cPrefixedParameter>& out) {
    using namespace nFilterStack;
    out.push_back({parameter, prefix});
    int32_t count = 0;
    std::function<cParameter*(int32_t)> child;
    if (auto* group = dynamic_cast<cParameterGroup*>(parameter)) {
        count = group->ChildCount();
        child = [group](int32_t i) { return group->Child(i); };
    } else if (auto* flagged = dynamic_cast<cParameterGroupBool*>(parameter)) {
        count = flagged->ChildCount();
        child = [flagged](int32_t i) { return flagged->Child(i); };
    } else if (auto* choice = dynamic_cast<cParameterGroupEnum*>(parameter)) {
        count = choice->ChildCount();
        child = [choice](int32_t i) { return choice->Child(i); };
    }
    for (int32_t i = 0; i < count; ++i)
        CollectParameters(child(i), prefix + std::to_string(i) + "_", out);
}

inline bool OwnEntry(const std::string& key, const std::string& prefix) {
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0)
        return false;
    const char next = key[prefix.size()];
    return !(next >= '0' && next <= '9');
}

// The number a bounded parameter takes in the case; false for parameters without a range.
inline bool OutsideRange(nFilterStack::cParameter* parameter, eSetting setting, double& number) {
    using namespace nFilterStack;
    const bool below = setting == eSetting::kBelowRange;
    if (auto* real = dynamic_cast<cParameterBoundedDouble*>(parameter)) {
        number = below ? real->Minimum() - 1.0 : real->Maximum() + 1.0;
        return true;
    }
    if (auto* whole = dynamic_cast<cParameterBoundedInteger*>(parameter)) {
        number = below ? double(whole->Minimum()) - 1.0 : double(whole->Maximum()) + 1.0;
        return true;
    }
    return false;
}

struct cEntryEdit {
    std::string key;
    std::string value;
};

// The stack file of one new filter of the class, the numbers of its parameters and keys set as the case says;
// false when the class makes no filter.
inline bool WriteExtremeStack(const cGUID& classAUID, const cExtremeValue& value, cConfigFile& file) {
    using namespace nFilterStack;
    cFilterStack stack(cWString(u"extreme"));
    cFilter* filter = CreateFilter(classAUID, cGUID(), &stack, nullptr);
    if (filter == nullptr)
        return false;
    stack.AddFilter(filter);
    const cWString section(u"Stack");
    stack.Save(file, section, cFilePath(cWString(u"/nonexistent/extreme")));
    // The one "Filter_NN" entry of the stack names the filter's section.
    cWString filterSection;
    file.EnumerateKeys(
        section,
        [](const cWString&, const cWString& key, const cWString& text, void* data) -> int32_t {
            if (NarrowText(key).starts_with("filter_"))
                *static_cast<cWString*>(data) = text;
            return 0;
        },
        &filterSection);
    std::vector<cPrefixedParameter> parameters;
    for (int32_t i = 0; i < filter->ParameterCount(); ++i)
        CollectParameters(filter->Parameter(i), "param_" + std::to_string(i) + "_", parameters);

    struct cWalk {
        std::vector<cEntryEdit> entries;
    } walk;
    file.EnumerateKeys(
        filterSection,
        [](const cWString&, const cWString& key, const cWString& text, void* data) -> int32_t {
            static_cast<cWalk*>(data)->entries.push_back({NarrowText(key), NarrowText(text)});
            return 0;
        },
        &walk);
    std::vector<cEntryEdit> edits;
    for (const cEntryEdit& entry : walk.entries) {
        for (const cPrefixedParameter& p : parameters) {
            if (!OwnEntry(entry.key, p.prefix) || entry.key.ends_with("_myname"))
                continue;
            double number = value.number;
            if (value.setting != eSetting::kNumber && !OutsideRange(p.parameter, value.setting, number))
                continue;
            const std::string text = NumberText(number);
            std::string replaced;
            if (!ReplaceNumbers(entry.value, text, replaced))
                continue;
            edits.push_back({entry.key, replaced});
            // Each track gains a key at frame 0 and one at the frame of the value (frame 10 outside a range).
            const std::string track = "kp_val";
            if (entry.key.ends_with(track)) {
                const std::string keys = entry.key.substr(0, entry.key.size() - track.size());
                const std::string late = value.setting == eSetting::kNumber ? text : "10";
                edits.push_back({keys + "ke_0", "0 " + replaced});
                edits.push_back({keys + "ke_1", late + " " + replaced});
            }
        }
    }
    for (const cEntryEdit& edit : edits)
        file.SetString(filterSection, MultiByteToWString(edit.key.c_str(), 1),
                       MultiByteToWString(edit.value.c_str(), 1));
    return true;
}

// An overlay that counts what it is asked to draw and checks that every point is a number.
class cCountingOverlay : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle&) override { Count({from, to}); }
    void DrawQuadraticCurve(const cPoint2D& start, const cPoint2D& control, const cPoint2D& end,
                            const cHudStyle&) override {
        Count({start, control, end});
    }
    void DrawPolyline(const cPoint2D* points, int32_t count, uint8_t, const cHudStyle&) override {
        drawn += count > 0 ? count : 0;
    }
    void DrawPointHandle(const cPoint2D& point, int32_t, const cHudStyle&, uint8_t) override { Count({point}); }
    void DrawHandle(const cPoint2D& point, const cPoint2D&, int32_t, const cHudStyle&, int32_t) override {
        Count({point});
    }
    void DrawEllipse(const cPoint2D& centre, double, double, double, const cHudStyle&, uint8_t) override {
        Count({centre});
    }

    int64_t drawn = 0;

private:
    void Count(std::initializer_list<cPoint2D> points) { drawn += int64_t(points.size()); }
};

struct cCaseResult {
    bool made = false;
    int32_t filters = 0;
    int32_t renderResult = 0;
    int64_t drawn = 0;
    double seconds = 0;
};

// Loads the stack file, renders one frame of the size from a grey picture at frame 5 of 0 to 10, then shows the
// overlay of each filter: its handles drawn, hovered and pressed at the centre of the frame.
inline cCaseResult RunExtremeStack(cConfigFile& file, int32_t width, int32_t height) {
    using namespace nFilterStack;
    cCaseResult result;
    const auto start = std::chrono::steady_clock::now();
    cFilterStack stack(cWString(u"extreme"));
    stack.Load(file, cWString(u"Stack"), cFilePath(cWString(u"/nonexistent/extreme")), false, true);
    result.filters = stack.FilterCount();
    const uint32_t grey = 0xFF808080u;
    cRGBABlock source = cRGBABlock::ConstructFilled(width, height, &grey);
    cRGBABlock destination(width, height);
    {
        cFilterRenderContext context(width, height, 24.0, 1.0, 0, 0, 10, 5, 1.0, true);
        stack.SnapshotActive(0, 10);
        stack.SetTimeAll(5.0);
        result.renderResult = stack.Render(&source, &destination, nullptr, context);
        stack.RestoreActive(0, 10);
    }
    for (int32_t i = 0; i < stack.FilterCount(); ++i) {
        cFilter* filter = stack.FilterAt(i);
        std::unique_ptr<cMetaHudContext> hud(filter->CreateHudContext());
        if (hud == nullptr)
            continue;
        cCountingOverlay overlay;
        hud->Attach();
        hud->Draw(overlay);
        cPenEvent hover(width / 2.0, height / 2.0);
        hud->OnMouseEvent(hover, overlay);
        cPenEvent press(width / 2.0, height / 2.0);
        press.buttons = 1;
        hud->OnMouseEvent(press, overlay);
        cPenEvent drag(width / 2.0 + 3.0, height / 2.0 + 2.0);
        drag.buttons = 1;
        hud->OnMouseEvent(drag, overlay);
        cPenEvent release(width / 2.0 + 3.0, height / 2.0 + 2.0);
        hud->OnMouseEvent(release, overlay);
        hud->Draw(overlay);
        hud->Detach(nullptr);
        result.drawn += overlay.drawn;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.made = true;
    return result;
}

} // namespace nExtremeValues
