/*
 * Turns a static table of rows into a filter and back into edited parameters. The constructor of
 * the filter walks the table and adds what each row's make returns, so a parameter's index equals
 * its row's index; Vary walks the same indices and hands each parameter to its own row's vary. The
 * small builders before the table supply values that several rows share, and the few local
 * parameter classes exist where a kind needs a subclass to be usable here. The registration at the
 * end gives the filter registry a factory that builds the filter with default values, so Vary is a
 * separate step that comes after construction.
 */
#pragma once
// A filter that holds one parameter of every kind, built from one table of kinds: each row makes its parameter and
// gives it values other than its defaults (keys at two frames where the kind animates), as an editor would. The
// preset and project round trips and the fuzz target of stored parameter texts all use it, so a new kind is covered
// by all of them once its row is appended to kParameterKinds.
#include <cstdint>

#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_test_support.h"
#include "effects/params/parameter.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_array_vector.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_convolve.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_histogram.h"
#include "effects/params/parameter_image_channel.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_multi_color_replacer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_preview.h"
#include "effects/params/parameter_profile.h"
#include "effects/params/parameter_rotation.h"
#include "effects/params/parameter_separator.h"
#include "effects/params/parameter_sequence_source.h"
#include "effects/params/parameter_stroke.h"
#include "effects/params/parameter_text.h"
#include "effects/params/parameter_tonal_range.h"
#include "foundation/config_file.h"
#include "foundation/guid.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"

namespace nParameterKinds {

using nFilterStack::cFilter;
using nFilterStack::cParameter;

// Rows are filled by position, so the order of the members is part of every row, and a row that
// leaves out the last member gets storesValue true. Both callbacks are plain function pointers:
// their lambdas can capture nothing, and whatever vary needs to know has to be found in the
// parameter itself.
struct cParameterKind {
    const char* name;
    // Returns a newly allocated parameter built for the filter but not yet added to it; the
    // constructor of cEveryKindFilter passes it on to AddParameter.
    cParameter* (*make)(cFilter* filter);
    // Values other than the defaults; called once on a parameter that make built and the filter holds.
    void (*vary)(cParameter* parameter);
    // False for the kinds that keep no value of their own in a stored section (an action, a panel switch, a
    // separator): what they store is the same whatever vary did.
    bool storesValue = true;
};

// The cast is not checked at run time. P has to be the type that the row's make built, or a base
// of it; a row whose two lambdas disagree still compiles, but its behaviour is undefined.
template <class P> P& As(cParameter* parameter) {
    return *static_cast<P*>(parameter);
}

// Assigns by member name, so the callers' r, g, b, a order holds whatever order the pixel type
// stores its channels in.
inline cRGBAPixel Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    cRGBAPixel pixel;
    pixel.r = r;
    pixel.g = g;
    pixel.b = b;
    pixel.a = a;
    return pixel;
}

inline cParameter* MakeLevel(cFilter* filter, const char16_t* name) {
    return new nFilterStack::cParameterDouble(filter, cWString(name), 1.0, false, 0, 0, cWString(name), cWString(),
                                              0.1);
}

// The values and the names are parallel lists: entry i of one belongs to entry i of the other, so
// both must keep the same length and order. The values have gaps on purpose of telling them from
// indices: 2 is the value of "Some" but the index of "All", whose value is 5. Code that confused
// the two would give a different choice.
inline nFilterStack::cParameterEnum<int32_t>* MakeChoiceOf(cFilter* filter, const char16_t* name) {
    cValueArray<int32_t> values;
    cWStringList names;
    for (int32_t value : {0, 2, 5})
        values.Append(value);
    for (const char16_t* text : {u"None", u"Some", u"All"})
        names.Append(cWString(text));
    return new nFilterStack::cParameterEnum<int32_t>(filter, cWString(name), 0, values, names, 0, cWString(name));
}

