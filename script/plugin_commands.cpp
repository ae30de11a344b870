/*
 * Turns the text of the two script commands, or the index of a menu choice, into calls of the
 * three operations in gHost. CvPlugin loads the plug-in and then picks an operation by its verb;
 * CvFilter runs a plug-in without loading it. Both pass the name through IsPluginName before the
 * host sees it, while the menu functions take their library from the plug-in host's own lists.
 */
#include "script/plugin_commands.h"

#include <cstdio>

#include "document/multi_project.h"
#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"
#include "script/command_dispatcher.h"
#include "script/plugin_host.h"
#include "script/plugin_runs.h"
#include "tools/framework/script_arguments.h"

namespace {

// The plug-in host's own operations, with narrow names as it takes them.
int32_t HostLoad(const cWString& name) {
    // The empty menu folder puts a plug-in loaded by a script at the top level of the menu.
    return LoadPlugin(cNarrowText(name).Data(), cWString());
}

int32_t HostRunParameters(const cWString& name, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cWString* text) {
    // Null must stay null: the plug-in can tell a run without a text from one with an empty text.
    if (text == nullptr)
        return RunPluginParameters(cNarrowText(name).Data(), x0, y0, x1, y1, nullptr);
    const cNarrowText narrow(*text);
    return RunPluginParameters(cNarrowText(name).Data(), x0, y0, x1, y1, narrow.Data());
}

int32_t HostRunAbout(const cWString& name) {
    return RunPluginAbout(cNarrowText(name).Data());
}

cPluginCommandHost DefaultHost() {
    cPluginCommandHost host;
    host.load = HostLoad;
    host.runParameters = HostRunParameters;
    host.runAbout = HostRunAbout;
    return host;
}

cPluginCommandHost gHost = DefaultHost();

constexpr char16_t kPluginFileExtension[] = u".so";

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A text of nothing but blanks gives an empty string.
cWString SkipBlanks(const cWString& text) {
    int32_t at = 0;
    while (at < text.Length() && IsBlank(text[at]))
        ++at;
    return cWString(text.Text() + at, text.Length() - at);
}

// A script names a plug-in, never a file: names with a folder part or a parent step are refused, so that only the
// libraries of the plug-in folders can ever be loaded.
bool IsPluginName(const cWString& name) {
    if (name.IsEmpty() || name.FindChar(u'/') >= 0 || name.FindChar(u'\\') >= 0 || name.Find(u"..") >= 0)
        return false;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] < 0x20)
            return false;
    return true;
}

bool Load(const cWString& name) {
    // The name is checked first, so a refused name never reaches the host.
    return IsPluginName(name) && gHost.load != nullptr && gHost.load(name) != 0;
}

void AppendNumber(cCommandContext& context, int32_t value) {
    // The longest value, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    AppendCommandResult(context, MultiByteToWString(text, 1));
}

// Compares the first count characters, ignoring case: with "about" and 4, "abou" is enough and
// "abo" is not. An empty verb matches nothing.
bool VerbIs(const cWString& verb, const char16_t* name, int32_t count) {
    return !verb.IsEmpty() && verb.CompareNoCase(cWString(name), count) == 0;
}

// The name is not checked here; callers pass one that was loaded by CvPlugin or came from the
// host's lists. Without a clip the rectangle is 0, 0, 0, 0.
int32_t RunParameters(const cWString& name, const cWString* text) {
    if (gHost.runParameters == nullptr)
        return 0;
    cMultiProject* clip = GetCurrentProject();
    const int32_t width = clip != nullptr ? clip->mWidth : 0;
    const int32_t height = clip != nullptr ? clip->mHeight : 0;
    return gHost.runParameters(name, 0, 0, width, height, text);
}

} // namespace

void SetPluginCommandHost(const cPluginCommandHost& host) {
    const bool empty = host.load == nullptr && host.runParameters == nullptr && host.runAbout == nullptr;
    // A host with some operations set is taken as it is, so the commands test each pointer for
    // null before they call it.
    gHost = empty ? DefaultHost() : host;
}

