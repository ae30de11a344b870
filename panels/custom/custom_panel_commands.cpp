/*
 * Turns the command texts of custom panel buttons into actions and makes new buttons from the
 * current tool or pen colours. ParseCommand splits a text into a prefix and an argument, and
 * running, describing and the test for code of its own all switch on that prefix. RunElement is
 * the outer step of a press: it asks about foreign panels, then hands the lines in order to
 * cCustomPanelElement::Run and closes undo groups left open. Grab lines go the other way and store
 * the present state as texts that Run can carry out later. Icons and brush presets are files in
 * folders of the configuration set, so without a set those parts do nothing.
 */
#include "panels/custom/custom_panel.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <tuple>

#include "config/localisation.h"
#include "document/undo.h"
#include "foundation/file.h"
#include "platform/file_io.h"
#include "foundation/system_folders.h"
#include "foundation/tar_archive.h"
#include "foundation/user_interaction.h"
#include "config/config_manager.h"
#include "document/custom_brush.h"
#include "effects/bins/bin.h"
#include "effects/stack_panel/stack_gui.h"
#include "formats/deep_file.h"
#include "gui/progress.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/lighttable/light_table_script.h"
#include "panels/lighttable/light_table_settings.h"
#include "script/command_dispatcher.h"
#include "script/script_files.h"
#include "tools/custom_brush/custom_brush_files.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/paper.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tool_bin.h"
#include "tools/shapes/line_smoothing.h"

namespace {

// Identifiers of localised texts, looked up with GetLocalizedText when they are shown.
constexpr uint32_t kTextUndoGroup = 10085035;
constexpr uint32_t kTextRunForeignCode = 10551030;
constexpr uint32_t kTextColorButtonName = 11051095;
constexpr uint32_t kTextColorPanelProgress = 10551011;
constexpr uint32_t kTextColorPanelName = 10551012;
// The custom brush's tool kind, and the kinds above which a tool cannot be grabbed into a button.
constexpr int32_t kCustomBrushKind = 5;
constexpr int32_t kLastGrabbableKind = 1001;
// The side of a button's icon.
constexpr int32_t kIconSide = 23;

// The prefixes of the command texts, in the order they are tested.
enum eCommandPrefix : int32_t {
    // The values index kPrefixes, so a new prefix must be put at the same place in both lists.
    // kPrefixNone stays last: it is the loop bound in ParseCommand as well as the answer for no
    // match.
    kPrefixPanel,
    kPrefixPanelClose,
    kPrefixPanelToggle,
    kPrefixKey,
    kPrefixGrab,
    kPrefixGrabColor,
    kPrefixColor,
    kPrefixPlugin,
    kPrefixAlias,
    kPrefixColorA,
    kPrefixColorB,
    kPrefixCmd,
    kPrefixTool,
    kPrefixCTool,
    kPrefixCBTool,
    kPrefixTlx,
    kPrefixLTable,
    kPrefixLineSmoothing,
    kPrefixStack,
    kPrefixCustomBox,
    kPrefixEmbeddedTlx,
    kPrefixNop,
    kPrefixNone,
};

// In the order of eCommandPrefix. The space at the end of "Line Smoothing: " is part of the
// prefix; the others end at the colon, so a blank after it stays in the argument.
const char16_t* const kPrefixes[] = {u"Panel:",  u"PanelClose:",       u"PanelToggle:", u"Key:",         u"Grab:",
                                     u"GrabColor:", u"Color:",         u"Plugin:",      u"Alias:",       u"ColorA:",
                                     u"ColorB:", u"Cmd:",              u"Tool:",        u"CTool:",       u"CBTool:",
                                     u"Tlx:",    u"LTable:",           u"Line Smoothing: ", u"Stack:",   u"CustomBox:",
                                     u"EmbeddedTlx:", u"Nop:"};

// The prefix a text begins with (letter case ignored, over exactly the prefix's length) and its argument.
eCommandPrefix ParseCommand(const cWString& text, cWString& argument) {
    // The first match wins. For "cmd: cv_paper x" the result is kPrefixCmd with the argument "
    // cv_paper x": case does not matter and the leading blank is kept.
    for (int32_t p = 0; p < kPrefixNone; ++p) {
        const cWString prefix(kPrefixes[p]);
        // The length is tested first, so a text shorter than the prefix is passed over without a
        // comparison.
        if (text.Length() >= prefix.Length() && text.EqualsNoCase(prefix, prefix.Length())) {
            // "Panel:" must not take "PanelClose:" and the like: the longer prefixes differ at the colon.
            argument = cWString(text.Text() + prefix.Length());
            return eCommandPrefix(p);
        }
    }
    // The argument is emptied as well, so a caller that reuses its string does not see an earlier
    // one.
    argument = cWString();
    return kPrefixNone;
}

void RunScriptCommand(const cWString& text) {
    auto context = std::make_unique<cCommandContext>();
    *context = cCommandContext{};
    context->text = text.Text();
    ExecuteCommandText(*context);
}

cGUID ReadId(const cWString& text) {
    cGUID id;
    id.FromString(text);
    return id;
}

// A received script is found in the panel's own script folder only: by its bare file name, which must be one safe
// component.
bool ConfinedScript(const cCustomPanel* panel, const cWString& argument, cFilePath& path) {
    cWString name = argument;
    // Both kinds of slash count as separators from here on, so a path written with backslashes is
    // split the same way.
    name.ReplaceAll(u"\\", 1, u"/", 1);
    int32_t slash = -1;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] == u'/')
            slash = i;
    // Only the relocated form "folder/name" or a bare name: every part must be safe.
    if (!nTarArchive::IsSafeMemberName(name, false))
        return false;
    // Only the last part is kept: "scripts/a.tlx" has its slash at 7 and gives "a.tlx". With no
    // slash the index is -1 and the whole name is taken.
    const cWString file(name.Text() + slash + 1);
    if (!cFilePath::IsSafeComponent(file))
        return false;
    // The folder part of the argument is dropped and the panel's own folder put in its place. The
    // path is meaningful to the caller only when the result is true.
    path = panel->scriptFolder;
    path.AppendComponent(file);
    return path.IsFile();
}


