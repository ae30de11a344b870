/*
 * Reads the key/value text of a library script command, runs it on the current project's library
 * and appends one answer to the command context. A handler passes a lambda to RunLibraryCommand,
 * which finds the library, and the lambda calls the Script function that does the work. Those
 * functions return zero or a failure code; the codes tell the cases apart here, but the script
 * sees just "-3". Copy and paste share a clipboard of ids and library pointers, so a paste looks
 * its sources up afresh.
 */
#include "mainwindow/library_image_commands.h"

#include <memory>
#include <vector>

#include "document/custom_brush.h"
#include "document/document.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "mainwindow/library_image_panel.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

// The key/value pairs of a library command: keys without regard to case, a key given twice takes its last value.
struct cLibraryArguments {
    int32_t words = 0;
    cWStringList keys;
    cWStringList values;

    explicit cLibraryArguments(const cWString& text) {
        cWStringList list;
        SplitArguments(list, text);
        words = list.Count();
        // Stopping at i + 1 leaves out a last key without a value: "id X name" gives words = 3 but
        // the single pair id and X.
        for (int32_t i = 0; i + 1 < list.Count(); i += 2) {
            keys.Append(list[i], 1);
            values.Append(list[i + 1], 1);
        }
    }
    bool Has(const char16_t* key) const {
        for (int32_t i = 0; i < keys.Count(); ++i)
            if (keys[i].EqualsNoCase(key))
                return true;
        return false;
    }
    // Goes through the whole list without stopping at a match, which lets the last of several
    // equal keys win. A missing key gives an empty string, so callers with a default ask Has
    // first.
    cWString Get(const char16_t* key) const {
        cWString value;
        for (int32_t i = 0; i < keys.Count(); ++i)
            if (keys[i].EqualsNoCase(key))
                value = values[i];
        return value;
    }
    // An identifier value; zero unless the text is a well-formed identifier.
    cGUID Id(const char16_t* key) const {
        cGUID id;
        const cWString text = Get(key);
        if (cGUID::IsValidString(text))
            id.FromString(text);
        return id;
    }
};

// Parent, type and source are checked before the library is asked to add, so a wrong keyword
// leaves it unchanged.
int32_t ScriptAdd(cLibraryImages& library, const cWString& text, cGUID* newId) {
    const cLibraryArguments args(text);
    // Six words are three pairs, enough for the parent, type and name of a folder. An image needs
    // a source too, and without one it ends in "imtp" below.
    if (args.words < 6)
        return FourCC("para");
    const cGUID parent = args.Id(u"parent");
    if (library.GetRoot()->Find(parent) == nullptr)
        return FourCC("root");
    const cWString type = args.Get(u"type");
    const cWString name = args.Get(u"name");
    if (type.EqualsNoCase(u"folder"))
        return library.AddCategory(parent, name, newId);
    if (!type.EqualsNoCase(u"image"))
        return FourCC("type");
    const cWString source = args.Get(u"source");
    if (source.EqualsNoCase(u"file"))
        return library.AddImageFromFile(name, MakeScriptFilePath(args.Get(u"path")), parent, newId);
    if (source.EqualsNoCase(u"currentlayerimage"))
        return library.AddImage(name, GetCurrentImage(), parent, newId);
    if (source.EqualsNoCase(u"display")) {
        cMultiProject* clip = GetCurrentProject();
        return library.AddImage(name, clip != nullptr ? clip->GetDisplayBuffer() : nullptr, parent, newId);
    }
    if (source.EqualsNoCase(u"custombrush")) {
        cCustomBrushImage* brush = GetContextCustomBrush();
        if (brush == nullptr)
            return FourCC("anim");
        cRGBABlock* frame = GetCustomBrushFrame(brush, -1);
        if (frame == nullptr)
            return FourCC("blck");
        return library.AddImage(name, frame, parent, newId);
    }
    return FourCC("imtp");
}

// Looks for an image first and a folder second; a folder that is found is refused only when it is
// the root. The clipboard gets the id and the library's address, no pixels, so a paste reads the
// item as it is by then.
int32_t ScriptCopy(cLibraryImages& library, const cWString& text) {
    const cLibraryArguments args(text);
    if (args.words < 2)
        return FourCC("para");
    const cGUID id = args.Id(u"id");
    cLibraryCategory* category = library.GetRoot()->Find(id);
    if (library.FindEntry(id) == nullptr) {
        if (category == nullptr)
            return FourCC("null");
        if (category == library.GetRoot())
            return FourCC("root");
    }
    AppendToLibraryClipboard({id, &library});
    return 0;
}

// The library of an open project, when one of them has it.
bool IsOpenLibrary(const cLibraryImages* library) {
    // The pointer is compared but not followed, because the library may have gone with its
    // project. Open documents that are not a cStoryboard fail the cast and are passed over.
    for (int32_t i = 0; i < CountOpenDocuments(); ++i)
        if (auto* document = dynamic_cast<cStoryboard*>(GetOpenDocument(i));
            document != nullptr && document->GetLibraryImages() == library)
            return true;
    return false;
}

