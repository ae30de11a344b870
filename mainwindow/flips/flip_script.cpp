// The text form of a flip's settings, the words that change them, and the four flip commands.
#include "mainwindow/flips/flip_script.h"

#include "foundation/pointer_array.h"
#include "foundation/wide_string_list.h"
#include "mainwindow/flips/flip.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

// An empty word does not count as digits, and neither does a signed one such as "-1", so a word
// that passes reads as a number without a sign.
bool FlipAllDigits(const cWString& word) {
    return !word.IsEmpty() && word.IsDigits(0, word.Length());
}

// The whole word is compared and case counts: "Basic" does not match "basic".
bool FlipWordIs(const cWString& word, const char16_t* text) {
    return word == cWString(text);
}

// These are the words that limittype accepts in cFlip::DescribeAndModify. The two lists have to
// agree, or a text form given back as words would not restore the same limit.
const char16_t* FlipLimitWord(int32_t limit) {
    switch (limit) {
    case kFlipLimitNone:
        return u"none";
    case kFlipLimitClip:
        return u"clip";
    case kFlipLimitMarkInOut:
        return u"markinout";
    case kFlipLimitLayer:
        return u"layer";
    case kFlipLimitBookmarks:
        return u"bookmarks";
    case kFlipLimitImageMarks:
        return u"imagemarks";
    case kFlipLimitCustom:
        return u"custom";
    default:
        return u"";
    }
}

// Paired in the same way with the keystype words that cFlip::DescribeAndModify reads.
const char16_t* FlipKeysWord(int32_t keys) {
    switch (keys) {
    case kFlipKeysAll:
        return u"all";
    case kFlipKeysInstances:
        return u"instances";
    case kFlipKeysImageMarks:
        return u"imagemarks";
    case kFlipKeysBookmarks:
        return u"bookmarks";
    default:
        return u"";
    }
}

// Searches the list from the front and returns null when no flip has the identifier. The flip
// stays in the list, so the pointer is good until that flip is deleted.
cFlip* FindFlipById(const cGUID& id) {
    for (int32_t i = 0; i < CountFlips(); ++i)
        if (GetFlipAt(i)->Auid == id)
            return GetFlipAt(i);
    return nullptr;
}

// Calls apply with each key/value pair at the odd positions 1, 3, 5 ...
template <typename tApply> void ForFlipOddPairs(const cWStringList& words, tApply apply) {
    // The test on i + 1 drops a last key that has no value. Positions are fixed here, unlike in
    // cFlip::DescribeAndModify: after "keymarks 2 3" the words "fps 12" stand at even positions
    // and are not seen as a pair, while after "keymarks 2" they are.
    for (int32_t i = 1; i + 1 < words.Count(); i += 2)
        apply(words[i], words[i + 1]);
}

} // namespace

// Writes the settings common to the three kinds. The kinds append their own after it, so the order
// of the parts is part of the text form that scripts read.
cWString cFlip::DescribeBase() const {
    cWString text = u"name \"" + Name + u"\"";
    text += u" limittype ";
    text += FlipLimitWord(LimitType);
    // The custom distances and the image mark appear only under the limit type that uses them. A
    // mark of 0 stands for all marks.
    if (LimitType == kFlipLimitCustom)
        text += cWString::Format(u" limitleft %d limitright %d", CustomLimitLeft, CustomLimitRight);
    else if (LimitType == kFlipLimitImageMarks)
        text += LimitImageMarkId == 0 ? cWString(u" limitmarks all")
                                      : cWString::Format(u" limitmarks %d", LimitImageMarkId);
    text += u" keystype ";
    text += FlipKeysWord(KeysType);
    if (KeysType == kFlipKeysImageMarks) {
        // An empty list means that every image mark is a key, which is why it is written as "all"
        // and not left out.
        if (KeyImageMarkIds.empty()) {
            text += u" keymarks all";
        } else {
            text += u" keymarks";
            for (int32_t mark : KeyImageMarkIds)
                text += cWString::Format(u" %d", mark);
        }
    }
    text += cWString::Format(u" loop %d outofpegs %d", Loop ? 1 : 0, OutOfPegs ? 1 : 0);
    return text;
}

