/*
 * Builds the file browsers, key lists, vector fonts and profile-curve editors that plug-ins work
 * with, and keeps one map per kind that ties each live object to the plug-in record it was made
 * for. A create call reads its arguments from the message block, fills the object and registers
 * it. A browser's address goes back in the block and further messages drive it, while the other
 * kinds return an object whose function pointers lead to the functions here. These functions look
 * the address up in the map before using it, so an address that is not registered gives 0 or does
 * nothing. Deleting takes the entry out of the map and frees what belongs to it, and
 * ForgetPluginObjects does this for whatever one record still holds.
 */
#include "script/plugin_objects.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "effects/keys/key_list.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "gui/file_browser.h"
#include "image/outline_font.h"
#include "script/internal/plugin_blocks.h"
#include "script/plugin_protocol.h"
#include "script/plugin_windows.h"

namespace {

using nPluginBlocks::Pointer;
using nPluginBlocks::Slot;
using nPluginBlocks::WideText;
using nPluginBlocks::kPluginTextBound;

// Turns an object's address into the 64-bit result of a message; the plug-in gets its object this
// way, and a result of 0 from a create call means that none was made.
int64_t Handle(const void* object) {
    return int64_t(reinterpret_cast<uintptr_t>(object));
}

// --- file browsers (928 to 930) ---

std::map<cFileBrowser*, cPluginRecord*> gBrowsers;

// The pointer serves only as a map key and is not followed, so an address the plug-in made up or
// kept after deletion can be tested here.
bool KnownBrowser(const void* browser) {
    return gBrowsers.count(static_cast<cFileBrowser*>(const_cast<void*>(browser))) != 0;
}

// The block's filter and start folder on the browser; true when the pattern asks for a file to open.
bool ApplyBrowserBlock(cFileBrowser& browser, const cPluginBrowserBlock& block) {
    // A leading '<' or '>' is a direction mark and not part of the filter: "<*.png" gives the
    // filter "*.png" and true, ">*.png" the same filter and false. A pattern without a mark is
    // used whole and also gives false.
    bool open = false;
    cWString pattern;
    if (block.pattern != nullptr) {
        const char* text = block.pattern;
        if (text[0] == '<' || text[0] == '>') {
            open = text[0] == '<';
            ++text;
        }
        pattern = WideText(text);
    }
    // This runs for a null pattern too, so a filter from an earlier call is replaced by an empty
    // one and does not linger.
    browser.SetPattern(pattern, pattern);
    // The folder is an array inside the block, so its size goes along as the bound. An empty
    // folder leaves the browser's directory as it is.
    const cWString folder = WideText(block.folder, sizeof block.folder);
    if (!folder.IsEmpty())
        browser.SetDirectory(folder);
    return open;
}

// --- key lists (1428) ---

struct cKeyListEntry {
    // Owned by the entry and released with cKeyList::Destroy in DeleteKeyListObject, not with a
    // plain delete.
    cKeyList* list;
    cPluginRecord* record;
};
std::map<cPluginKeyListObject*, cKeyListEntry> gKeyLists;

// The gate of all key-list functions: null for a null, deleted or foreign object, found by
// comparing addresses without reading the object.
cKeyList* ListOf(const cPluginKeyListObject* object) {
    const auto found = gKeyLists.find(const_cast<cPluginKeyListObject*>(object));
    return found != gKeyLists.end() ? found->second.list : nullptr;
}

// Copies a plug-in's value into the host's form; a null value gives default arguments, which lets
// KeyAddTrack be called without an initial value. The two d arrays must keep the same length,
// since this function copies the whole array one way and PutValue the other.
cKeyArgs ArgsOf(const cPluginKeyValue* value) {
    cKeyArgs args;
    if (value != nullptr) {
        std::copy(std::begin(value->d), std::end(value->d), std::begin(args.d));
        args.integer = value->integer;
        args.pixel = value->pixel;
    }
    return args;
}

void PutValue(const cKeyArgs& args, cPluginKeyValue* value) {
    std::copy(std::begin(args.d), std::end(args.d), std::begin(value->d));
    value->integer = args.integer;
    value->pixel = args.pixel;
}

// Unregisters first, so that a repeated delete of the same object, or a call arriving during the
// teardown, finds nothing and returns.
void DeleteKeyListObject(cPluginKeyListObject* object) {
    const auto found = gKeyLists.find(object);
    if (found == gKeyLists.end())
        return;
    cKeyList* list = found->second.list;
    gKeyLists.erase(found);
    // An editor window on the list goes with it.
    ForgetPluginKeyListWindows(list);
    // The list may go only after the windows on it have been dropped above, or they would be left
    // holding a freed list. The name was allocated with new[] in CreatePluginKeyList and is owned
    // by the object.
    cKeyList::Destroy(list);
    delete[] object->name;
    delete object;
}

// Id 0 is refused, which leaves 0 free to mean "no track" in KeyTrackIdAt. The name is copied up
// to kPluginTextBound bytes, so a text without a terminator is not read beyond that; a null name
// becomes an empty one.
int32_t KeyAddTrack(cPluginKeyListObject* object, int32_t id, const char* name, int32_t keyType,
                    const cPluginKeyValue* initial) {
    cKeyList* list = ListOf(object);
    if (list == nullptr || id == 0)
        return 0;
    const std::string trackName = name != nullptr ? std::string(name, strnlen(name, kPluginTextBound)) : std::string();
    return list->CreateTrack(id, trackName.c_str(), keyType, ArgsOf(initial));
}

int32_t KeyRemoveTrack(cPluginKeyListObject* object, int32_t id) {
    cKeyList* list = ListOf(object);
    // The track is looked up first so that 1 is returned only for a track that existed.
    if (list == nullptr || list->FindTrack(id) == nullptr)
        return 0;
    list->RemoveTrack(id);
    return 1;
}

// Returns 1 for every live object, whether or not the id names a track, unlike KeyRemoveTrack.
int32_t KeyDeleteAllKeys(cPluginKeyListObject* object, int32_t id) {
    cKeyList* list = ListOf(object);
    if (list == nullptr)
        return 0;
    list->DeleteAllKeys(id);
    return 1;
}

// An unknown object gives 0.0, which a caller cannot tell from a time of zero.
double KeySetTime(cPluginKeyListObject* object, double time) {
    cKeyList* list = ListOf(object);
    return list != nullptr ? list->SetTime(time, true) : 0.0;
}

int32_t KeyAdd(cPluginKeyListObject* object, int32_t id) {
    cKeyList* list = ListOf(object);
    return list != nullptr ? list->AddKey(id) : 0;
}

int32_t KeySetValue(cPluginKeyListObject* object, int32_t id, const cPluginKeyValue* value) {
    cKeyList* list = ListOf(object);
    if (list == nullptr || value == nullptr || list->FindTrack(id) == nullptr)
        return 0;
    list->SetTrackValue(id, ArgsOf(value));
    return 1;
}

// The plug-in's value is overwritten whatever the list answers, so the result has to be checked
// before the value is used. KeyEvaluate works the same way for a given time.
int32_t KeyGetValue(cPluginKeyListObject* object, int32_t id, cPluginKeyValue* value) {
    cKeyList* list = ListOf(object);
    if (list == nullptr || value == nullptr)
        return 0;
    cKeyArgs args;
    const int32_t result = list->GetTrackValue(id, &args);
    PutValue(args, value);
    return result;
}

int32_t KeyEvaluate(cPluginKeyListObject* object, int32_t id, double time, cPluginKeyValue* value) {
    cKeyList* list = ListOf(object);
    if (list == nullptr || value == nullptr)
        return 0;
    cKeyArgs args;
    const int32_t result = list->EvaluateTrack(id, time, &args);
    PutValue(args, value);
    return result;
}

// Valid indexes run from 0 to KeyCount - 1: with three keys, 2 is accepted while 3 and -1 give 0
// without reaching the list. KeyTime applies the same range.
int32_t KeyDelete(cPluginKeyListObject* object, int32_t id, int32_t index) {
    cKeyList* list = ListOf(object);
    if (list == nullptr || index < 0 || index >= list->KeyCount(id))
        return 0;
    return list->DeleteKeyAt(id, index);
}

int32_t KeyCount(cPluginKeyListObject* object, int32_t id) {
    cKeyList* list = ListOf(object);
    return list != nullptr ? list->KeyCount(id) : 0;
}

double KeyTime(cPluginKeyListObject* object, int32_t id, int32_t index) {
    cKeyList* list = ListOf(object);
    if (list == nullptr || index < 0 || index >= list->KeyCount(id))
        return 0.0;
    return list->KeyTime(id, index);
}

// The count is tested first because a track without keys has no first time; it gives 0.0, as does
// an unknown object. KeyLastTime does the same.
double KeyFirstTime(cPluginKeyListObject* object, int32_t id) {
    cKeyList* list = ListOf(object);
    return list != nullptr && list->KeyCount(id) > 0 ? list->FirstKeyTime(id) : 0.0;
}

double KeyLastTime(cPluginKeyListObject* object, int32_t id) {
    cKeyList* list = ListOf(object);
    return list != nullptr && list->KeyCount(id) > 0 ? list->LastKeyTime(id) : 0.0;
}

int32_t KeyHasTrack(cPluginKeyListObject* object, int32_t id) {
    cKeyList* list = ListOf(object);
    return list != nullptr && list->FindTrack(id) != nullptr ? 1 : 0;
}

// Only a negative index is turned away here; the others are answered by the list itself.
int32_t KeyTrackIdAt(cPluginKeyListObject* object, int32_t index) {
    cKeyList* list = ListOf(object);
    return list != nullptr && index >= 0 ? list->TrackIdAt(index) : 0;
}

// --- vector fonts (1638) ---

struct cFontEntry {
    // The entry owns the font, so erasing it from the map destroys the font. The plug-in's object
    // is a separate allocation that DeleteFontObject frees.
    std::unique_ptr<nWindowingSystem::cTTFont> font;
    cPluginRecord* record;
};
std::map<cPluginFontObject*, cFontEntry> gFonts;

nWindowingSystem::cTTFont* FontOf(const cPluginFontObject* object) {
    const auto found = gFonts.find(const_cast<cPluginFontObject*>(object));
    return found != gFonts.end() ? found->second.font.get() : nullptr;
}

// The object whose outline is being drawn, and whether the plug-in deleted it from one of its callbacks meanwhile
// (its deletion then waits until the drawing is over).
cPluginFontObject* gDrawingFont = nullptr;
bool gDrawingFontDeleted = false;

// Deletes at once, except for the object being drawn: its font is still running DrawChar further
// up the call stack, so only a flag is set and FontDrawChar finishes the job. Another font deleted
// from a callback goes immediately.
void DeleteFontObject(cPluginFontObject* object) {
    if (object != nullptr && object == gDrawingFont) {
        gDrawingFontDeleted = true;
        return;
    }
    // The object is freed only if it was registered, so a second delete or a null pointer does
    // nothing.
    if (gFonts.erase(object) != 0)
        delete object;
}

void FontSetTransform(cPluginFontObject* object, double a, double b, double c, double d) {
    if (nWindowingSystem::cTTFont* font = FontOf(object))
        font->SetTransform(a, b, c, d);
}

// The font's outline calls reach the plug-in's callbacks with its object.
cPluginFontObject* ObjectOfFont(nWindowingSystem::cVectorialFont* font) {
    // Relies on CreatePluginVectorFont having stored the object in mUserData. The object stays
    // alive during the outline because its deletion is deferred while it is drawn.
    return static_cast<cPluginFontObject*>(font->mUserData);
}

// The callback is read from the object at each outline step, so the plug-in may set or change it
// at any time after creation. It starts out null, and a null callback skips the step; the line and
// close steps follow the same rule.
void ForwardMoveTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
    cPluginFontObject* object = ObjectOfFont(font);
    if (object->MoveTo != nullptr)
        object->MoveTo(object, x, y);
}