void CvPlugin(cCommandContext& context, const cWString& arguments) {
    cWString name;
    const cWString rest = ExtractQuotedWord(arguments, name);
    if (!Load(name)) {
        // The longer name is kept after a successful second try, so the verb below runs under
        // "Other.so" when the script said "Other".
        name += kPluginFileExtension;
        if (!Load(name)) {
            // A file that the script names by its path is never loaded: only the plug-in folders count.
            AppendCommandResult(context, u"error: file not found");
            return;
        }
    }
    cWString verb;
    // For "cmd  paint red" the verb is "cmd" and the text "paint red", inner blanks kept.
    const cWString text = SkipBlanks(ExtractQuotedWord(SkipBlanks(rest), verb));
    // The plug-in is loaded by now, so a missing or unknown verb answers 0 just as "mount" does.
    int32_t value = 0;
    if (VerbIs(verb, u"mount", 5))
        value = 0;
    else if (VerbIs(verb, u"open", 4))
        value = RunParameters(name, nullptr);
    else if (VerbIs(verb, u"cmd", 3) || VerbIs(verb, u"exec", 4))
        value = RunParameters(name, &text);
    else if (VerbIs(verb, u"about", 4))
        value = gHost.runAbout != nullptr ? gHost.runAbout(name) : 0;
    AppendNumber(context, value);
}

void CvFilter(cCommandContext& context, const cWString& arguments) {
    cWString name;
    cWString rest = ExtractQuotedWord(arguments, name);
    int32_t corners[4] = {};
    for (int32_t& corner : corners) {
        cWString word;
        rest = ExtractQuotedWord(SkipBlanks(rest), word);
        corner = int32_t(ParseSignedDecimal(word.Text()));
    }
    const cWString text = SkipBlanks(rest);
    // "Sample.so" has 9 characters, so the first 6 are kept; a name that is just ".so" gives 0 and
    // is left alone.
    const int32_t extension = name.Length() - 3;
    if (extension > 0 && name.EndsWithNoCase(cWString(kPluginFileExtension)))
        name = cWString(name.Text(), extension);
    int32_t value = 0;
    if (IsPluginName(name) && gHost.runParameters != nullptr)
        value = gHost.runParameters(name, corners[0], corners[1], corners[2], corners[3], &text);
    // The text was handed over by address even when empty, so a filter run never looks like a run
    // without a text.
    AppendNumber(context, value);
}

int32_t CountPluginMenuPlugins() {
    cWStringList paths;
    ListPluginMenuPaths(paths);
    return paths.Count();
}

// The list is built anew at each call, so an index holds only until plug-ins are loaded or
// unloaded.
cWString GetPluginMenuPluginPath(int32_t index) {
    cWStringList paths;
    ListPluginMenuPaths(paths);
    return index >= 0 && index < paths.Count() ? paths[index] : cWString();
}

int32_t RunPluginMenuPlugin(int32_t index) {
    // The names list holds the same plug-ins in the same order; the library is found by the plug-in's name.
    cWStringList names;
    ListPluginNames(names);
    if (index < 0 || index >= names.Count())
        return 0;
    const cFilePath library = FindPluginPathByName(names[index]);
    if (library.GetText().IsEmpty())
        return 0;
    return RunParameters(library.GetText(), nullptr);
}

int32_t CountPluginMenuEntries() {
    cWStringList paths;
    ListPluginMenuEntryPaths(paths);
    return paths.Count();
}

cWString GetPluginMenuEntryPath(int32_t index) {
    cWStringList paths;
    ListPluginMenuEntryPaths(paths);
    return index >= 0 && index < paths.Count() ? paths[index] : cWString();
}

int32_t RunPluginMenuEntry(int32_t index) {
    cWStringList libraries;
    cWStringList texts;
    ListPluginMenuLibraries(libraries);
    ListPluginMenuTexts(texts);
    // The library and the text of an entry come from two lists read in parallel, so the index must
    // fit both.
    if (index < 0 || index >= libraries.Count() || index >= texts.Count())
        return 0;
    return RunParameters(libraries[index], &texts[index]);
}