// Target and mode are checked before the clipboard is taken, so a command with a wrong mode leaves
// it as it was.
int32_t ScriptPaste(cLibraryImages& library, const cWString& text) {
    const cLibraryArguments args(text);
    if (args.words < 2)
        return FourCC("para");
    const cGUID target = args.Id(u"parent");
    if (library.GetRoot()->Find(target) == nullptr)
        return FourCC("null");
    const cWString mode = args.Has(u"mode") ? args.Get(u"mode") : cWString(u"copy");
    if (!mode.EqualsNoCase(u"copy") && !mode.EqualsNoCase(u"cut"))
        return FourCC("mode");
    const bool move = mode.EqualsNoCase(u"cut");
    // IsOpenLibrary has to come before any use of entry.library. An id no longer found in its
    // library leaves the result at zero and is passed over silently. The first failure ends the
    // loop but undoes nothing: if the second of three entries fails, the first stays pasted and
    // the third is not tried.
    for (const cLibraryClipboardEntry& entry : TakeLibraryClipboard()) {
        if (!IsOpenLibrary(entry.library))
            continue;
        int32_t result = 0;
        if (entry.library->GetRoot()->Find(entry.id) != nullptr)
            result = library.PasteCategory(entry.library, entry.id, target, move);
        else if (entry.library->FindEntry(entry.id) != nullptr)
            result = library.PasteEntry(entry.library, entry.id, target, move);
        if (result != 0)
            return result;
    }
    return 0;
}

// An image is removed through the library, a folder through its own Remove. The root is refused,
// since the folder lookups start from it.
int32_t ScriptRemove(cLibraryImages& library, const cWString& text) {
    const cLibraryArguments args(text);
    if (args.words < 2)
        return FourCC("para");
    const cGUID id = args.Id(u"id");
    if (library.FindEntry(id) != nullptr)
        return library.RemoveEntry(id);
    cLibraryCategory* category = library.GetRoot()->Find(id);
    if (category == nullptr)
        return FourCC("null");
    if (category == library.GetRoot())
        return FourCC("root");
    return category->Remove(&library);
}

// Takes the id either as an identifier or as a path of folder names from the root. The path finds
// folders only, so an image has to be given by its identifier.
int32_t ScriptInfo(cLibraryImages& library, const cWString& text, cWString* answer) {
    const cLibraryArguments args(text);
    if (args.words < 2)
        return FourCC("para");
    const cWString idText = args.Get(u"id");
    cLibraryCategory* category = nullptr;
    cLibraryImageObject* entry = nullptr;
    if (cGUID::IsValidString(idText)) {
        cGUID id;
        id.FromString(idText);
        category = library.GetRoot()->Find(id);
        entry = library.FindEntry(id);
    } else {
        cWStringList pieces;
        // Empty pieces are skipped below, so "/Trees//Oak/" leads to the same folder as
        // "Trees/Oak", and a text without any name in it stays at the root.
        idText.Split(pieces, cWString(u"/"));
        category = library.GetRoot();
        for (int32_t i = 0; i < pieces.Count(); ++i) {
            if (pieces[i].IsEmpty())
                continue;
            cLibraryCategory* next = nullptr;
            // Names are compared with ==, not with EqualsNoCase as the keywords are. Of several
            // children with the same name the first is taken.
            for (cLibraryCategory* child : category->mChildren)
                if (child->mName == pieces[i]) {
                    next = child;
                    break;
                }
            if (next == nullptr)
                return FourCC("ptca");
            category = next;
        }
    }
    // Both can be null only after an identifier, since the path walk ends on a folder or returns
    // "ptca".
    if (category == nullptr && entry == nullptr)
        return FourCC("null");
    const cWString question = args.Has(u"type") ? args.Get(u"type") : cWString(u"type");
    if (question.EqualsNoCase(u"type"))
        *answer = cWString(entry != nullptr ? u"image" : u"folder");
    else if (question.EqualsNoCase(u"name"))
        *answer = entry != nullptr ? entry->GetName() : category->mName;
    else if (question.EqualsNoCase(u"id"))
        *answer = entry != nullptr ? entry->GetId().ToText() : category->mId.ToText();
    else
        return FourCC("type");
    return 0;
}

// Lists the direct contents of one folder, not those of its subfolders. The id is looked up among
// folders alone, so an image's id fails with "root".
int32_t ScriptList(cLibraryImages& library, const cWString& text, std::vector<cGUID>* ids) {
    const cLibraryArguments args(text);
    if (args.words < 2)
        return FourCC("para");
    const cWString type = args.Has(u"type") ? args.Get(u"type") : cWString(u"both");
    const bool both = type.EqualsNoCase(u"both");
    if (!both && !type.EqualsNoCase(u"folder") && !type.EqualsNoCase(u"image"))
        return FourCC("type");
    const cLibraryCategory* category = library.GetRoot()->Find(args.Id(u"id"));
    if (category == nullptr)
        return FourCC("root");
    // Cleared only once the arguments have passed. With both kinds wanted, the folders come before
    // the images and nothing in the list marks where one kind ends.
    ids->clear();
    if (both || type.EqualsNoCase(u"folder"))
        for (const cLibraryCategory* child : category->mChildren)
            ids->push_back(child->mId);
    if (both || type.EqualsNoCase(u"image"))
        for (const cGUID& id : category->mEntryIds)
            ids->push_back(id);
    return 0;
}