// The configuration set's folder of that name, made when missing; empty without a set.
cFilePath MadeSetFolder(const char16_t* name) {
    // Callers test GetComponentCount() on the result before they append a file name, because an
    // empty path here means there is no set to store into.
    cConfigManager* manager = cConfigManager::Get();
    if (manager == nullptr || manager->GetSetFolder().GetComponentCount() == 0)
        return cFilePath();
    cFilePath folder = manager->GetSetFolderFile(cWString(name));
    folder.MakeDirectory(true, 0777);
    return folder;
}

// A copy of the picture reduced to fit within the icon's side, its aspect kept; null without pixels.
cRGBABlock* IconFrom(const cRGBABlock* picture) {
    if (picture == nullptr || !picture->HasPixels())
        return nullptr;
    // The smaller ratio decides, and 1.0 caps it so that small pictures are not enlarged. A 46 x
    // 20 picture gets the scale 0.5 and becomes 23 x 10.
    const double scale =
        std::min(1.0, std::min(double(kIconSide) / picture->Width(), double(kIconSide) / picture->Height()));
    // Truncation could bring a thin picture to zero: 46 x 1 at 0.5 would be 23 x 0. The lower
    // bound of 1 keeps a row or column to draw into.
    const int32_t w = std::max(1, int32_t(picture->Width() * scale)), h = std::max(1, int32_t(picture->Height() * scale));
    auto* icon = new (std::nothrow) cRGBABlock(w, h);
    if (icon == nullptr || !icon->HasPixels()) {
        delete icon;
        return nullptr;
    }
    picture->ScaleToRect(0, icon, 0, 0, 0, w, h, 0);
    return icon;
}

// Builds a line such as "ColorA: 255 0 0". The blank after the colon matters, because Run appends
// the argument straight to the command word and gets "cv_setapen 255 0 0". A null pen counts as
// black, and alpha is not written.
cWString PenColourText(const char16_t* prefix, const cRGBAPixel* pen) {
    const cRGBAPixel colour = pen != nullptr ? *pen : cRGBAPixel{0, 0, 0, 255};
    return cWString(prefix) + cWString::Format(u" %d %d %d", int32_t(colour.r), int32_t(colour.g), int32_t(colour.b));
}