void ForwardLineTo(nWindowingSystem::cVectorialFont* font, double x, double y) {
    cPluginFontObject* object = ObjectOfFont(font);
    if (object->LineTo != nullptr)
        object->LineTo(object, x, y);
}

void ForwardClose(nWindowingSystem::cVectorialFont* font) {
    cPluginFontObject* object = ObjectOfFont(font);
    if (object->Close != nullptr)
        object->Close(object);
}

// Draws one character through the font, which calls the Forward functions above and through them
// the plug-in. The advance pointers are both input and output: the drawing starts from their
// values, or from 0 where a pointer is null.
void FontDrawChar(cPluginFontObject* object, int32_t character, double scale, double* advanceX, double* advanceY) {
    nWindowingSystem::cTTFont* font = FontOf(object);
    if (font == nullptr)
        return;
    if (gDrawingFont != nullptr)
        return; // one outline at a time: a callback asking for another one gets nothing
    double x = advanceX != nullptr ? *advanceX : 0.0, y = advanceY != nullptr ? *advanceY : 0.0;
    // Set before the drawing so that DeleteFontObject can recognise this object, and so that a
    // nested call of this function returns at the check above.
    gDrawingFont = object;
    gDrawingFontDeleted = false;
    font->DrawChar(character, scale, x, y);
    // Must be cleared before the deferred deletion below, or DeleteFontObject would take the
    // object for one still being drawn and postpone it again.
    gDrawingFont = nullptr;
    if (gDrawingFontDeleted) {
        DeleteFontObject(object);
        // After a deletion from a callback the advances are not written back.
        return;
    }
    if (advanceX != nullptr)
        *advanceX = x;
    if (advanceY != nullptr)
        *advanceY = y;
}

