#pragma once
// The kinds of guidelines by number: the factory the list uses when it loads a clip's settings and the actions use
// when they add a guideline, the kind names and icons, the guidelines made from script words and the script text of
// a guideline's parameters, read and changed.
#include <cstdint>
#include <vector>

#include "foundation/result_code.h"
#include "foundation/wide_string.h"

class cGuideline;
class cMultiProject;
class cRGBABlock;

// The answers of the guideline script functions beside 0.
constexpr int32_t kGuidelineBadArguments = FourCC("cmds");
constexpr int32_t kGuidelineBadIndex = FourCC("indx");
constexpr int32_t kGuidelineUnknownKind = FourCC("unkn");
constexpr int32_t kGuidelineNotANumber = FourCC("digt");
constexpr int32_t kGuidelineNoArguments = FourCC("empt");
constexpr int32_t kGuidelineBadKind = FourCC("erro");
constexpr int32_t kGuidelineWrongClass = FourCC("cast");

// A new guideline of the kind (0 to 15) with its defaults, for the clip, not yet in any list; null for any other
// number.
cGuideline* CreateGuideline(int32_t kind, cMultiProject* clip);

// The kind a script names ("grid", "line", "circle", ...; exact case), kGuidelineNoKind for any other word. The
// perspective kinds found from lines have no name.
int32_t GuidelineKindFromName(const cWString& name);

// The kind's icon of the add menu, loaded once and shared (never freed by callers); null for other numbers and
// while the icon is missing. The kinds found from lines show the icons of their plain kinds.
cRGBABlock* GetGuidelineKindIcon(int32_t kind);

// A guideline complete at once from script words: the kind name, then key and value pairs (a key the kind does not
// know is skipped with its value, the last of a key given twice counts, a trailing key without value is ignored).
// Null for no words and a word that names no kind.
cGuideline* CreateGuidelineFromArguments(const std::vector<cWString>& words, cMultiProject* clip);

// Writes the guideline's parameters as script text ("x %g y %g angle %g", ...) before anything changes, then sets
// every parameter from the key and value pairs after words[0] (the index), the present value where a key is not
// given. 0, or kGuidelineNoArguments, kGuidelineBadKind, kGuidelineWrongClass.
int32_t DescribeAndModifyGuideline(cGuideline& guideline, const std::vector<cWString>& words, cWString& text);