// A new button of the panel (empty texts, a fresh identifier, no icon, no lines).
cCustomPanelElement NewButtonElement() {
    cCustomPanelElement element;
    element.kind = kCustomPanelButton;
    element.text = cWString();
    element.comment = cWString();
    element.iconName = cWString();
    element.commands.Clear();
    element.RenewId();
    return element;
}

// The panel is null when it was deleted by an earlier line of the same press; the new button is
// then dropped. The action table is told only when a button was added, since each button is also
// an action under its identifier, while the window is rebuilt in both cases.
void AppendGrabbedButton(cCustomPanel* panel, const cCustomPanelElement& element, bool made) {
    if (panel == nullptr)
        return;
    if (made) {
        panel->elements.push_back(element);
        if (CustomPanelSeams().actionsChanged != nullptr)
            CustomPanelSeams().actionsChanged();
    }
    panel->Rebuild(false);
}

// The tool switch a tool-selecting line prepares: a temporary callback tool ends, and the custom brush becomes the
// current kind when asked for.
void PrepareToolSwitch(bool customBrush) {
    nToolKindHooks::Hooks().EndCallbackTool();
    // Two attempts: first the main panel entry, then, if the current tool is still of another
    // kind, direct activation of the kind. The tool is read again each time because the first
    // attempt may have changed it.
    if (customBrush && GetToolKindNumber(GetCurrentTool()) != kCustomBrushKind)
        nToolKindHooks::Hooks().SelectMainPanelEntry(2);
    if (customBrush && GetToolKindNumber(GetCurrentTool()) != kCustomBrushKind)
        ActivateToolKind(kCustomBrushKind, 0);
}

void OpenStackPreset(const cGUID& id) {
    // Create() is used here because the preset is to be loaded into the stack, while
    // StackPresetName only asks for Current(). An identifier that no item of the bin has leaves
    // the stack's contents as they are.
    nFilterStack::cStackGUI* stack = nFilterStack::cStackGUI::Create();
    cBin* bin = stack != nullptr ? stack->StackBin() : nullptr;
    if (bin == nullptr)
        return;
    for (int32_t i = 0; i < bin->ItemCount(); ++i)
        if (cBinable* item = bin->Item(i); item != nullptr && item->InstanceAUID() == id) {
            stack->LoadBinable(*item);
            return;
        }
}

cWString StackPresetName(const cGUID& id) {
    // Describing a line must not bring up a stack, so without a current one the name is simply
    // empty.
    nFilterStack::cStackGUI* stack = nFilterStack::cStackGUI::Current();
    cBin* bin = stack != nullptr ? stack->StackBin() : nullptr;
    if (bin == nullptr)
        return cWString();
    for (int32_t i = 0; i < bin->ItemCount(); ++i)
        if (cBinable* item = bin->Item(i); item != nullptr && item->InstanceAUID() == id)
            return item->GetName();
    return cWString();
}

// The word after "name" of a tool's settings text, when "name" comes before its last word.
cWString ToolNameWord(const cWString& settings) {
    cWStringList words;
    settings.SplitWords(words, true);
    // Stops one word early so that words[i + 1] exists. The words "size 4 name Pencil" give
    // "Pencil"; a text that ends in "name" gives an empty result.
    for (int32_t i = 0; i + 1 < words.Count(); ++i)
        if (words[i].EqualsNoCase(u"name"))
            return words[i + 1];
    return cWString();
}

} // namespace

bool cCustomPanelElement::StoreIcon(const cRGBABlock* image) {
    if (image == nullptr || !image->HasPixels())
        return false;
    cFilePath path = MadeSetFolder(u"icons");
    if (path.GetComponentCount() == 0)
        return false;
    // Each icon gets a new file name. The icon cache goes by name and keeps the first picture
    // loaded, so writing over an existing file would leave the old picture on show.
    cGUID name;
    name.Create();
    const cWString file = cWString(u"_") + name.ToString() + u".dip";
    path.AppendComponent(file);
    if (SaveDeepImage(path.GetNarrowText(), image) != 0)
        return false;
    // Set only after the file is written; on any failure above, the element keeps the icon name it
    // had.
    iconName = file;
    // Loads the icon once so that the cache holds it. The returned image belongs to the caller and
    // is not needed here, hence the delete.
    delete GetCustomPanelIcon(iconName);
    return true;
}

