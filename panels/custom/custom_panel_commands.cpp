#include "panels/custom/custom_panel.h"

#include <memory>
#include <string>

#include "config/localisation.h"
#include "document/undo.h"
#include "foundation/file.h"
#include "platform/file_io.h"
#include "foundation/system_folders.h"
#include "foundation/tar_archive.h"
#include "foundation/user_interaction.h"
#include "script/command_dispatcher.h"
#include "script/script_files.h"

namespace {

constexpr uint32_t kTextUndoGroup = 10085035;
constexpr uint32_t kTextRunForeignCode = 10551030;

// The prefixes of the command texts, in the order they are tested.
enum eCommandPrefix : int32_t {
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

const char16_t* const kPrefixes[] = {u"Panel:",  u"PanelClose:",       u"PanelToggle:", u"Key:",         u"Grab:",
                                     u"GrabColor:", u"Color:",         u"Plugin:",      u"Alias:",       u"ColorA:",
                                     u"ColorB:", u"Cmd:",              u"Tool:",        u"CTool:",       u"CBTool:",
                                     u"Tlx:",    u"LTable:",           u"Line Smoothing: ", u"Stack:",   u"CustomBox:",
                                     u"EmbeddedTlx:", u"Nop:"};

// The prefix a text begins with (letter case ignored, over exactly the prefix's length) and its argument.
eCommandPrefix ParseCommand(const cWString& text, cWString& argument) {
    for (int32_t p = 0; p < kPrefixNone; ++p) {
        const cWString prefix(kPrefixes[p]);
        if (text.Length() >= prefix.Length() && text.EqualsNoCase(prefix, prefix.Length())) {
            // "Panel:" must not take "PanelClose:" and the like: the longer prefixes differ at the colon.
            argument = cWString(text.Text() + prefix.Length());
            return eCommandPrefix(p);
        }
    }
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
    name.ReplaceAll(u"\\", 1, u"/", 1);
    int32_t slash = -1;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] == u'/')
            slash = i;
    // Only the relocated form "folder/name" or a bare name: every part must be safe.
    if (!nTarArchive::IsSafeMemberName(name, false))
        return false;
    const cWString file(name.Text() + slash + 1);
    if (!cFilePath::IsSafeComponent(file))
        return false;
    path = panel->scriptFolder;
    path.AppendComponent(file);
    return path.IsFile();
}

} // namespace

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

cWStringList SplitAliasArguments(const cWString& text) {
    cWStringList parts;
    int32_t i = 0;
    const int32_t n = text.Length();
    auto blank = [&](int32_t at) { return text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n'; };
    while (i < n && blank(i))
        ++i;
    const int32_t start = i;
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
    if (first.Length() >= 2 && first[0] == u'"' && first[first.Length() - 1] == u'"')
        first = cWString(first.Text() + 1, first.Length() - 2);
    if (i < n)
        ++i; // the white space after the first word
    parts.Append(first);
    parts.Append(cWString(text.Text() + i, n - i));
    return parts;
}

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
            if (target->IsOpen())
                target->window->Close();
            else
                target->Open(true);
        }
        return false;
    case kPrefixKey:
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
        RunScriptCommand(cWString(u"cv_plugin \"") + argument + u"\" Open");
        return false;
    case kPrefixAlias: {
        const cWStringList parts = SplitAliasArguments(argument);
        if (parts[0].IsEmpty())
            return false;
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
    case kPrefixCTool:
    case kPrefixCBTool:
        return true;
    case kPrefixTlx: {
        cFilePath path;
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
        if (folder.empty() && !nPlatform::CreateUniqueFolder(cNarrowText(cWString(GetTempFolder().Text()), true).Data(), folder))
            return false;
        cFilePath path(MultiByteToWString(folder.c_str(), 0));
        path.AppendComponent(cWString(u"crv-tlx-") + id.ToString() + cWString::Format(u"-%d.tlx", index));
        if (!path.Exists())
            PendingDeleteFiles().push_back(path);
        const cNarrowText bytes(DecodeEmbeddedScript(argument), true);
        {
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
    const cGUID panelId = id;
    if (foreign) {
        bool code = false;
        for (int32_t j = 0; j < element.commands.Count(); ++j)
            code = code || CustomPanelCommandRunsCode(element.commands[j]);
        if (code) {
            cWString question = GetLocalizedText(kTextRunForeignCode);
            question += u"\n";
            question += name;
            if (!nBase::nUserInteraction::AskYesNoDefault(question))
                return;
            foreign = false;
        }
    }
    const int32_t depth = GetUndoGroupDepth();
    cCustomPanelElement runner = element;
    for (int32_t j = 0; j < element.commands.Count(); ++j) {
        cCustomPanel* still = FindCustomPanel(panelId);
        runner.Run(still, element.commands[j], j);
    }
    while (GetUndoGroupDepth() > depth)
        EndUndoGroup(GetLocalizedText(kTextUndoGroup));
}

cWString DescribeCustomPanelCommand(const cCustomPanelElement& element, const cWString& text) {
    (void)element;
    cWString argument;
    const eCommandPrefix prefix = ParseCommand(text, argument);
    auto with = [&](uint32_t id, const cWString& tail) { return GetLocalizedText(id) + tail; };
    switch (prefix) {
    case kPrefixPanel:
        return with(51051, GetCustomPanelName(ReadId(argument)));
    case kPrefixPanelClose:
        return with(9551055, GetCustomPanelName(ReadId(argument)));
    case kPrefixPanelToggle:
        return with(9551056, GetCustomPanelName(ReadId(argument)));
    case kPrefixKey:
        return with(51042, CustomPanelSeams().actionLabel != nullptr ? CustomPanelSeams().actionLabel(argument)
                                                                     : argument);
    case kPrefixGrab:
        if (argument.EqualsNoCase(u"APen"))
            return GetLocalizedText(51055);
        if (argument.EqualsNoCase(u"BPen"))
            return GetLocalizedText(51056);
        if (argument.EqualsNoCase(u"ABPen"))
            return GetLocalizedText(51057);
        return GetLocalizedText(51054);
    case kPrefixPlugin:
    case kPrefixAlias:
        return with(51052, cWString(u" ") + argument);
    case kPrefixColor:
        return with(51043, argument);
    case kPrefixCmd:
        return with(51044, argument);
    case kPrefixTool:
        return GetLocalizedText(51045);
    case kPrefixCTool:
        return GetLocalizedText(51046);
    case kPrefixCBTool:
        return GetLocalizedText(51053);
    case kPrefixTlx:
        return with(51049, cFilePath(argument).GetFileName());
    case kPrefixLTable:
        return GetLocalizedText(51059);
    case kPrefixLineSmoothing:
        return GetLocalizedText(11051040);
    case kPrefixStack:
        return GetLocalizedText(51048);
    case kPrefixCustomBox:
        return GetLocalizedText(51050);
    case kPrefixEmbeddedTlx:
        return GetLocalizedText(9551054);
    case kPrefixNop:
        return GetLocalizedText(51040);
    default:
        return text;
    }
}