// The metrics array must have room for six doubles, since the font fills all of them.
void FontCharMetrics(cPluginFontObject* object, int32_t character, double scale, double* metrics) {
    nWindowingSystem::cTTFont* font = FontOf(object);
    if (font == nullptr || metrics == nullptr)
        return;
    font->GetCharMetrics(character, scale, metrics[0], metrics[1], metrics[2], metrics[3], metrics[4], metrics[5]);
}

// Both outputs are required here: if either is null neither is written, whereas FontDrawChar
// accepts them singly. The ascent, descent and line-height functions follow the same rule.
void FontCharKerning(cPluginFontObject* object, int32_t character, int32_t next, double scale, double* x, double* y) {
    nWindowingSystem::cTTFont* font = FontOf(object);
    if (font == nullptr || x == nullptr || y == nullptr)
        return;
    font->GetCharKerning(character, next, scale, *x, *y);
}

void FontAscent(cPluginFontObject* object, double scale, double* x, double* y) {
    nWindowingSystem::cTTFont* font = FontOf(object);
    if (font != nullptr && x != nullptr && y != nullptr)
        font->GetAscent(scale, *x, *y);
}

void FontDescent(cPluginFontObject* object, double scale, double* x, double* y) {
    nWindowingSystem::cTTFont* font = FontOf(object);
    if (font != nullptr && x != nullptr && y != nullptr)
        font->GetDescent(scale, *x, *y);
}