bool cCustomPanelElement::GrabCurrentTool(bool withA, bool withB, bool withPaper, bool makeIcon) {
    cTool* tool = GetCurrentTool();
    const int32_t kind = GetToolKindNumber(tool);
    // Refused before anything is touched, so the element keeps its icon and lines when the result
    // is false.
    if (tool == nullptr || kind > kLastGrabbableKind)
        return false;
    if (makeIcon) {
        cRGBABlock* icon = nullptr;
        // The custom brush shows its own picture as the icon. That frame is not deleted here,
        // unlike the image from GetToolIconImage below, which this method owns and frees.
        if (kind == kCustomBrushKind)
            icon = IconFrom(GetCustomBrushFrame(GetContextCustomBrush(), -1));
        // Reached for the other tools, and for a custom brush whose frame gave no icon.
        if (icon == nullptr) {
            cRGBABlock* picture = GetToolIconImage(tool);
            icon = IconFrom(picture);
            delete picture;
        }
        // A null icon is allowed: StoreIcon then returns false and the button goes on without a
        // new icon. Its result does not affect the grab.
        StoreIcon(icon);
        delete icon;
    }
    commands.Clear();
    if (kind == kCustomBrushKind) {
        cFilePath folder = MadeSetFolder(u"CustomPanel");
        cGUID preset;
        // The preset has an identifier of its own, apart from the element's. It names both files,
        // "<identifier>.ini" and "<identifier>.dip", and the "CBTool:" line refers to them by it.
        preset.Create();
        cFilePath settings = folder, picture = folder;
        settings.AppendComponent(preset.ToString() + u".ini");
        picture.AppendComponent(preset.ToString() + u".dip");
        // The picture is written before the settings that name it, and the line is added only when
        // both exist. If either fails, the method still returns true and the colour and paper
        // lines are added as asked.
        if (folder.GetComponentCount() > 0 && WriteCustomBrushPicture(GetContextCustomBrush(), picture) &&
            WriteCustomBrushPresetSettings(tool, settings, picture.GetFileName()))
            commands.Append(cWString(u"CBTool:") + preset.ToString());
    } else {
        // The tool answers the "backup" request with its settings as text, which Run later gives
        // back to the command dispatcher. A tool without ParseScriptArgs leaves the answer empty.
        cWString answer;
        if (tool->ParseScriptArgs != nullptr)
            tool->ParseScriptArgs(tool, cWString(u"backup"), answer);
        commands.Append(cWString(u"Tool:") + answer);
    }
    // These lines follow the tool line, and lines run in order, so a press selects the tool first
    // and sets colours and paper after it.
    nToolNeighbours::cNeighbourHooks& pens = nToolNeighbours::Hooks();
    if (withA)
        commands.Append(PenColourText(u"ColorA:", pens.GetAPenColour()));
    if (withB)
        commands.Append(PenColourText(u"ColorB:", pens.GetBPenColour()));
    // Written in lower case with a blank after the colon; ParseCommand ignores case and reads it
    // as a "Cmd:" line.
    if (withPaper)
        commands.Append(cWString(u"cmd: cv_paper ") + GetPaperSettingsText(false));
    return true;
}

bool cCustomPanelElement::MakeColorButton(bool withA, bool withB) {
    cRGBABlock icon(kIconSide, kIconSide);
    if (!icon.HasPixels())
        return false;
    nToolNeighbours::cNeighbourHooks& pens = nToolNeighbours::Hooks();
    const cRGBAPixel black{0, 0, 0, 255};
    // With no pen colour to read, black stands in for both the icon and the stored line.
    const cRGBAPixel* a = pens.GetAPenColour() != nullptr ? pens.GetAPenColour() : &black;
    const cRGBAPixel* b = pens.GetBPenColour() != nullptr ? pens.GetBPenColour() : &black;
    // The B square is filled first because the disc is drawn over it. With a side of 23, the
    // centre 11 and radius 11 reach from 0 to 22, the full width, so B stays visible in the
    // corners.
    if (withB)
        icon.FillRect(0, 0, kIconSide - 1, kIconSide - 1, b);
    if (withA)
        cRGBABlock::DrawDisc(&icon, 11, 11, 11, a);
    StoreIcon(&icon);
    commands.Clear();
    if (withA)
        commands.Append(PenColourText(u"ColorA:", a));
    if (withB)
        commands.Append(PenColourText(u"ColorB:", b));
    return true;
}