// Answers with the settings as they were, then applies the key/value words. The kinds call this
// first, append their own old values to text and then read the same words again for their own
// keys.
int32_t cFlip::DescribeAndModify(const cWStringList& words, cWString& text) {
    // Has to come before the loop, which overwrites the fields that the text is made from.
    text = DescribeBase();
    // Word 0 is the identifier that named the flip, so the keys begin at 1.
    int32_t i = 1;
    while (i + 1 < words.Count()) {
        const cWString& key = words[i];
        const cWString& value = words[i + 1];
        // The one key that takes a run of words, so it moves i itself and skips the common step of
        // two.
        if (FlipWordIs(key, u"keymarks")) {
            // Cleared whatever follows. With "all", or with no valid number, the list stays empty
            // and so means all marks.
            KeyImageMarkIds.clear();
            if (FlipWordIs(value, u"all")) {
                i += 2;
                continue;
            }
            // For "keymarks 3 14 5 limittype layer" the run takes 3, passes over 14 because marks
            // go from 1 to 12, takes 5 and stops at limittype, which is read as the next key.
            // Since j starts at i + 1, the outer loop moves on even when the run is empty.
            int32_t j = i + 1;
            for (; j < words.Count() && FlipAllDigits(words[j]); ++j) {
                const int32_t mark = words[j].ToInt();
                if (mark >= 1 && mark <= 12)
                    KeyImageMarkIds.push_back(mark);
            }
            // Reading resumes at the first word after the run of numbers (the value itself when it holds none).
            i = j;
            continue;
        }
        if (FlipWordIs(key, u"name")) {
            Name = value;
        } else if (FlipWordIs(key, u"loop")) {
            Loop = value.ToInt() != 0;
        } else if (FlipWordIs(key, u"outofpegs")) {
            OutOfPegs = value.ToInt() != 0;
        } else if (FlipWordIs(key, u"limitleft")) {
            CustomLimitLeft = value.ToInt();
        } else if (FlipWordIs(key, u"limitright")) {
            CustomLimitRight = value.ToInt();
        } else if (FlipWordIs(key, u"limitmarks")) {
            // Anything but a number from 1 to 12 becomes 0, which means all marks: "13" and "all"
            // give the same result.
            const int32_t mark = FlipAllDigits(value) ? value.ToInt() : 0;
            LimitImageMarkId = mark >= 1 && mark <= 12 ? mark : 0;
        } else if (FlipWordIs(key, u"limittype")) {
            // The numbers have to equal the kFlipLimit constants that FlipLimitWord switches on. A
            // word that is not in the table leaves LimitType as it was.
            static const struct {
                const char16_t* word;
                int32_t value;
            } kLimits[] = {{u"none", 0},    {u"bookmarks", 4}, {u"clip", 1},     {u"custom", 100},
                           {u"imagemarks", 5}, {u"layer", 3},  {u"markinout", 2}};
            for (const auto& limit : kLimits)
                if (FlipWordIs(value, limit.word))
                    LimitType = limit.value;
        } else if (FlipWordIs(key, u"keystype")) {
            // The same arrangement for the kFlipKeys constants: "keystype backwards" changes
            // nothing.
            static const struct {
                const char16_t* word;
                int32_t value;
            } kKeys[] = {{u"all", 0}, {u"bookmarks", 3}, {u"imagemarks", 2}, {u"instances", 1}};
            for (const auto& keys : kKeys)
                if (FlipWordIs(value, keys.word))
                    KeysType = keys.value;
        }
        // An unknown key is passed over together with its value. Keys of the kinds, such as fps or
        // step, go by here and are picked up in the later pass.
        i += 2;
    }
    return 0;
}