void FontLineHeight(cPluginFontObject* object, double scale, double* x, double* y) {
    nWindowingSystem::cTTFont* font = FontOf(object);
    if (font != nullptr && x != nullptr && y != nullptr)
        font->GetLineHeight(scale, *x, *y);
}

// --- profile-curve editors (1678) ---

cPluginProfileEditorHooks gProfileHooks;

// Owns the curve. The editor works on that same curve through a plain pointer and is released
// through the destroy hook, so it has to go before the curve does.
struct cProfileEntry {
    std::unique_ptr<cProfile> profile;
    void* editor; // the window's owner from the hooks, or null
    cPluginRecord* record;
};
std::map<cPluginProfileObject*, cProfileEntry> gProfiles;

// The returned pointer leads into the map and stays valid while other entries come and go, but not
// after this object is deleted.
cProfileEntry* ProfileEntryOf(const cPluginProfileObject* object) {
    const auto found = gProfiles.find(const_cast<cPluginProfileObject*>(object));
    return found != gProfiles.end() ? &found->second : nullptr;
}

void DeleteProfileObject(cPluginProfileObject* object) {
    const auto found = gProfiles.find(object);
    if (found == gProfiles.end())
        return;
    void* editor = found->second.editor;
    // The editor is destroyed while the curve it points to still exists; erasing the entry
    // afterwards frees the curve. An object made without a create hook has no editor and skips
    // this step.
    if (editor != nullptr && gProfileHooks.destroy != nullptr)
        gProfileHooks.destroy(editor);
    gProfiles.erase(found);
    delete object;
}

// Gives 0 when the object is unknown, has no editor, or no open hook is installed. Curves without
// an editor can still be read, loaded and saved.
int32_t ProfileOpen(cPluginProfileObject* object, int32_t x, int32_t y) {
    cProfileEntry* entry = ProfileEntryOf(object);
    if (entry == nullptr || entry->editor == nullptr || gProfileHooks.open == nullptr)
        return 0;
    return gProfileHooks.open(entry->editor, x, y) ? 1 : 0;
}