int32_t ScriptModify(cLibraryImages& library, const cWString& text, cWString* answer) {
    const cLibraryArguments args(text);
    if (args.words < 2)
        return FourCC("para");
    const cGUID id = args.Id(u"id");
    cLibraryImageObject* entry = library.FindEntry(id);
    cLibraryCategory* category = library.GetRoot()->Find(id);
    if (entry == nullptr && category == nullptr)
        return FourCC("null");
    *answer = cWString(u"name \"") + (entry != nullptr ? entry->GetName() : category->mName) + u"\" ";
    // The answer is already built and so carries the old name: renaming Oak to Elm answers name
    // "Oak". Without a name key the command only reads the name.
    if (args.Has(u"name")) {
        if (entry != nullptr)
            entry->SetName(args.Get(u"name"));
        else
            category->SetName(args.Get(u"name"));
    }
    return 0;
}

// The current document's library, or null (the command answers "-2").
cLibraryImages* CurrentLibrary() {
    cStoryboard* document = GetCurrentStoryboard();
    return document != nullptr ? document->GetLibraryImages() : nullptr;
}

// Runs a body on the current library: "-2" without one, "-3" on a failure, else the answer.
template <typename tBody>
void RunLibraryCommand(cCommandContext& context, tBody body) {
    cLibraryImages* library = CurrentLibrary();
    if (library == nullptr) {
        AppendCommandResult(context, u"-2");
        return;
    }
    cWString answer;
    const int32_t result = body(*library, &answer);
    // The library panel shows what the command changed on its next idle turn.
    RequestLibraryImagePanelRefresh();
    // The refresh is requested before this check because a failed paste may already have added
    // some entries.
    if (result != 0) {
        AppendCommandResult(context, u"-3");
        return;
    }
    AppendCommandResult(context, answer);
}

void CvLibraryImageAdd(cCommandContext& context, const cWString& arguments) {
    RunLibraryCommand(context, [&](cLibraryImages& library, cWString* answer) {
        cGUID id;
        const int32_t result = ScriptAdd(library, arguments, &id);
        *answer = id.ToText();
        return result;
    });
}

void CvLibraryImageCopy(cCommandContext& context, const cWString& arguments) {
    RunLibraryCommand(context, [&](cLibraryImages& library, cWString* answer) {
        *answer = cWString(u"0");
        return ScriptCopy(library, arguments);
    });
}

void CvLibraryImagePaste(cCommandContext& context, const cWString& arguments) {
    RunLibraryCommand(context, [&](cLibraryImages& library, cWString* answer) {
        *answer = cWString(u"0");
        return ScriptPaste(library, arguments);
    });
}

void CvLibraryImageRemove(cCommandContext& context, const cWString& arguments) {
    RunLibraryCommand(context, [&](cLibraryImages& library, cWString* answer) {
        *answer = cWString(u"0");
        return ScriptRemove(library, arguments);
    });
}

void CvLibraryImageInfo(cCommandContext& context, const cWString& arguments) {
    RunLibraryCommand(context, [&](cLibraryImages& library, cWString* answer) {
        return ScriptInfo(library, arguments, answer);
    });
}

void CvLibraryImageList(cCommandContext& context, const cWString& arguments) {
    RunLibraryCommand(context, [&](cLibraryImages& library, cWString* answer) {
        // Each id is followed by a space in the answer, the last one too, and an empty folder
        // gives an empty answer.
        std::vector<cGUID> ids;
        const int32_t result = ScriptList(library, arguments, &ids);
        for (const cGUID& id : ids)
            *answer += id.ToText() + u" ";
        return result;
    });
}

void CvLibraryImageModify(cCommandContext& context, const cWString& arguments) {
    RunLibraryCommand(context, [&](cLibraryImages& library, cWString* answer) {
        return ScriptModify(library, arguments, answer);
    });
}

} // namespace

// The handlers are local to this file, so scripts reach them only through the names bound here,
// once this has run.
void InstallLibraryImageCommands() {
    SetCommandHandler("cv_libraryimageadd", CvLibraryImageAdd);
    SetCommandHandler("cv_libraryimagecopy", CvLibraryImageCopy);
    SetCommandHandler("cv_libraryimageinfo", CvLibraryImageInfo);
    SetCommandHandler("cv_libraryimagelist", CvLibraryImageList);
    SetCommandHandler("cv_libraryimagemodify", CvLibraryImageModify);
    SetCommandHandler("cv_libraryimagepaste", CvLibraryImagePaste);
    SetCommandHandler("cv_libraryimageremove", CvLibraryImageRemove);
}