int32_t cFlipBasic::DescribeAndModify(const cWStringList& words, cWString& text) {
    const int32_t code = cFlip::DescribeAndModify(words, text);
    if (code != 0)
        return code;
    // A basic flip does not loop and needs a limit. This is enforced after the common words are
    // applied, so "loop 1 limittype none" ends as loop off and limit clip.
    Loop = false;
    if (LimitType == kFlipLimitNone)
        LimitType = kFlipLimitClip;
    // FPS is written before the pairs are read, which keeps the answer to the old settings
    // throughout.
    text += cWString::Format(u" fps %g", FPS);
    ForFlipOddPairs(words, [this](const cWString& key, const cWString& value) {
        if (FlipWordIs(key, u"fps"))
            FPS = value.ToDouble();
    });
    return 0;
}

int32_t cFlipForwardBackward::DescribeAndModify(const cWStringList& words, cWString& text) {
    const int32_t code = cFlip::DescribeAndModify(words, text);
    if (code != 0)
        return code;
    // Both values are still the old ones here; the pairs below change them.
    text += cWString::Format(u" fps %g comebacktoorigin %d", FPS, ComeBackToOrigin ? 1 : 0);
    ForFlipOddPairs(words, [this](const cWString& key, const cWString& value) {
        if (FlipWordIs(key, u"fps"))
            FPS = value.ToDouble();
        else if (FlipWordIs(key, u"comebacktoorigin"))
            ComeBackToOrigin = value.ToInt() != 0;
    });
    return 0;
}

int32_t cFlipManually::DescribeAndModify(const cWStringList& words, cWString& text) {
    const int32_t code = cFlip::DescribeAndModify(words, text);
    if (code != 0)
        return code;
    // The word is picked from the old direction, before the pairs can change it.
    const char16_t* direction = Direction == kFlipDirectionHorizontal ? u"horizontal"
                                : Direction == kFlipDirectionVertical ? u"vertical"
                                                                      : u"";
    text += cWString::Format(u" step %g comebacktoorigin %d direction ", Step, ComeBackToOrigin ? 1 : 0);
    text += direction;
    ForFlipOddPairs(words, [this](const cWString& key, const cWString& value) {
        if (FlipWordIs(key, u"step"))
            Step = value.ToDouble();
        else if (FlipWordIs(key, u"comebacktoorigin"))
            ComeBackToOrigin = value.ToInt() != 0;
        else if (FlipWordIs(key, u"direction")) {
            // Another word, such as "sideways", leaves the direction as it is.
            if (FlipWordIs(value, u"horizontal"))
                Direction = kFlipDirectionHorizontal;
            else if (FlipWordIs(value, u"vertical"))
                Direction = kFlipDirectionVertical;
        }
    });
    return 0;
}

// ---- The bodies --------------------------------------------------------------------------------------------------

cGUID CreateFlipByKindName(const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() == 0)
        return cGUID();
    // Only the first word counts; words after it are ignored.
    const cWString& word = words[0];
    const int32_t kind = FlipWordIs(word, u"basic")             ? kFlipKindBasic
                         : FlipWordIs(word, u"forwardbackward") ? kFlipKindForwardBackward
                         : FlipWordIs(word, u"manually")        ? kFlipKindManually
                                                        : 0;
    // A word that names no kind gives kind 0, for which no flip is made, and the list stays
    // unchanged.
    cFlip* flip = MakeFlip(kind);
    if (flip == nullptr)
        return cGUID();
    // The flip joins the list before the notification, so whoever reads the list on that call
    // finds it there.
    AddFlip(flip);
    NotifyFlipListChanged();
    return flip->Auid;
}