// An element list whose elements are plain groups of two types, each holding one animated level.
class cLevelArray : public nFilterStack::cParameterGroupArray {
public:
    explicit cLevelArray(cFilter* filter) : cParameterGroupArray(filter, cWString(u"Layers"), 0, cWString(u"Layers")) {}
    // The position in this list is the type number that CreateItem takes: 0 is "Near" and 1 is
    // "Far". A further name needs the range check and the prefix choice in CreateItem extended
    // with it.
    cWStringList ElementTypeNames() override {
        cWStringList names;
        names.Append(cWString(u"Near"));
        names.Append(cWString(u"Far"));
        return names;
    }
    void CreateItem(int32_t type) override {
        // A type without a name adds nothing. Past this check the prefix is chosen by type == 0
        // alone, so a type of 7 would otherwise be built as a "far" element.
        if (type < 0 || type > 1)
            return;
        auto* element =
            new nFilterStack::cParameterGroup(Filter(), cWString(type == 0 ? u"near" : u"far"), 0, cWString(u"Layer"));
        // The type goes to the element here and to the list through AddItem, and the two must
        // agree. The level is added before AddItem, so the list receives an element that already
        // has its member 0, which CopyItem and the table row reach by index.
        element->SetSelection(type);
        element->Add(MakeLevel(Filter(), u"depth"));
        AddItem(element, type);
    }
    // Carries over only the level's present value, with no keys. Both element types have the same
    // layout, so the type argument is not needed. Member 0 must stay a cParameterDouble in source
    // and destination, because the casts are unchecked.
    void CopyItem(cParameter* destination, cParameter* source, int32_t) override {
        auto& to = As<nFilterStack::cParameterDouble>(GroupMember(destination, 0));
        to.SetValue(As<nFilterStack::cParameterDouble>(GroupMember(source, 0)).Value());
    }
};

// The vector grid and the grid point use the ids they are given unchanged, so in a filter that numbers its tracks
// automatically they would share the small numbers of the filter's plain parameters; the filters that hold them
// number their tracks themselves, each in a block of its own above the others, and so do these two.
class cFieldGrid : public nFilterStack::cParameterArrayVector {
public:
    // The field's block starts here and that of cWarpHandles at 200, which leaves the field the
    // numbers 100 to 199 before the two would meet. The block belongs to the class, not to the
    // instance: two fields in one filter would be given the same numbers.
    static constexpr int32_t kFirstId = 100;
    explicit cFieldGrid(cFilter* filter)
        : cParameterArrayVector(filter, cWString(u"Field"), nFilterStack::cArrayVector(3, 2), false, kFirstId, 0,
                                cWString(u"Field")) {}
    // Only the count of the incoming ids matters; their values are dropped. Ids 7, 8, 9 become
    // 100, 101, 102, so the result is the same wherever the parameter stands in the filter and
    // whatever was numbered before it.
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override {
        cValueArray<int32_t> own;
        for (int32_t i = 0; i < ids.Count(); ++i)
            own.Append(kFirstId + i);
        cParameterArrayVector::SetKeyTrackIds(own);
    }
};

class cWarpHandles : public nFilterStack::cParameterPointGrid3 {
public:
    static constexpr int32_t kFirstId = 200;
    // No first id is passed here, unlike in cFieldGrid; the numbers from 200 upwards come from
    // SetKeyTrackIds below.
    explicit cWarpHandles(cFilter* filter)
        : cParameterPointGrid3(filter, cWString(u"Grid"), cPointGrid3D{}, false, 0, cWString(u"Grid")) {}
    // Renumbers by position as the field does: the third id handed in becomes 202 whatever its
    // value was.
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override {
        cValueArray<int32_t> own;
        for (int32_t i = 0; i < ids.Count(); ++i)
            own.Append(kFirstId + i);
        cParameterPointGrid3::SetKeyTrackIds(own);
    }
};

// A ramp with stops of its own, named as a stored gradient is.
inline cGradient NamedRamp() {
    // The stops are set on the ramp directly, but its name is put in by way of a configuration:
    // the ramp is saved, the name is written beside it and the whole is loaded into a second
    // gradient, which is the one returned.
    cGradient ramp(0);
    ramp.SetColorStop(0.25, 0xff336699u);
    ramp.SetOpacityStop(0.75, 40);
    cConfigFile file;
    const cWString section(u"Ramp");
    ramp.Save(file, section, cWString(u"r"));
    // Has to stand between Save and Load, so that Load finds this name among the saved stops. The
    // key is the prefix "r" followed by "Name"; the section and the prefix must be the same in all
    // three calls.
    file.SetString(section, cWString(u"rName"), u"Dusk");
    cGradient named;
    named.Load(file, section, cWString(u"r"), cWString());
    return named;
}