void MakeCustomPanelFromColors(const uint32_t* colors, int32_t count) {
    auto* panel = new (std::nothrow) cCustomPanel();
    if (panel == nullptr)
        return;
    // The panel is passed as the exception, so its own present name does not count as taken.
    panel->SetName(UniqueCustomPanelName(GetLocalizedText(kTextColorPanelName), panel));
    MadeSetFolder(u"icons");
    // A null array or a negative count becomes zero; an empty panel is then opened.
    count = colors != nullptr ? std::max(count, 0) : 0;
    {
        // The block ends the gauge's life before the panel window opens.
        cAIGauge gauge(GetLocalizedText(kTextColorPanelProgress), true, false);
        gauge.SetTotal(count);
        for (int32_t i = 0; i < count; ++i) {
            gauge.Step();
            cRGBABlock icon(kIconSide, kIconSide);
            // Without memory for an icon the loop ends early, and the panel opens with the buttons
            // made so far.
            if (!icon.HasPixels())
                break;
            const cRGBAPixel colour{uint8_t(colors[i]), uint8_t(colors[i] >> 8), uint8_t(colors[i] >> 16),
                                    uint8_t(colors[i] >> 24)};
            icon.FillRect(0, 0, kIconSide - 1, kIconSide - 1, &colour);
            cCustomPanelElement element = NewButtonElement();
            const cWString rgb = cWString::Format(u" %d %d %d", int32_t(colour.r), int32_t(colour.g), int32_t(colour.b));
            // The colour's numbers become the button's comment, so the user can read them; the
            // command line below carries the same numbers.
            element.comment = cWString(u"RGB:") + rgb;
            element.StoreIcon(&icon);
            element.commands.Append(cWString(u"ColorA:") + rgb);
            panel->elements.push_back(element);
        }
    }
    panel->Open(false);
    panel->Rebuild(false);
}

// RunElement asks this for each line of a foreign panel. "Tool:" counts because Run passes its
// argument to the dispatcher just as for "Cmd:", and "Alias:" because it ends in the same plug-in
// command as "Plugin:".
bool CustomPanelCommandRunsCode(const cWString& text) {
    cWString argument;
    switch (ParseCommand(text, argument)) {
    case kPrefixCmd:
    case kPrefixTool:
    case kPrefixTlx:
    case kPrefixEmbeddedTlx:
    case kPrefixPlugin:
    case kPrefixAlias:
        return true;
    default:
        return false;
    }
}

// Line breaks are replaced so that a script fits into one command text. The marker follows every
// line, the last one too: the two lines "a" and "b" become "a\xb\x".
cWString EncodeEmbeddedScript(const cWString& text) {
    cWStringList lines;
    text.Split(lines, cWString(u"\n"));
    cWString out;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        out += lines[i];
        out += u"\\x";
    }
    return out;
}

// Every piece gets its line break back, including the last.
cWString DecodeEmbeddedScript(const cWString& text) {
    cWStringList pieces;
    text.Split(pieces, cWString(u"\\x"));
    cWString out;
    for (int32_t i = 0; i < pieces.Count(); ++i) {
        out += pieces[i];
        out += u"\n";
    }
    return out;
}