int32_t ProfileClose(cPluginProfileObject* object) {
    cProfileEntry* entry = ProfileEntryOf(object);
    if (entry == nullptr || entry->editor == nullptr || gProfileHooks.close == nullptr)
        return 0;
    return gProfileHooks.close(entry->editor) ? 1 : 0;
}

// Samples the curve at count evenly spaced places, at most 65536, into an array the caller must
// have sized for them.
int32_t ProfileRead(cPluginProfileObject* object, double* values, int32_t count) {
    cProfileEntry* entry = ProfileEntryOf(object);
    if (entry == nullptr || values == nullptr || count < 1 || count > 65536)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        // The curve is read from its right end to its left: a count of 5 samples it at 1, 0.75,
        // 0.5, 0.25 and 0, so values[0] belongs to position 1. A count of 1 is handled apart to
        // avoid dividing by zero and reads position 1.
        const double x = count == 1 ? 0.0 : double(i) / double(count - 1);
        values[i] = entry->profile->EvaluateAt(1.0 - x);
    }
    return 1;
}

// The configuration file of a handle from message 738 (null: the current set's), or null when the host did not
// give that handle out.
cConfigFile* ConfigOfHandle(void* handle) {
    // The handle comes from the plug-in, so it is compared with those the host gave out before
    // GetConfigFile may use it. Null passes on purpose and selects the current set.
    auto cell = static_cast<tConfigFileHandle>(handle);
    if (cell != nullptr && !IsPluginConfigHandle(cell))
        return nullptr;
    return GetConfigFile(cell);
}

// The object, the section and the handle must all be valid before the curve is touched; otherwise
// 0 is returned. ProfileSave makes the same checks.
int32_t ProfileLoad(cPluginProfileObject* object, void* handle, const char* section, const char* prefix) {
    cProfileEntry* entry = ProfileEntryOf(object);
    cConfigFile* file = entry != nullptr && section != nullptr ? ConfigOfHandle(handle) : nullptr;
    if (file == nullptr)
        return 0;
    return entry->profile->Load(*file, WideText(section), WideText(prefix)) ? 1 : 0;
}

int32_t ProfileSave(cPluginProfileObject* object, void* handle, const char* section, const char* prefix) {
    cProfileEntry* entry = ProfileEntryOf(object);
    cConfigFile* file = entry != nullptr && section != nullptr ? ConfigOfHandle(handle) : nullptr;
    if (file == nullptr)
        return 0;
    return entry->profile->Save(*file, WideText(section), WideText(prefix)) ? 1 : 0;
}

// The end points a curve kind asks for: (0, start) and (1, end).
bool EndPointsOfKind(int32_t kind, double* start, double* end) {
    // Bit 1 of the kind sets the start and bit 0 the end: kind 1 rises from 0 to 1, kind 2 falls
    // from 1 to 0, kind 0 has both ends at 0 and kind 3 both at 1. Any other kind leaves start and
    // end untouched.
    if (kind < 0 || kind > 3)
        return false;
    *start = (kind & 2) != 0 ? 1.0 : 0.0;
    *end = (kind & 1) != 0 ? 1.0 : 0.0;
    return true;
}

} // namespace

// Makes a browser and writes its address into the block, where RunPluginFileBrowser expects it.
// The direction mark of the pattern is ignored here, since running applies the block again.
int64_t CreatePluginFileBrowser(cPluginRecord* record, void* block) {
    auto* browserBlock = Pointer<cPluginBrowserBlock>(block, 0);
    if (browserBlock == nullptr)
        return 0;
    auto* browser = new (std::nothrow) cFileBrowser();
    if (browser == nullptr)
        return 0;
    browser->SetTitle(WideText(browserBlock->title, sizeof browserBlock->title));
    ApplyBrowserBlock(*browser, *browserBlock);
    gBrowsers[browser] = record;
    browserBlock->browser = browser;
    return 1;
}