int32_t FlipsEnum(const cWString& arguments, cGUID& id) {
    // Reset first, so that a refused call leaves the all-zero identifier and not an old one.
    id = cGUID();
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() == 0)
        return kFlipNoArgument;
    if (!FlipAllDigits(words[0]))
        return kFlipNotDigits;
    // Nine digits reach at most 999999999, which fits in an int32_t, while ten could exceed
    // 2147483647. The length is therefore checked before the conversion, and a longer word is
    // reported as an index outside the list.
    if (words[0].Length() > 9)
        return kFlipOutOfList;
    const int32_t index = words[0].ToInt();
    if (index < 0 || index >= CountFlips())
        return kFlipOutOfList;
    id = GetFlipAt(index)->Auid;
    return 0;
}

namespace {

// The flip the first word names by its identifier text, or the code that says why there is none (noWord without a
// word). A word that is no identifier text is refused before it is read.
cFlip* FlipOfFirstWord(const cWStringList& words, int32_t noWord, int32_t& code) {
    code = words.Count() == 0 ? noWord : !cGUID::IsValidString(words[0]) ? kFlipNotAnId : 0;
    if (code != 0)
        return nullptr;
    cGUID id;
    id.FromString(words[0]);
    // The all-zero identifier is well-formed text but names no flip, so it is not looked up and
    // gets its own code, distinct from an identifier that no flip has.
    cFlip* flip = id.IsSet() ? FindFlipById(id) : nullptr;
    code = !id.IsSet() ? kFlipZeroId : flip == nullptr ? kFlipNotFound : 0;
    return flip;
}

} // namespace

// With the identifier alone this is a plain query: the answer is the current text form. When no
// flip is found, text is left untouched.
int32_t FlipsModify(const cWString& arguments, cWString& text) {
    cWStringList words;
    SplitArguments(words, arguments);
    int32_t code = 0;
    cFlip* flip = FlipOfFirstWord(words, kFlipEmpty, code);
    if (flip == nullptr)
        return code;
    // The whole word list is handed on, identifier included, because the readers start at word 1.
    code = flip->DescribeAndModify(words, text);
    if (code == 0)
        NotifyFlipListChanged();
    return code;
}

int32_t FlipsRemove(const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    int32_t code = 0;
    cFlip* flip = FlipOfFirstWord(words, kFlipNoArgument, code);
    if (flip == nullptr)
        return code;
    // The pointer is dead after this call; the notification comes next, when the list no longer
    // holds the flip.
    DeleteFlip(flip);
    NotifyFlipListChanged();
    return 0;
}

// ---- The commands ------------------------------------------------------------------------------------------------

namespace {

// A refused kind still gives a result, the text of the all-zero identifier.
void CvFlipsAddCommand(cCommandContext& context, const cWString& arguments) {
    AppendCommandResult(context, CreateFlipByKindName(arguments).ToString());
}

void CvFlipsEnumCommand(cCommandContext& context, const cWString& arguments) {
    cGUID id;
    // Scripts do not see which code was returned: each refusal becomes "-2".
    if (FlipsEnum(arguments, id) != 0)
        AppendCommandResult(context, u"-2");
    else
        AppendCommandResult(context, id.IsSet() ? id.ToString() : cWString(u"none"));
}

void CvFlipsModifyCommand(cCommandContext& context, const cWString& arguments) {
    cWString text;
    if (FlipsModify(arguments, text) != 0)
        AppendCommandResult(context, u"-2");
    else
        AppendCommandResult(context, text);
}

// Success adds no result; only a refusal does.
void CvFlipsRemoveCommand(cCommandContext& context, const cWString& arguments) {
    if (FlipsRemove(arguments) != 0)
        AppendCommandResult(context, u"-2");
}

} // namespace

// The names here are the ones scripts use, and each maps to one handler above.
void InstallFlipCommands() {
    SetCommandHandler("cv_flipsadd", CvFlipsAddCommand);
    SetCommandHandler("cv_flipsenum", CvFlipsEnumCommand);
    SetCommandHandler("cv_flipsmodify", CvFlipsModifyCommand);
    SetCommandHandler("cv_flipsremove", CvFlipsRemoveCommand);
}