// Always returns exactly two parts, either of which may be empty, so callers may index 0 and 1
// without a test. For example, "My Tool" in quotes followed by open 3 gives My Tool and open 3.
cWStringList SplitAliasArguments(const cWString& text) {
    cWStringList parts;
    int32_t i = 0;
    const int32_t n = text.Length();
    auto blank = [&](int32_t at) { return text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n'; };
    while (i < n && blank(i))
        ++i;
    const int32_t start = i;
    // Inside quotes blanks belong to the word. Without a closing quote the word runs to the end of
    // the text and the second part is empty.
    if (i < n && text[i] == u'"') {
        ++i;
        while (i < n && text[i] != u'"')
            ++i;
        if (i < n)
            ++i;
    } else {
        while (i < n && !blank(i))
            ++i;
    }
    cWString first(text.Text() + start, i - start);
    // Quotes are taken off only as a pair. The length test keeps a single quote character from
    // counting as both its own opening and closing one.
    if (first.Length() >= 2 && first[0] == u'"' && first[first.Length() - 1] == u'"')
        first = cWString(first.Text() + 1, first.Length() - 2);
    if (i < n)
        ++i; // the white space after the first word
    parts.Append(first);
    // Everything after the one skipped blank is kept as it stands, further blanks and quotes
    // included.
    parts.Append(cWString(text.Text() + i, n - i));
    return parts;
}

// The result tells the caller whether the line selected a tool, so only the "Tool:", "CTool:" and
// "CBTool:" cases return true. Lines with an unknown prefix, like "Nop:", do nothing.
bool cCustomPanelElement::Run(cCustomPanel* panel, const cWString& line, int32_t index) {
    cWString argument;
    const eCommandPrefix prefix = ParseCommand(line, argument);
    switch (prefix) {
    case kPrefixPanel:
        if (cCustomPanel* target = FindCustomPanel(ReadId(argument)))
            target->Open(true);
        return false;
    case kPrefixPanelClose:
        if (cCustomPanel* target = FindCustomPanel(ReadId(argument)); target != nullptr && target->window != nullptr)
            target->window->Close();
        return false;
    case kPrefixPanelToggle:
        if (cCustomPanel* target = FindCustomPanel(ReadId(argument))) {
            // IsOpen() is true only when a window exists, so it may be used without a null test.
            if (target->IsOpen())
                target->window->Close();
            else
                target->Open(true);
        }
        return false;
    case kPrefixKey:
        // Empty until the application installs the seams; the line then has no effect.
        if (CustomPanelSeams().runActionList != nullptr) {
            const cNarrowText list(argument);
            CustomPanelSeams().runActionList(list.Data());
        }
        return false;
    case kPrefixColor:
    case kPrefixColorA:
        RunScriptCommand(cWString(u"cv_setapen") + argument);
        return false;
    case kPrefixColorB:
        RunScriptCommand(cWString(u"cv_setbpen") + argument);
        return false;
    case kPrefixPlugin:
        // The quotes keep a plug-in name with blanks together as one word of the command.
        RunScriptCommand(cWString(u"cv_plugin \"") + argument + u"\" Open");
        return false;
    case kPrefixAlias: {
        const cWStringList parts = SplitAliasArguments(argument);
        if (parts[0].IsEmpty())
            return false;
        // An alias without arguments opens the plug-in as "Plugin:" does; with arguments they are
        // passed on after "cmd".
        if (parts[1].IsEmpty())
            RunScriptCommand(cWString(u"cv_plugin \"") + parts[0] + u"\" Open");
        else
            RunScriptCommand(cWString(u"cv_plugin \"") + parts[0] + u"\" cmd " + parts[1]);
        return false;
    }
    case kPrefixCmd:
        RunScriptCommand(argument);
        return false;
    case kPrefixTool:
        RunScriptCommand(argument);
        return true;
    case kPrefixGrab: {
        // "ABPen" turns on all three, both pens and the paper. "paper" alone adds only the paper
        // line, and an argument that matches none of the words grabs just the tool.
        const bool a = argument.EqualsNoCase(u"APen") || argument.EqualsNoCase(u"ABPen");
        const bool b = argument.EqualsNoCase(u"BPen") || argument.EqualsNoCase(u"ABPen");
        const bool paper = argument.EqualsNoCase(u"ABPen") || argument.EqualsNoCase(u"paper");
        cCustomPanelElement element = NewButtonElement();
        const bool made = element.GrabCurrentTool(a, b, paper, true);
        AppendGrabbedButton(panel, element, made);
        return false;
    }
    case kPrefixGrabColor: {
        bool a = false, b = false, ask = false;
        // The first flag asks for the A pen, the second for the B pen, the third for a name.
        // EqualsNoCase compares the whole word, so "APen" does not also match "APenWithName".
        for (const auto& [word, withA, withB, withName] :
             {std::tuple{u"APen", true, false, false}, std::tuple{u"BPen", false, true, false},
              std::tuple{u"ABPen", true, true, false}, std::tuple{u"APenWithName", true, false, true},
              std::tuple{u"BPenWithName", false, true, true}, std::tuple{u"ABPenWithName", true, true, true}})
            if (argument.EqualsNoCase(word)) {
                a = withA;
                b = withB;
                ask = withName;
            }
        cCustomPanelElement element = NewButtonElement();
        // The question comes before MakeColorButton, so cancelling leaves no icon file behind and
        // adds no button.
        if (ask && !nBase::nUserInteraction::AskText(GetLocalizedText(kTextColorButtonName), element.text))
            return false;
        const bool made = element.MakeColorButton(a, b);
        AppendGrabbedButton(panel, element, made);
        return false;
    }
    case kPrefixCTool:
        PrepareToolSwitch(false);
        ActivateToolPresetByGUID(ReadId(argument));
        return true;
    case kPrefixCBTool: {
        const cGUID preset = ReadId(argument);
        // The custom brush has to be current before its preset is loaded. When the preset file is
        // gone, the switch has still taken place, and so the result is true.
        PrepareToolSwitch(true);
        cFilePath settings = MadeSetFolder(u"CustomPanel");
        if (settings.GetComponentCount() > 0) {
            settings.AppendComponent(preset.ToString() + u".ini");
            if (settings.IsFile())
                CustomBrushFromPresetFile(settings.GetNarrowText());
        }
        return true;
    }
    case kPrefixLTable:
        ApplyLightTableText(GetLightTableSettings(), argument);
        return false;
    case kPrefixLineSmoothing: {
        cWString before;
        DrawSmoothingText(argument, before);
        return false;
    }
    case kPrefixStack:
        OpenStackPreset(ReadId(argument));
        return false;
    case kPrefixCustomBox:
        OpenToolBoxBin(ReadId(argument));
        return false;
    case kPrefixTlx: {
        cFilePath path;
        // The test is on received and not on foreign, because RunElement clears foreign once the
        // user agrees, while the limit to the panel's script folder has to outlast that consent.
        if (panel != nullptr && panel->received) {
            if (panel->scriptFolder.GetComponentCount() > 0 && ConfinedScript(panel, argument, path))
                RunScriptFile(path);
        } else {
            RunScriptFile(cFilePath(argument));
        }
        return false;
    }
    case kPrefixEmbeddedTlx: {
        // The scripts go to a private folder of this run (mode 0700), never to a shared name in the shared folder.
        static std::string folder;
        // Made at the first embedded script and then used again for the rest of the run, as the
        // path is static.
        if (folder.empty() && !nPlatform::CreateUniqueFolder(cNarrowText(cWString(GetTempFolder().Text()), true).Data(), folder))
            return false;
        cFilePath path(MultiByteToWString(folder.c_str(), 0));
        // The button's identifier and the line's index make the name, so two embedded scripts of
        // one button do not share a file, and a repeated press writes to the same file again.
        path.AppendComponent(cWString(u"crv-tlx-") + id.ToString() + cWString::Format(u"-%d.tlx", index));
        // Queued for deletion only while the file is not there yet, so that repeated presses do
        // not list the same path again.
        if (!path.Exists())
            PendingDeleteFiles().push_back(path);
        const cNarrowText bytes(DecodeEmbeddedScript(argument), true);
        {
            // The file is closed before RunScriptFile reads it from disk.
            cFileBasic file;
            if (file.OpenWrite(path) == 0) {
                file.Write(bytes.Data(), bytes.Length());
                file.Close();
            }
        }
        RunScriptFile(path);
        return false;
    }
    default:
        return false;
    }
}

void cCustomPanel::RunElement(int32_t index) {
    if (index < 0 || index >= int32_t(elements.size()))
        return;
    // Copies: a command may delete or rebuild this panel while it runs.
    const cCustomPanelElement element = elements[size_t(index)];
    // Kept as an identifier and not a pointer, since it can still be looked up after the panel is
    // deleted.
    const cGUID panelId = id;
    if (foreign) {
        bool code = false;
        // All lines are checked before the first one runs, so the user is asked once per press and
        // never halfway through. Refusing stops the whole button, including lines that run no code
        // of their own.
        for (int32_t j = 0; j < element.commands.Count(); ++j)
            code = code || CustomPanelCommandRunsCode(element.commands[j]);
        if (code) {
            cWString question = GetLocalizedText(kTextRunForeignCode);
            question += u"\n";
            question += name;
            if (!nBase::nUserInteraction::AskYesNoDefault(question))
                return;
            // Consent holds for the panel, not for this button: later presses of any of its
            // buttons skip the question.
            foreign = false;
        }
    }
    const int32_t depth = GetUndoGroupDepth();
    // The element copy is const and Run is not, so a second copy does the running. The loop's line
    // list therefore cannot change under it.
    cCustomPanelElement runner = element;
    for (int32_t j = 0; j < element.commands.Count(); ++j) {
        // Looked up anew for every line, since the line before may have deleted the panel. The
        // remaining lines still run from the copy, with null for the panel.
        cCustomPanel* still = FindCustomPanel(panelId);
        runner.Run(still, element.commands[j], j);
    }
    // Only groups opened during this press are closed. With depth 1 on entry and 3 afterwards, two
    // are ended and the caller's own group stays open.
    while (GetUndoGroupDepth() > depth)
        EndUndoGroup(GetLocalizedText(kTextUndoGroup));
}

cWString DescribeCustomPanelCommand(const cCustomPanelElement& element, const cWString& text) {
    (void)element;
    cWString argument;
    const eCommandPrefix prefix = ParseCommand(text, argument);
    // Puts the localised label in front of the detail. Names of panels, presets and bins are
    // looked up from the identifier at each call, so a renamed one shows its present name.
    auto with = [&](uint32_t id, const cWString& tail) { return GetLocalizedText(id) + tail; };
    switch (prefix) {
    case kPrefixPanel:
        return with(51051, GetCustomPanelName(ReadId(argument)));
    case kPrefixPanelClose:
        return with(9551055, GetCustomPanelName(ReadId(argument)));
    case kPrefixPanelToggle:
        return with(9551056, GetCustomPanelName(ReadId(argument)));
    case kPrefixKey:
        // Without the seam the raw action name is shown instead of its label.
        return with(51042, CustomPanelSeams().actionLabel != nullptr ? CustomPanelSeams().actionLabel(argument)
                                                                     : argument);
    case kPrefixGrab:
        if (argument.EqualsNoCase(u"APen"))
            return GetLocalizedText(51055);
        if (argument.EqualsNoCase(u"BPen"))
            return GetLocalizedText(51056);
        if (argument.EqualsNoCase(u"ABPen"))
            return GetLocalizedText(51057);
        // The plain label covers the remaining arguments, "paper" among them.
        return GetLocalizedText(51054);
    case kPrefixPlugin:
    case kPrefixAlias:
        return with(51052, cWString(u" ") + argument);
    case kPrefixColor:
        return with(51043, argument);
    case kPrefixCmd:
        return with(51044, argument);
    case kPrefixTool:
        return with(51045, ToolNameWord(argument));
    case kPrefixCTool: {
        const cTool* preset = FindToolPresetByGUID(ReadId(argument));
        // A preset that no longer exists leaves the label alone with no name after it.
        return with(51046, preset != nullptr ? GetToolDisplayName(preset) : cWString());
    }
    case kPrefixCBTool:
        return GetLocalizedText(51053);
    case kPrefixTlx:
        // Only the file name is shown, not the folders of the script's path.
        return with(51049, cFilePath(argument).GetFileName());
    case kPrefixLTable:
        return GetLocalizedText(51059);
    case kPrefixLineSmoothing:
        return GetLocalizedText(11051040);
    case kPrefixStack:
        return with(51048, StackPresetName(ReadId(argument)));
    case kPrefixCustomBox:
        return with(51050, GetToolBoxBinName(ReadId(argument)));
    case kPrefixEmbeddedTlx:
        return GetLocalizedText(9551054);
    case kPrefixNop:
        return GetLocalizedText(51040);
    default:
        // "GrabColor:", "ColorA:" and "ColorB:" lines also end here, and are shown as they are
        // stored, like lines without a known prefix.
        return text;
    }
}