// The block's first slot is the address of the plug-in's browser pointer, which is set to null
// once the browser is deleted. An unregistered browser is left alone, and the result is 0 in every
// case.
int64_t DeletePluginFileBrowser(void* block) {
    auto* pointer = Pointer<void*>(block, 0);
    if (pointer == nullptr)
        return 0;
    auto* browser = static_cast<cFileBrowser*>(*pointer);
    if (gBrowsers.erase(browser) != 0) {
        delete browser;
        *pointer = nullptr;
    }
    return 0;
}

int64_t RunPluginFileBrowser(void* block) {
    auto* browserBlock = Pointer<cPluginBrowserBlock>(block, 0);
    if (browserBlock == nullptr || !KnownBrowser(browserBlock->browser))
        return 0;
    auto* browser = static_cast<cFileBrowser*>(browserBlock->browser);
    // The filter and folder are applied afresh on each run, so a plug-in can change them in the
    // block between runs without making a new browser.
    const bool open = ApplyBrowserBlock(*browser, *browserBlock);
    if (!browser->Run(open ? 1 : 0))
        return 0;
    // The browser may have gone while its window ran (the plug-in was unloaded from a nested call).
    if (!KnownBrowser(browser))
        return 0;
    const cNarrowText chosen(browser->GetPath());
    // One byte is kept for the terminator, so a path that does not fit is cut short. The chosen
    // text changes only when a path was picked; a cancelled run leaves it as it was.
    const size_t length = std::min(size_t(chosen.Length()), sizeof browserBlock->chosen - 1);
    std::memcpy(browserBlock->chosen, chosen.Data(), length);
    browserBlock->chosen[length] = 0;
    return 1;
}

// Takes the name from slot 0 and the identifier text from slot 1; either may be null, and both are
// copied up to the text bound.
int64_t CreatePluginKeyList(cPluginRecord* record, void* block) {
    const char* name = Pointer<const char>(block, 0);
    const char* idText = Pointer<const char>(block, 1);
    const std::string nameText = name != nullptr ? std::string(name, strnlen(name, kPluginTextBound)) : std::string();
    const std::string idCopy = idText != nullptr ? std::string(idText, strnlen(idText, kPluginTextBound)) : std::string();
    auto* object = new (std::nothrow) cPluginKeyListObject{};
    char* nameCopy = new (std::nothrow) char[nameText.size() + 1];
    // The list is created only when both allocations succeeded, so a null list covers all three
    // failures and there is never a list to undo. A null name or identifier is passed on as null,
    // not as an empty text.
    cKeyList* list =
        object != nullptr && nameCopy != nullptr
            ? CreateKeyList(name != nullptr ? nameText.c_str() : nullptr, idText != nullptr ? idCopy.c_str() : nullptr)
            : nullptr;
    if (list == nullptr) {
        delete object;
        delete[] nameCopy;
        return 0;
    }
    // The object carries its own copy of the name, since nameText ends with this function; the
    // extra byte is the terminator.
    std::memcpy(nameCopy, nameText.c_str(), nameText.size() + 1);
    *object = {nameCopy, DeleteKeyListObject, KeyAddTrack, KeyRemoveTrack, KeyDeleteAllKeys, KeySetTime,
               KeyAdd,   KeySetValue,         KeyGetValue, KeyEvaluate,    KeyDelete,        KeyCount,
               KeyTime,  KeyFirstTime,        KeyLastTime, KeyHasTrack,    KeyTrackIdAt};
    gKeyLists[object] = {list, record};
    return Handle(object);
}

// Slot 0 must hold a family name that is not empty. Until the font is moved into the map the
// unique_ptr holds it, so each early return frees it.
int64_t CreatePluginVectorFont(cPluginRecord* record, void* block) {
    const char* family = Pointer<const char>(block, 0);
    if (family == nullptr || family[0] == 0)
        return 0;
    const nWindowingSystem::cVectorialFontInfo info(WideText(family), int32_t(Slot(block, 2)),
                                                    int32_t(Slot(block, 3)) & nWindowingSystem::kFontStyleMask);
    std::unique_ptr<nWindowingSystem::cTTFont> font(info.CreateFont());
    if (font == nullptr || !font->IsValid())
        return 0;
    auto* object = new (std::nothrow) cPluginFontObject{};
    if (object == nullptr)
        return 0;
    font->SetTextTransform(1.0, 0.0, 0.0, 1.0, 1.0);
    // Links the font back to the object, which the Forward functions need as soon as an outline is
    // drawn. The object is value-initialised, so the plug-in's own callbacks are null until it
    // sets them.
    font->mUserData = object;
    font->mMoveTo = ForwardMoveTo;
    font->mLineTo = ForwardLineTo;
    font->mClose = ForwardClose;
    object->size = 72;
    object->Delete = DeleteFontObject;
    object->SetTransform = FontSetTransform;
    object->DrawChar = FontDrawChar;
    object->GetCharMetrics = FontCharMetrics;
    object->GetCharKerning = FontCharKerning;
    object->GetAscent = FontAscent;
    object->GetDescent = FontDescent;
    object->GetLineHeight = FontLineHeight;
    gFonts[object] = {std::move(font), record};
    return Handle(object);
}