// Fills two opposite corners of a grid of the size cFieldGrid is built with and leaves the other
// cells as constructed. GridOf(1.5, -2.0) puts (1.5, -2.0) at (0, 0) and (2.0, 0.75) at (2, 1); as
// the corners differ, exchanged cells or components would be noticed.
inline nFilterStack::cArrayVector GridOf(double x, double y) {
    nFilterStack::cArrayVector grid(3, 2);
    const double first[2] = {x, y};
    const double last[2] = {-y, x * 0.5};
    grid.Set(0, 0, first);
    grid.Set(2, 1, last);
    return grid;
}

// Gives each point a position of its own, so that points stored in the wrong order would differ.
// With shift 3.0, point 0 is (3, 3, 1.5) and point 2 is (23, -7, 1.5).
inline cPointGrid3D PointGridOf(double shift) {
    cPointGrid3D grid;
    for (int32_t i = 0; i < cPointGrid3D::kPointCount; ++i)
        grid.Point(i) = cVector3{i * 10.0 + shift, i * -5.0 + shift, shift * 0.5};
    return grid;
}

// Touches one level each at indices 0, 2 and 1; the others keep what cHistogram starts with.
// LevelsOf(12, 200) sets the output level to 106 and LevelsOf(40, 180) to 110, the integer mean of
// the two arguments.
inline cHistogram LevelsOf(int32_t low, int32_t high) {
    cHistogram levels;
    levels.SetInputLevel(0, low);
    levels.SetInputLevel(2, high);
    levels.SetOutputLevel(1, (low + high) / 2);
    return levels;
}

using nParameterTest::KeyAt;