// Makes a curve titled by slot 0 and, when the hooks allow it, an editor on it. A missing create
// hook is no failure: the object is returned with a null editor.
int64_t CreatePluginProfileEditor(cPluginRecord* record, void* block) {
    const cWString title = WideText(Pointer<const char>(block, 0));
    auto profile = std::make_unique<cProfile>(title);
    double start = 0.0, end = 0.0;
    // At least two points are needed so that the first and the last are different ones. A kind
    // outside 0 to 3 keeps the end points the profile was built with.
    if (EndPointsOfKind(int32_t(Slot(block, 1)), &start, &end) && profile->PointCount() >= 2) {
        profile->SetPoint(0, {0.0, start});
        profile->SetPoint(profile->PointCount() - 1, {1.0, end});
    }
    auto* object = new (std::nothrow) cPluginProfileObject{};
    if (object == nullptr)
        return 0;
    // Created after the object's allocation is known to have succeeded, so that no editor is left
    // behind on failure.
    void* editor = gProfileHooks.create != nullptr ? gProfileHooks.create(title, profile.get()) : nullptr;
    object->size = 72;
    object->Delete = DeleteProfileObject;
    object->Open = ProfileOpen;
    object->Close = ProfileClose;
    object->Read = ProfileRead;
    object->Load = ProfileLoad;
    object->Save = ProfileSave;
    object->profile = profile.get();
    // Moving the unique_ptr hands over ownership without moving the curve itself, so the pointers
    // held by the editor and by object->profile stay valid.
    gProfiles[object] = {std::move(profile), editor, record};
    return Handle(object);
}

// Lets other code turn a plug-in's key-list object into its list, with the same null result for an
// address that is not registered.
cKeyList* FindPluginKeyList(const void* object) {
    return ListOf(static_cast<const cPluginKeyListObject*>(object));
}

// Removes everything the record still owns. A browser may be running its window at this moment,
// which is why RunPluginFileBrowser looks its browser up again after Run.
void ForgetPluginObjects(cPluginRecord* record) {
    for (auto it = gBrowsers.begin(); it != gBrowsers.end();) {
        if (it->second == record) {
            delete it->first;
            it = gBrowsers.erase(it);
        } else {
            ++it;
        }
    }
    // The objects are gathered first and deleted afterwards, because the delete functions erase
    // from the map that is being walked and would invalidate the loop's iterator. Fonts and
    // profiles are handled the same way.
    std::vector<cPluginKeyListObject*> lists;
    for (const auto& [object, entry] : gKeyLists)
        if (entry.record == record)
            lists.push_back(object);
    for (cPluginKeyListObject* object : lists)
        DeleteKeyListObject(object);
    std::vector<cPluginFontObject*> fonts;
    for (const auto& [object, entry] : gFonts)
        if (entry.record == record)
            fonts.push_back(object);
    for (cPluginFontObject* object : fonts)
        DeleteFontObject(object);
    std::vector<cPluginProfileObject*> profiles;
    for (const auto& [object, entry] : gProfiles)
        if (entry.record == record)
            profiles.push_back(object);
    for (cPluginProfileObject* object : profiles)
        DeleteProfileObject(object);
}

// Copies the hooks, so the caller's structure need not outlive the call; null removes them. They
// have to be in place before a curve object is created, because its editor is made only then.
void SetPluginProfileEditorHooks(const cPluginProfileEditorHooks* hooks) {
    gProfileHooks = hooks != nullptr ? *hooks : cPluginProfileEditorHooks{};
}