// clang-format off
inline const cParameterKind kParameterKinds[] = {
    {"double",
     [](cFilter* f) -> cParameter* { return MakeLevel(f, u"Level"); },
     [](cParameter* p) { auto& q = As<nFilterStack::cParameterDouble>(p); KeyAt(q, 0.0, 2.5); KeyAt(q, 10.0, -4.25); }},
    {"bounded double",
     [](cFilter* f) -> cParameter* {
         // Both keyed values, 25.0 and 75.5, lie inside the limits 0 and 100 and away from the
         // default 50, so the limits have no reason to alter them. The half in 75.5 would be lost
         // if the value were kept as a whole number.
         return new nFilterStack::cParameterBoundedDouble(f, cWString(u"Opacity"), 50.0, 0.0, 100.0, false, 0, 0,
                                                          cWString(u"Opacity"), cWString(u"%"), 0.5);
     },
     [](cParameter* p) {
         auto& q = As<nFilterStack::cParameterBoundedDouble>(p); KeyAt(q, 0.0, 25.0); KeyAt(q, 10.0, 75.5);
     }},
    {"double variation",
     [](cFilter* f) -> cParameter* {
         // The value is a pair, {10.0, 2.0} by default. Both parts differ from it at both keys,
         // and one rises while the other falls, so neither part can be dropped or exchanged
         // unnoticed.
         return new nFilterStack::cParameterBoundedDoubleVariation(f, cWString(u"Speed"), {10.0, 2.0}, 0.0, 100.0,
                                                                   false, 0, 0, cWString(u"Speed"), cWString());
     },
     [](cParameter* p) {
         auto& q = As<nFilterStack::cParameterBoundedDoubleVariation>(p);
         KeyAt(q, 0.0, nFilterStack::cDoubleVariation{30.0, 5.0});
         KeyAt(q, 10.0, nFilterStack::cDoubleVariation{60.0, 1.5});
     }},
    {"integer",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterInteger(f, cWString(u"Count"), 3, false, 0, 0, cWString(u"Count"),
                                                    cWString());
     },
     [](cParameter* p) { auto& q = As<nFilterStack::cParameterInteger>(p); KeyAt(q, 0.0, 7); KeyAt(q, 10.0, -2); }},
    {"bounded integer",
     [](cFilter* f) -> cParameter* {
         // The keys -3 and 7 stay within -8 and 8 and cover both signs.
         return new nFilterStack::cParameterBoundedInteger(f, cWString(u"Shift"), 0, -8, 8, false, 0, 0,
                                                           cWString(u"Shift"), cWString());
     },
     [](cParameter* p) {
         auto& q = As<nFilterStack::cParameterBoundedInteger>(p); KeyAt(q, 0.0, -3); KeyAt(q, 10.0, 7);
     }},
    {"time code",
     [](cFilter* f) -> cParameter* {
         // The flag after the default is true here and false in the integer rows, and vary matches
         // that by setting a plain value instead of placing keys.
         return new nFilterStack::cParameterTimeCode(f, cWString(u"Start"), 0, true, 0, 0, cWString(u"Start"));
     },
     [](cParameter* p) { As<nFilterStack::cParameterTimeCode>(p).SetValue(125); }},
    {"bool",
     [](cFilter* f) -> cParameter* {
         // The default is false, so vary puts true at frame 0 and false at frame 10. Vary of the
         // filter ends at frame 0; with the keys the other way round the parameter would show its
         // default there.
         return new nFilterStack::cParameterBool(f, cWString(u"Invert"), false, false, 0, 0, cWString(u"Invert"));
     },
     [](cParameter* p) { auto& q = As<nFilterStack::cParameterBool>(p); KeyAt(q, 0.0, true); KeyAt(q, 10.0, false); }},
    {"enum",
     [](cFilter* f) -> cParameter* { return MakeChoiceOf(f, u"Mode"); },
     [](cParameter* p) { As<nFilterStack::cParameterEnumA>(p).SetValue(5); }},
    {"colour",
     [](cFilter* f) -> cParameter* {
         // The default is passed by address from a local that lives until this lambda returns.
         const cRGBAPixel white = Rgba(255, 255, 255, 255);
         return new nFilterStack::cParameterColor(f, cWString(u"Tint"), &white, false, 0, 0, cWString(u"Tint"));
     },
     [](cParameter* p) {
         auto& q = As<nFilterStack::cParameterColor>(p);
         KeyAt(q, 0.0, Rgba(10, 20, 30, 255)); KeyAt(q, 10.0, Rgba(200, 100, 50, 255));
     }},
    {"colour unmultiplied",
     [](cFilter* f) -> cParameter* {
         const cRGBAPixel black = Rgba(0, 0, 0, 255);
         return new nFilterStack::cParameterColorUnmultiplied(f, cWString(u"Key"), &black, false, 0, 0,
                                                              cWString(u"Key"));
     },
     [](cParameter* p) { auto& q = As<nFilterStack::cParameterColorUnmultiplied>(p); KeyAt(q, 0.0, Rgba(0, 255, 0, 255)); }},
    {"colour alpha",
     [](cFilter* f) -> cParameter* {
         const cRGBAPixel clear = Rgba(0, 0, 0, 0);
         return new nFilterStack::cParameterColorAlpha(f, cWString(u"Glow"), &clear, false, 0, 0, cWString(u"Glow"));
     },
     [](cParameter* p) {
         // The two keys differ in alpha as well (128 and 200, against 0 in the default), which the
         // other colour rows leave at 255.
         auto& q = As<nFilterStack::cParameterColorAlpha>(p);
         KeyAt(q, 0.0, Rgba(40, 30, 20, 128)); KeyAt(q, 10.0, Rgba(90, 80, 70, 200));
     }},
    {"colour channel range",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterColorChannelRange(f, cWString(u"Hue"), nullptr, false, 0, cWString(u"Hue"));
     },
     [](cParameter* p) {
         // The fields are written directly because the setters depend on call order. On a fresh
         // range, SetSoftnessIn(0.1) is held to the tolerance in of 0 and stores 0, and
         // SetToleranceIn(0.25) likewise. The four positions keep the order the setters would
         // enforce, 0.1 <= 0.25 <= 0.5 <= 0.875.
         cColorChannelRange range;
         range.softnessIn = 0.1;
         range.toleranceIn = 0.25;
         range.toleranceOut = 0.5;
         range.softnessOut = 0.875;
         range.active = true;
         As<nFilterStack::cParameterColorChannelRange>(p).SetValue(range);
     }},
    {"group",
     [](cFilter* f) -> cParameter* {
         auto* group = new nFilterStack::cParameterGroup(f, cWString(u"Edges"), 0, cWString(u"Edges"));
         // The order of the Add calls fixes the child indices: 0 is the level and 1 the choice.
         // The casts in vary below rely on it, so a change of order has to be made in both places.
         group->Add(MakeLevel(f, u"Width"));
         group->Add(MakeChoiceOf(f, u"Join"));
         return group;
     },
     [](cParameter* p) {
         auto& group = As<nFilterStack::cParameterGroup>(p);
         group.SetDisclosed(false);
         KeyAt(As<nFilterStack::cParameterDouble>(group.Child(0)), 10.0, 6.5);
         As<nFilterStack::cParameterEnumA>(group.Child(1)).SetValue(2);
     }},
    {"group with a switch",
     [](cFilter* f) -> cParameter* {
         // The switch starts on, so vary turns it off to leave the default; the child is keyed all
         // the same, which covers a value inside a switched-off group.
         auto* group = new nFilterStack::cParameterGroupBool(f, cWString(u"Shadow"), true, 0, cWString(u"Shadow"));
         group->Add(MakeLevel(f, u"Distance"));
         return group;
     },
     [](cParameter* p) {
         auto& group = As<nFilterStack::cParameterGroupBool>(p);
         group.SetValue(false);
         KeyAt(As<nFilterStack::cParameterDouble>(group.Child(0)), 0.0, 12.0);
     }},
    {"choice group",
     [](cFilter* f) -> cParameter* {
         auto* group = new nFilterStack::cParameterGroupEnum(f, cWString(u"Shape"), 0, 0, cWString(u"Shape"));
         group->Add(MakeLevel(f, u"Radius"));
         group->Add(MakeLevel(f, u"Side"));
         return group;
     },
     [](cParameter* p) {
         auto& group = As<nFilterStack::cParameterGroupEnum>(p);
         // Moves the choice from 0 to 1 and changes only the child at index 1, so "Radius" keeps
         // its default of 1.0.
         group.SetValue(1);
         As<nFilterStack::cParameterDouble>(group.Child(1)).SetValue(3.75);
     }},
    {"element list",
     [](cFilter* f) -> cParameter* { return new cLevelArray(f); },
     [](cParameter* p) {
         auto& list = As<cLevelArray>(p);
         // Creates type 1 before type 0, so the order of creation and the type numbers disagree
         // and one cannot stand in for the other. These calls add elements rather than set a
         // value: running vary twice would add two more, which is why it is called once.
         list.CreateItem(1);
         list.CreateItem(0);
         As<nFilterStack::cParameterDouble>(GroupMember(list.Child(0), 0)).SetValue(-1.5);
     }},
    {"action",
     [](cFilter* f) -> cParameter* {
         // Values and names pair up by position again, so the 3 that vary sets is "Mirror". The
         // starting value 0 is none of the listed values.
         cValueArray<int32_t> values;
         cWStringList names;
         for (int32_t value : {1, 2, 3})
             values.Append(value);
         for (const char16_t* text : {u"Reset", u"-", u"Mirror"})
             names.Append(cWString(text));
         return new nFilterStack::cParameterAction(f, cWString(u"Tools"), 0, values, names,
                                                   nFilterStack::kActionStyleButtons, cWString(u"Tools"));
     },
     [](cParameter* p) { As<nFilterStack::cParameterAction>(p).SetValue(3); },
     false},
    {"angle",
     [](cFilter* f) -> cParameter* {
         // The second key, 370.0, is more than a full turn: an angle reduced to one turn on the
         // way would come back as 10.
         return new nFilterStack::cParameterAngle(f, cWString(u"Direction"), 45.0, false, 1, 0,
                                                  cWString(u"Direction"));
     },
     [](cParameter* p) { auto& q = As<nFilterStack::cParameterAngle>(p); KeyAt(q, 0.0, 30.5); KeyAt(q, 10.0, 370.0); }},
    {"array vector",
     [](cFilter* f) -> cParameter* { return new cFieldGrid(f); },
     [](cParameter* p) {
         auto& q = As<cFieldGrid>(p);
         KeyAt(q, 0.0, GridOf(1.5, -2.0)); KeyAt(q, 10.0, GridOf(-4.0, 8.25));
     }},
    {"rotation heading",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterRotationH(f, cWString(u"Heading"), cRotationAlign{}, false, 1, 0,
                                                      cWString(u"Heading"));
     },
     [](cParameter* p) {
         // The flag beside the angle changes from the first key to the second, so it has to be
         // kept per key and not once for the parameter.
         auto& q = As<nFilterStack::cParameterRotationH>(p);
         KeyAt(q, 0.0, cRotationAlign{15.0, false}); KeyAt(q, 10.0, cRotationAlign{-200.0, true});
     }},
    {"rotation pitch",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterRotationP(f, cWString(u"Pitch"), cRotationAlign{}, false, 1, 0,
                                                      cWString(u"Pitch"));
     },
     [](cParameter* p) {
         auto& q = As<nFilterStack::cParameterRotationP>(p);
         KeyAt(q, 0.0, cRotationAlign{-30.0, true}); KeyAt(q, 10.0, cRotationAlign{90.5, true});
     }},
    {"rotation bank",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterRotationB(f, cWString(u"Bank"), cRotationAlign{}, false, 2, 0,
                                                      cWString(u"Bank"));
     },
     [](cParameter* p) {
         // 720.0 is two full turns and would come back as 0 if the angle were reduced to a single
         // turn.
         auto& q = As<nFilterStack::cParameterRotationB>(p);
         KeyAt(q, 0.0, cRotationAlign{720.0, false}); KeyAt(q, 10.0, cRotationAlign{-45.0, false});
     }},
    {"2D point",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterPoint2(f, cWString(u"Centre"), nFilterStack::cPathPoint2D{}, false, 1, 0,
                                                   cWString(u"Centre"));
     },
     [](cParameter* p) {
         // The third member differs between the keys too, 0 and then 2, so a key has to keep more
         // than its coordinates.
         auto& q = As<nFilterStack::cParameterPoint2>(p);
         KeyAt(q, 0.0, nFilterStack::cPathPoint2D{120.0, -64.5, 0});
         KeyAt(q, 10.0, nFilterStack::cPathPoint2D{-3.25, 480.0, 2});
     }},
    {"3D point",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterPoint3(f, cWString(u"Light"), nFilterStack::cPathPoint3D{}, false, 2, 0,
                                                   cWString(u"Light"));
     },
     [](cParameter* p) {
         auto& q = As<nFilterStack::cParameterPoint3>(p);
         KeyAt(q, 0.0, nFilterStack::cPathPoint3D{1.0, 2.0, -300.0, 1});
         KeyAt(q, 10.0, nFilterStack::cPathPoint3D{-40.0, 25.5, 12.0, 0});
     }},
    {"point grid",
     [](cFilter* f) -> cParameter* { return new cWarpHandles(f); },
     [](cParameter* p) {
         auto& q = As<cWarpHandles>(p);
         KeyAt(q, 0.0, PointGridOf(3.0)); KeyAt(q, 10.0, PointGridOf(-7.5));
     }},
    {"convolution matrix",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterConvolveMatrix(f, cWString(u"Kernel"), nValue::cConvolveMatrix(3), 0,
                                                           cWString(u"Kernel"));
     },
     [](cParameter* p) {
         nValue::cConvolveMatrix kernel(3);
         // The kernel has the size the parameter was built with. Cell (2, 1) is set and its mirror
         // (1, 2) is not, so a transposed matrix would differ; 0.125 is exact in binary, so it can
         // be compared without a tolerance.
         kernel.Set(0, 0, -1.0);
         kernel.Set(1, 1, 5.0);
         kernel.Set(2, 1, 0.125);
         As<nFilterStack::cParameterConvolveMatrix>(p).SetValue(kernel);
     }},
    {"font",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterFont(f, cWString(u"Font"),
                                                 nWindowingSystem::cVectorialFontInfo(cWString(u"Sans"), 0, 0), 0,
                                                 cWString(u"Font"));
     },
     [](cParameter* p) {
         // All three parts differ from the default font, and the name contains a space, which a
         // reader that stops at blanks would cut short.
         As<nFilterStack::cParameterFont>(p).SetValue(
             nWindowingSystem::cVectorialFontInfo(cWString(u"Serif Condensed"), 1, 3));
     }},
    {"gradient",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterGradient(f, cWString(u"Ramp"), cGradient(0), false, 0, 0,
                                                     cWString(u"Ramp"));
     },
     [](cParameter* p) { As<nFilterStack::cParameterGradient>(p).SetValue(NamedRamp()); }},
    {"histogram",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterHistogram(f, cWString(u"Levels"), cHistogram(), false, 0,
                                                      cWString(u"Levels"));
     },
     [](cParameter* p) {
         auto& q = As<nFilterStack::cParameterHistogram>(p);
         KeyAt(q, 0.0, LevelsOf(12, 200)); KeyAt(q, 10.0, LevelsOf(40, 180));
     }},
    {"tonal range",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterSMHRange(f, cWString(u"Range"), nFilterStack::cSMHRange{0.0, 0.3, 0.7, 1.0},
                                                     false, 0, cWString(u"Range"));
     },
     [](cParameter* p) {
         // In both keys all four positions differ from the default 0.0, 0.3, 0.7, 1.0 and still
         // rise from left to right.
         auto& q = As<nFilterStack::cParameterSMHRange>(p);
         KeyAt(q, 0.0, nFilterStack::cSMHRange{0.1, 0.25, 0.6, 0.9});
         KeyAt(q, 10.0, nFilterStack::cSMHRange{0.2, 0.4, 0.5, 0.8});
     }},
    {"profile",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterProfile(f, cWString(u"Curve"), cProfile(), false, 0, 0, cWString(u"Curve"));
     },
     [](cParameter* p) {
         cProfile curve;
         curve.AddPoint(0.5, 0.8);
         curve.SetMode(cProfile::kModeSmooth);
         As<nFilterStack::cParameterProfile>(p).SetValue(curve);
     }},
    {"text",
     [](cFilter* f) -> cParameter* {
         // The text that vary sets holds spaces, an equals sign and a percent sign, characters
         // that a stored text or a format string could take for its own.
         return new nFilterStack::cParameterWString(f, cWString(u"Title"), cWString(u"Title"), false, 0, 0,
                                                    cWString(u"Title"));
     },
     [](cParameter* p) { As<nFilterStack::cParameterWString>(p).SetValue(cWString(u"The End = 42 % done")); }},
    {"stroke",
     [](cFilter* f) -> cParameter* { return new nFilterStack::cParameterStroke(f, 0); },
     [](cParameter* p) {
         auto& q = As<nFilterStack::cParameterStroke>(p);
         q.SetPreserveTime(false);
         q.SetValue(true);
     }},
    {"separator",
     [](cFilter* f) -> cParameter* { return new nFilterStack::cParameterSeparator(f, 3); },
     [](cParameter*) {},
     false},
    {"preview panel",
     [](cFilter* f) -> cParameter* { return new nFilterStack::cParameterPreviewPanel(f, 0); },
     [](cParameter* p) { As<nFilterStack::cParameterPreviewPanel>(p).SetValue(true); },
     false},
    {"image channel",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterImageChannel(f, cWString(u"Channel"), cImageChannel(cImageChannel::kLuminance),
                                                         0, cWString(u"Channel"));
     },
     [](cParameter* p) { As<nFilterStack::cParameterImageChannel>(p).SetValue(cImageChannel(cImageChannel::kGreen)); }},
    {"image source",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterImageSource(f, cWString(u"Source"), cImageSource(), false, 0, 0,
                                                        cWString(u"Source"));
     },
     [](cParameter* p) {
         cImageSource source(cImageSource::kTypeCurrentClip);
         // The settings are uneven so that a mix-up shows: the offset is negative, the three
         // behaviours all differ, and just one of the two flips is on.
         source.SetOffset(-3);
         source.SetBehaviours(cImageSource::kBehaviourLoop, cImageSource::kBehaviourPlay,
                              cImageSource::kBehaviourPingPong);
         source.SetFlips(true, false);
         As<nFilterStack::cParameterImageSource>(p).SetValue(source);
     }},
    {"sequence source",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterSequenceSource(f, cWString(u"Sprite"), cSequenceSource(), 0,
                                                           cWString(u"Sprite"));
     },
     [](cParameter* p) {
         cSequenceSource sprite;
         sprite.SetHotSpotMode(cSequenceSource::kHotSpotUser);
         // The fraction in 12.5 would be lost if the hot spot were stored in whole units.
         sprite.SetHotSpot(12.5, 40.0);
         As<nFilterStack::cParameterSequenceSource>(p).SetValue(sprite);
     }},
    {"multi colour replacer",
     [](cFilter* f) -> cParameter* {
         return new nFilterStack::cParameterMultiColorReplacer(f, cWString(), nFilterStack::cMultiColorReplacerValue(),
                                                               0, cWString(u"Replacers"));
     },
     [](cParameter* p) {
         nFilterStack::cMultiColorReplacerValue list;
         nFilterStack::cColorReplacerValue replacer;
         replacer.SetSourceColor(0xFF102030u);
         replacer.SetDestination(0xFFC0A080u);
         list.AddColorReplacer(replacer, cWString(u"Pair %d"));
         // The same object is used for the second entry: it keeps the source colour set above and
         // changes its state and destinations. The changes must follow the first AddColorReplacer,
         // so that the first entry is added before SetActive(false).
         replacer.SetActive(false);
         replacer.SetDestinations(cValueArray<int32_t>(2));
         list.AddColorReplacer(replacer, cWString());
         As<nFilterStack::cParameterMultiColorReplacer>(p).SetValue(list);
     }},
};
// clang-format on

// One parameter of every kind of the table, in table order; animated ones share the filter's key list.
class cEveryKindFilter : public cFilter {
public:
    // Static, so that registration can name the id without an instance; ClassAUID returns this
    // same object, which keeps the registered id and the filter's own id equal. The id is parsed
    // on the first call and the reference stays valid for later ones.
    static const cGUID& StaticClassAUID() {
        static const cGUID id = cGUID::Parse("8c1f3a52-6d0e-4b7a-9e21-5f4c3b2a1d90");
        return id;
    }
    static const cGUID& StaticBinAUID() {
        static const cGUID id = cGUID::Parse("8c1f3a52-6d0e-4b7a-9e21-5f4c3b2a1d91");
        return id;
    }
    explicit cEveryKindFilter(cFilterStack* stack)
        : cFilter(stack, cWString(u"EveryKind"), cWString(u"Every kind"), true) {
        // Parameter i has to come from row i, because Vary pairs them by index. A parameter added
        // ahead of this loop would shift every pair and make the unchecked casts in the rows
        // wrong.
        for (const cParameterKind& kind : kParameterKinds)
            AddParameter(kind.make(this));
    }
    // Makes a filter on the same stack with default values; nothing that Vary set is carried over.
    cFilter* NewInstance() override { return new cEveryKindFilter(Stack()); }
    bool IsInPlace() override { return true; }
    // Leaves the block as it is; the filter is there for its parameters, not for a picture.
    void RenderInPlace(cRGBABlock*, cFilterRenderContext&) override {}
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Every parameter gets the values of its kind's row; the key list ends at frame 0 with every parameter showing
    // its value there, as a freshly loaded filter does.
    void Vary() {
        // Relies on the filter holding nothing beyond the table's rows, since the parameter count
        // is also the limit for indexing the table.
        for (int32_t i = 0; i < ParameterCount(); ++i)
            kParameterKinds[i].vary(Parameter(i));
        // A second pass, because the key list is shared: going to frame 0 after each row would be
        // undone by the next row that places a key at frame 10.
        for (int32_t i = 0; i < ParameterCount(); ++i)
            nParameterTest::GoTo(*Parameter(i), 0.0);
    }
};

// The factory given to the registry. It serves a single class, so it does not look at the id, and
// it does not read the configuration either: the new filter holds defaults until something loads
// values into it. The caller receives the allocated object.
inline cFilter* CreateEveryKindFilter(const cGUID&, cFilterStack* stack, cConfigFile*) {
    return new cEveryKindFilter(stack);
}

// Registers the filter class once per program, so that stored stacks and presets of it load.
inline void RegisterEveryKindFilter() {
    // The static's initialiser does the work, so later calls skip it, and calls from several
    // threads at once still run it a single time. As the function is inline, all source files that
    // include it share this one static. The returned true only gives the static something to hold.
    static const bool registered = [] {
        // The id must be the one ClassAUID returns, and the name is the same "EveryKind" that the
        // constructor passes to cFilter.
        RegisterFilterClass(0, cEveryKindFilter::StaticClassAUID(), cWString(u"EveryKind"), CreateEveryKindFilter);
        return true;
    }();
    (void)registered;
}

} // namespace nParameterKinds
