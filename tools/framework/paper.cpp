/*
 * Keeps the paper library, turns one paper into the masks that painting reads, and stores and
 * restores the settings. The state sits in one object behind State(): scanning fills the list,
 * SelectPaperCollection derives the visible pointers from it, and a current pointer marks one
 * entry. ApplyPaper loads an entry's file, BuildPaperSource makes a grey source mask of it, and
 * BuildPaperMask tiles that over the canvas; the paper counts as active exactly while the canvas
 * mask exists. The visible and current pointers aim into the list's own storage, so code that
 * changes the list must renew them.
 */
#include "tools/framework/paper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/frame_composition.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "formats/deep_file.h"
#include "formats/image_files.h"
#include "formats/probe/image_format_registry.h"
#include "formats/save_settings.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "image/mask_block.h"
#include "image/perspective_map.h"
#include "image/rgba_block.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool_presets.h"
#include "tools/panel/paper_panel.h"

namespace {

namespace nUI = nBase::nUserInteraction;

constexpr char16_t kPaperSection[] = u"Paper";
constexpr char16_t kPapersFolder[] = u"papers";
constexpr uint32_t kTextPaperName = 22724;

// The two masks are owned here and freed through DeleteMask. The pointers in visible and current
// own nothing: they are addresses inside list and go stale when it is cleared, sorted, or has
// entries added or removed.
struct cPaperState {
    cPaperList list;
    bool loaded = false;
    std::vector<cPaperEntry*> visible;
    cPaperEntry* current = nullptr;
    cWString collection;
    cPaperSettings settings;
    cMask8Block* source = nullptr;
    cMask8Block* mask = nullptr;
};

cPaperState& State() {
    static cPaperState state;
    return state;
}

// Takes the pointer by reference so that it becomes null as well. IsPaperActive tests only that
// pointer, so deleting without clearing would leave the paper looking active. A null mask is fine.
void DeleteMask(cMask8Block*& mask) {
    delete mask;
    mask = nullptr;
}

// Drops the root label: "Root/Rough/Fine" gives "Rough/Fine", and a bare "Root" gives an empty
// text.
cWString CollectionTail(const cWString& collection) {
    const int32_t slash = collection.FindChar(u'/');
    return slash < 0 ? cWString() : cWString(collection.Text() + slash + 1);
}

bool IsCurrentLayerScribbles() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mCurrentLayer != nullptr && clip->mCurrentLayer->mType == cLayer::kTypeScribbles;
}

void RefreshWholeClip() {
    if (GetCurrentProject() != nullptr)
        RefreshCurrentImage(true);
}

bool ReadFlag(const cWString& value) {
    return value.ToInt() != 0;
}

// Six decimals are written, so a size of one third is stored as 0.333333 and comes back slightly
// rounded.
cWString Decimal(double value) {
    return cWString::Format(u"%f", value);
}

// The panel shows the new settings and the grid after a settings text or a new paper.
void ShowSettingsInPanel() {
    if (IsPaperPanelOpen()) {
        RedrawPaperPanelGrid();
        ShowPaperSettingsInPanel();
    }
}

// The user's folder for a new paper: inside the collection shown when that collection is the user's.
cFilePath NewPaperFolder() {
    cFilePath folder = GetUserPapersFolder();
    const cPaperState& s = State();
    // The first visible paper stands for the whole collection, because a collection belongs to one
    // root. With an installed one shown, the new paper goes to the top of the user's folder.
    if (!s.visible.empty() && s.visible.front()->installed == 0) {
        cWStringList parts;
        s.collection.Split(parts, cWString(u"/"));
        // Starts at 1 because part 0 is the root's label, a display text and not a folder on disk.
        for (int32_t i = 1; i < parts.Count(); ++i)
            if (cFilePath::IsSafeComponent(parts[i]))
                folder.AppendComponent(parts[i]);
    }
    return folder;
}

} // namespace

// --- entries and the list ---

cPaperEntry::cPaperEntry(const cPaperEntry& other)
    : collection(other.collection), path(other.path), width(other.width), height(other.height),
      installed(other.installed) {}

// The thumbnail shows the old picture, so it is dropped, and the other entry's is not taken
// because each entry deletes its own. The self-assignment test keeps an entry from losing its
// thumbnail for nothing.
cPaperEntry& cPaperEntry::operator=(const cPaperEntry& other) {
    if (this != &other) {
        DropThumbnail();
        collection = other.collection;
        path = other.path;
        width = other.width;
        height = other.height;
        installed = other.installed;
    }
    return *this;
}

cPaperEntry::~cPaperEntry() {
    DropThumbnail();
}

void cPaperEntry::DropThumbnail() {
    delete thumbnail;
    thumbnail = nullptr;
}

// Grows by 17 places at a time when full. Growing moves the storage, which makes older entry
// pointers stale, and the entries are copied across because the type has no move constructor, so
// their thumbnails are dropped.
void cPaperList::Append(const cPaperEntry& entry) {
    if (mEntries.size() == mEntries.capacity())
        mEntries.reserve(mEntries.size() + 1 + 16);
    mEntries.push_back(entry);
}

// The entries behind the removed one are assigned one place down, which drops their thumbnails
// too. An index outside the list is ignored.
void cPaperList::RemoveAt(int32_t index) {
    if (index >= 0 && index < Count())
        mEntries.erase(mEntries.begin() + index);
}

void cPaperList::Sort() {
    // Stable, so papers whose collection and display name differ only in case, or not at all, stay
    // in scan order. Entries change places here, so no pointer into the list may be held across
    // the call.
    std::stable_sort(mEntries.begin(), mEntries.end(), [](const cPaperEntry& a, const cPaperEntry& b) {
        const int32_t byCollection = a.collection.CompareNoCase(b.collection);
        if (byCollection != 0)
            return byCollection < 0;
        return GetPaperDisplayName(a).CompareNoCase(GetPaperDisplayName(b)) < 0;
    });
}

// Compares addresses, not contents: a copy of an entry is not found, and null gives -1.
int32_t cPaperList::IndexOf(const cPaperEntry* entry) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (&mEntries[size_t(i)] == entry)
            return i;
    return -1;
}

cPaperSettings& PaperSettings() {
    return State().settings;
}

// --- the library ---

cFilePath GetInstalledPapersFolder() {
    return cFilePath::CombineText(cConfigManager::Get()->GetInstallFolder(), kPapersFolder);
}

cFilePath GetUserPapersFolder() {
    return cConfigManager::Get()->GetSetFolderFile(cWString(kPapersFolder));
}

void ScanPaperFolder(const cFilePath& folder, const cWString& collection, uint8_t installed, cPaperList& list) {
    cWStringList names;
    if (!folder.ListNames(names))
        return;
    for (int32_t i = 0; i < names.Count(); ++i) {
        cFilePath path = folder;
        path.AppendComponent(names[i]);
        if (path.IsDirectory()) {
            // Sub-folders extend the label on the way down: inside "Root", a folder "Rough"
            // holding "Fine" yields "Root/Rough/Fine". The installed mark is passed on unchanged.
            ScanPaperFolder(path, collection + u"/" + names[i], installed, list);
            continue;
        }
        cImageFileInfo info;
        // The order matters: info is looked at only after the probe has succeeded. A size of zero
        // or less is refused because ApplyPaper later allocates an image of exactly this size.
        if (!path.IsFile() || !ReadImageInfo(path, &info) || info.format < 0 || info.width <= 0 || info.height <= 0)
            continue;
        cPaperEntry entry;
        entry.collection = collection;
        entry.path = path;
        entry.width = info.width;
        entry.height = info.height;
        entry.installed = installed;
        list.Append(entry);
    }
}

namespace {

// The pointers are cleared before the list they aim into. Both roots are gathered first and sorted
// together, and only then are addresses taken, since appending and sorting would make them stale.
void ScanPapers() {
    nUI::cWaitCursor wait;
    cPaperState& s = State();
    s.current = nullptr;
    s.visible.clear();
    s.list.Clear();
    if (cConfigManager::Get()->GetInstallFolder().GetComponentCount() > 0)
        ScanPaperFolder(GetInstalledPapersFolder(), GetLocalizedText(kTextPaperRootInstalled), 1, s.list);
    if (cConfigManager::Get()->ConfigFile() != nullptr)
        ScanPaperFolder(GetUserPapersFolder(), GetLocalizedText(kTextPaperRootUser), 0, s.list);
    s.list.Sort();
    s.current = s.list.Count() > 0 ? &s.list.At(0) : nullptr;
    SelectPaperCollection(s.collection);
    s.loaded = true;
    // A scan does not remember the earlier current paper: the first visible one takes its place,
    // or none when the collection kept by name matches nothing. A caller that wants another paper
    // must set it afterwards.
    s.current = s.visible.empty() ? nullptr : s.visible.front();
}

} // namespace

int32_t EnsurePapersLoaded(bool force) {
    cPaperState& s = State();
    if (force || !s.loaded)
        ScanPapers();
    SelectPaperCollection(s.collection);
    return int32_t(s.visible.size());
}

// Callers refill the visible list by passing the stored collection itself. The match is on the
// whole label, so choosing "Root/Rough" does not show the papers of "Root/Rough/Fine". The current
// paper is left alone, even when it is no longer visible.
void SelectPaperCollection(const cWString& name) {
    cPaperState& s = State();
    s.collection = name;
    s.visible.clear();
    for (int32_t i = 0; i < s.list.Count(); ++i)
        if (name.IsEmpty() || s.list.At(i).collection.EqualsNoCase(name))
            s.visible.push_back(&s.list.At(i));
}

const cWString& GetPaperCollection() {
    return State().collection;
}

const std::vector<cPaperEntry*>& GetVisiblePapers() {
    return State().visible;
}

// Hands out the list itself. Whoever changes it must then call SelectPaperCollection and set the
// current paper again.
cPaperList& GetPaperList() {
    return State().list;
}

cPaperEntry* GetCurrentPaper() {
    return State().current;
}

void SetCurrentPaper(cPaperEntry* entry) {
    State().current = entry;
}

cWString GetPaperDisplayName(const cPaperEntry& entry) {
    cWString name = entry.path.GetFileName();
    const int32_t length = name.Length();
    // Looks for a dot exactly four characters from the end: "Canvas.dip" becomes "Canvas", while
    // "Canvas.tiff" keeps its whole name.
    if (length > 3 && name[length - 4] == u'.')
        return cWString(name.Text(), length - 4);
    return name;
}

cWString GetPaperNameByIndex(int32_t index) {
    EnsurePapersLoaded(false);
    const cPaperList& list = State().list;
    if (index < 0 || index >= list.Count())
        return cWString();
    return GetPaperDisplayName(list.At(index));
}

void ReloadPapers() {
    EnsurePapersLoaded(true);
    if (IsPaperPanelOpen())
        RedrawPaperPanelGrid();
}

bool DeletePaper(cPaperEntry* entry) {
    cPaperState& s = State();
    // Looking the entry up first also covers null, which gives -1 and is refused before entry is
    // read.
    const int32_t index = s.list.IndexOf(entry);
    if (index < 0 || entry->installed != 0)
        return false;
    // The file must go before the entry does: after RemoveAt this address holds the next paper, or
    // nothing.
    entry->path.Delete();
    // Taken before the removal, while the current pointer still names the right paper. With the
    // current paper at 5 and number 2 removed, it is found at 4 afterwards; one that lies before
    // the removed entry keeps its address.
    const int32_t currentIndex = s.list.IndexOf(s.current);
    s.list.RemoveAt(index);
    // The entries behind the removed one moved down by one.
    if (currentIndex == index)
        s.current = nullptr;
    else if (currentIndex > index)
        s.current = &s.list.At(currentIndex - 1);
    SelectPaperCollection(s.collection);
    return true;
}

// --- the masks ---

int32_t ApplyPaper(const cPaperEntry* entry) {
    cPaperState& s = State();
    // An empty list is scanned even if it was scanned before, so papers added to the folders since
    // then are found.
    if (s.list.Count() == 0)
        EnsurePapersLoaded(true);
    // The fallback paper is used for this call only; it is not made the current one here.
    if (entry == nullptr)
        entry = !s.visible.empty() ? s.visible.front() : (s.list.Count() > 0 ? &s.list.At(0) : nullptr);
    if (entry == nullptr)
        return 0;
    cRGBABlock image(entry->width, entry->height);
    if (!image.HasPixels()) {
        nUI::WarningDefault();
        return 0;
    }
    if (LoadIntoImage(entry->path, &image) == 0) {
        const int32_t pixels = image.Width() * image.Height();
        // Walks all pixels from the first row's address, which relies on the rows lying in memory
        // one after another without gaps.
        cRGBAPixel* p = image.Row(0);
        for (int32_t i = 0; i < pixels; ++i) {
            // Inverting comes before the hardness floor is applied, so the floor limits the
            // inverted picture in the same way as the plain one.
            if (s.settings.invert) {
                p[i].r = uint8_t(255 - p[i].r);
                p[i].g = uint8_t(255 - p[i].g);
                p[i].b = uint8_t(255 - p[i].b);
            }
            p[i].a = 255;
        }
        // Hardness sets the darkest value the mask can have: 100 gives a floor of 0 and the full
        // grain, 60 gives 40 * 255 / 100 = 102, and 0 gives 255, an even mask without grain.
        BuildPaperSource(image, (100 - s.settings.hardness) * 255 / 100);
    }
    RefreshWholeClip();
    return 1;
}

bool IsPaperActive() {
    return State().mask != nullptr;
}

bool TogglePaperActive() {
    // This first notice has to go out while the old mask still exists, because both branches can
    // delete it.
    ToolContextChanged(kContextBefore + kContextPaper);
    if (IsPaperActive()) {
        DropPaperMask();
        ToolContextChanged(kContextPaper);
        RefreshWholeClip();
    } else {
        ApplyPaper(State().current);
        ToolContextChanged(kContextPaper);
    }
    // Asked again rather than assumed: ApplyPaper can end without a mask, for example when there
    // is no paper or the layer is a Scribbles layer.
    return IsPaperActive();
}

// Applying builds a mask, so calling this while the paper is off turns it on.
void RefreshPaper() {
    ToolContextChanged(kContextBefore + kContextPaper);
    ApplyPaper(State().current);
    ToolContextChanged(kContextPaper);
}

void GetPaperOffset(double& x, double& y) {
    x = State().settings.offsetX;
    y = State().settings.offsetY;
}

// Only stores the numbers. The existing mask keeps its old place until BuildPaperMask or
// ApplyPaper runs.
void SetPaperOffset(double x, double y) {
    State().settings.offsetX = x;
    State().settings.offsetY = y;
}

void DropPaperMask() {
    DeleteMask(State().mask);
}

int32_t BuildPaperSource(const cRGBABlock& image, int32_t floor) {
    cPaperState& s = State();
    // The new block is made before the old masks are deleted, so running out of memory here leaves
    // the previous paper in force.
    auto* source = new cMask8Block(image.Width(), image.Height(), 0);
    if (!source->HasSamples()) {
        delete source;
        nUI::WarningDefault();
        return 0;
    }
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* in = image.Row(y);
        uint8_t* out = source->Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            const int32_t grey = (int32_t(in[x].b) + in[x].g + in[x].r) / 3;
            // Squeezes 0 to 255 into floor to 255. With floor 102, grey 100 becomes 102 + 100 *
            // 153 / 255 = 162; black becomes 102 and white stays 255.
            out[x] = uint8_t(floor + grey * (255 - floor) / 255);
        }
    }
    DeleteMask(s.mask);
    DeleteMask(s.source);
    // By now both old masks are gone and the new source is thrown away, so a later BuildPaperMask
    // finds no source and makes nothing.
    if (IsCurrentLayerScribbles()) {
        delete source;
        return 1;
    }
    s.source = source;
    return BuildPaperMask();
}

// Needs only the stored source, so size, angle, flips and offset can change without reading the
// file again. Hardness and invert are already part of the source and need ApplyPaper. Without a
// source or a clip the old mask is still deleted, and the answer is 1.
int32_t BuildPaperMask() {
    cPaperState& s = State();
    ToolContextChanged(kContextPaper);
    DeleteMask(s.mask);
    const cMultiProject* clip = GetCurrentProject();
    if (s.source != nullptr && clip != nullptr) {
        auto* mask = new cMask8Block(clip->mWidth, clip->mHeight, 1);
        if (!mask->HasSamples() || clip->mWidth <= 0 || clip->mHeight <= 0) {
            delete mask;
            nUI::WarningDefault();
            return 0;
        }
        const cPaperSettings& p = s.settings;
        double w = s.source->mWidth * p.size;
        double h = s.source->mHeight * p.size;
        // A negative width or height swaps the opposite corners below, which mirrors the tile
        // without separate code.
        if (p.flipX)
            w = -w;
        if (p.flipY)
            h = -h;
        // The tile's centre sits at the canvas centre plus the offset: on a canvas 1000 wide, an
        // offset of 20 puts it at 520.
        const double cx = clip->mWidth * 0.5 + p.offsetX;
        const double cy = clip->mHeight * 0.5 + p.offsetY;
        const double a = p.angle * std::numbers::pi / 180.0;
        const double c = std::cos(a);
        const double sn = std::sin(a);
        const double aspect = clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
        // Turns a point given from the tile's centre, then moves it to the canvas. Only the
        // vertical part is divided by the pixel aspect, and only after turning, so the angle holds
        // in undistorted units: at angle 0 and aspect 2, a v of 100 covers 50 rows. At 90 degrees,
        // growing u leads to smaller y.
        auto map = [&](double u, double v) { return cPoint2D{cx + c * u + sn * v, cy + (c * v - sn * u) / aspect}; };
        const cPoint2D p0 = map(-w / 2, -h / 2);
        const cPoint2D p1 = map(w / 2, -h / 2);
        const cPoint2D p2 = map(w / 2, h / 2);
        const cPoint2D p3 = map(-w / 2, h / 2);
        // Creating the mapper is the whole tiling step; no further call is made on it. The corners
        // go round the tile in order, from (-w/2, -h/2) by way of (w/2, -h/2).
        nImage8::cPerspectiveWrappingByteTile mapper(s.source, mask, p0, p1, p2, p3, 0, 0);
        s.mask = mask;
    }
    ToolContextChanged(kContextPaper);
    return 1;
}

// The state keeps ownership, and each rebuild or drop deletes the block, so the pointer must not
// be held across those calls.
cMask8Block* GetPaperMask() {
    return State().mask;
}

const cMask8Block* GetPaperSourceMask() {
    return State().source;
}

// --- settings ---

void LoadPaperSettings() {
    cPaperSettings& p = State().settings;
    const cWString section(kPaperSection);
    // The present values serve as defaults, so a missing entry leaves the size as it is; the
    // angle, hardness and invert work the same way.
    p.size = GetConfigString(section, cWString(u"Size"), Decimal(p.size)).ToDouble();
    p.angle = GetConfigString(section, cWString(u"Angle"), Decimal(p.angle)).ToDouble();
    p.flipX = ReadFlag(GetConfigString(section, cWString(u"FlipX"), cWString(u"0")));
    p.flipY = ReadFlag(GetConfigString(section, cWString(u"FlipY"), cWString(u"0")));
    p.offsetY = GetConfigString(section, cWString(u"OffsetY"), cWString(u"0")).ToDouble();
    p.offsetX = GetConfigString(section, cWString(u"OffsetX"), cWString(u"0")).ToDouble();
    p.hardness = GetConfigString(section, cWString(u"Hardness"), cWString::Format(u"%d", p.hardness)).ToInt();
    const cWString invert = GetConfigString(section, cWString(u"Invert"), cWString(p.invert ? u"Yes" : u"No"));
    // Only the first letter counts, so the stored form is "Yes" or "No". The settings text for
    // scripts writes this setting as 1 or 0 instead.
    p.invert = !invert.IsEmpty() && (invert[0] == u'y' || invert[0] == u'Y');
    const bool active = ReadFlag(GetConfigString(section, cWString(u"Active"), cWString(u"0")));
    State().collection = GetConfigString(section, cWString(u"Collection"), State().collection);
    // Has to follow the reading of the settings and the collection, since switching on uses them
    // all. With nothing scanned yet, this leads to a scan, and the first paper of the stored
    // collection is applied, as the section holds no paper name.
    if (active && !IsPaperActive())
        TogglePaperActive();
    // The panel reads the paper list, which can take a moment with many papers: say so on the start-up window.
    ShowToolFileNotice(cWString(u"Papers"));
    CreatePaperPanel();
    ShowToolFileNotice(cWString());
}

void SavePaperSettings() {
    DeletePaperPanel();
    cPaperState& s = State();
    const cPaperSettings& p = s.settings;
    const cWString section(kPaperSection);
    SetConfigString(section, cWString(u"Hardness"), cWString::Format(u"%d", p.hardness));
    SetConfigString(section, cWString(u"Invert"), cWString(p.invert ? u"Yes" : u"No"));
    SetConfigString(section, cWString(u"Size"), Decimal(p.size));
    SetConfigString(section, cWString(u"Angle"), Decimal(p.angle));
    SetConfigString(section, cWString(u"FlipX"), cWString(p.flipX ? u"1" : u"0"));
    SetConfigString(section, cWString(u"FlipY"), cWString(p.flipY ? u"1" : u"0"));
    SetConfigString(section, cWString(u"OffsetX"), Decimal(p.offsetX));
    SetConfigString(section, cWString(u"OffsetY"), Decimal(p.offsetY));
    // Must be written while the mask still exists, because the mask is the only record of being
    // active.
    SetConfigString(section, cWString(u"Active"), cWString::Format(u"%d", IsPaperActive() ? 1 : 0));
    // Frees the library but not the masks or settings. With loaded false, the next
    // EnsurePapersLoaded scans again.
    s.visible.clear();
    s.current = nullptr;
    s.list.Clear();
    s.loaded = false;
    SetConfigString(section, cWString(u"Collection"), s.collection);
}

cWString GetPaperSettingsText(bool onlyIfActive) {
    EnsurePapersLoaded(false);
    const bool active = IsPaperActive();
    if (onlyIfActive && !active)
        return cWString(u"Active 0");
    const cPaperSettings& p = State().settings;
    cWString text = cWString::Format(u"Hardness %d", p.hardness);
    text += p.invert ? u" Invert 1" : u" Invert 0";
    text += u" Size " + Decimal(p.size);
    text += u" Angle " + Decimal(p.angle);
    text += u" OffsetX " + Decimal(p.offsetX);
    text += u" OffsetY " + Decimal(p.offsetY);
    text += p.flipX ? u" FlipX 1" : u" FlipX 0";
    text += p.flipY ? u" FlipY 1" : u" FlipY 0";
    text += active ? u" Active 1" : u" Active 0";
    cWString reference;
    // The root label is left out because it is a localised text and would differ in another
    // language. A paper directly in a root is written as "/Canvas", the form the second pass of
    // FindPaperByName compares with.
    if (const cPaperEntry* current = State().current)
        reference = CollectionTail(current->collection) + u"/" + GetPaperDisplayName(*current);
    text += u" Name \"" + reference + u"\"";
    return text;
}

namespace {

// The paper a Name value stands for: by its full reference, by the reference without the root, by its display name,
// by the value's last part as display name.
cPaperEntry* FindPaperByName(const cWString& value) {
    cPaperList& list = State().list;
    // Goes from the strictest reading to the loosest, over the whole list each time, so a loose
    // match cannot win over an exact one. "Old/Rough/Canvas" with no such folder still finds a
    // paper called "Canvas" in the last pass. Among equal names the first in sort order wins.
    for (int32_t pass = 0; pass < 4; ++pass) {
        cWString wanted = value;
        if (pass == 3) {
            int32_t slash = -1;
            for (int32_t i = 0; i < value.Length(); ++i)
                if (value[i] == u'/')
                    slash = i;
            // Without a slash the last part is the whole value, which the pass before has already
            // tried.
            if (slash < 0)
                return nullptr;
            wanted = cWString(value.Text() + slash + 1);
        }
        for (int32_t i = 0; i < list.Count(); ++i) {
            cPaperEntry& entry = list.At(i);
            const cWString name = GetPaperDisplayName(entry);
            cWString candidate;
            if (pass == 0)
                candidate = entry.collection + u"/" + name;
            else if (pass == 1)
                candidate = CollectionTail(entry.collection) + u"/" + name;
            else
                candidate = name;
            if (candidate.EqualsNoCase(wanted))
                return &entry;
        }
    }
    return nullptr;
}

} // namespace

void SetPaperSettingsFromText(const cWString& text) {
    EnsurePapersLoaded(false);
    cPaperState& s = State();
    cPaperSettings& p = s.settings;
    const bool wasActive = IsPaperActive();
    bool wanted = wasActive;
    cWStringList words;
    SplitArguments(words, text);
    // Reads key and value in pairs. An unknown key is skipped with its value, and a last key
    // without a value is ignored. "Active" is only noted here, so the order of the keys does not
    // matter: the paper is applied once every setting is in.
    for (int32_t i = 0; i + 1 < words.Count(); i += 2) {
        const cWString& key = words[i];
        const cWString& value = words[i + 1];
        if (key.EqualsNoCase(u"Active"))
            wanted = value.ToInt() != 0;
        else if (key.EqualsNoCase(u"OffsetX"))
            p.offsetX = value.ToDouble();
        else if (key.EqualsNoCase(u"OffsetY"))
            p.offsetY = value.ToDouble();
        else if (key.EqualsNoCase(u"FlipX"))
            p.flipX = value.ToInt() != 0;
        else if (key.EqualsNoCase(u"FlipY"))
            p.flipY = value.ToInt() != 0;
        else if (key.EqualsNoCase(u"Invert"))
            p.invert = value.ToInt() != 0;
        else if (key.EqualsNoCase(u"Hardness"))
            p.hardness = value.ToInt();
        else if (key.EqualsNoCase(u"Size"))
            p.size = value.ToDouble();
        else if (key.EqualsNoCase(u"Angle"))
            p.angle = value.ToDouble();
        else if (key.EqualsNoCase(u"Name")) {
            // A name that matches no paper keeps the current one.
            if (cPaperEntry* found = FindPaperByName(value))
                s.current = found;
        }
    }
    // If the paper was off and stays off, neither branch runs: the new settings are stored and
    // take effect when it is next switched on.
    if (wanted != wasActive) {
        ToolContextChanged(kContextBefore + kContextPaper);
        if (!wanted) {
            DropPaperMask();
            ToolContextChanged(kContextPaper);
            RefreshWholeClip();
        } else {
            ApplyPaper(s.current);
            ToolContextChanged(kContextPaper);
        }
    } else if (wanted) {
        ApplyPaper(s.current);
        RefreshPaper();
    }
    ShowSettingsInPanel();
}

// --- new papers ---

cWString MakePaperFileName(const cWString& name) {
    cWString result;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name[i];
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u' ' || c == u'-' || c == u'_' || c == u'.';
        result += kept ? c : u'_';
    }
    return result;
}

namespace {

// The file of a new paper in the folder (made when missing): the name with the extension "dip".
bool NewPaperPath(const cFilePath& folder, const cWString& name, cFilePath& path) {
    const cWString safe = MakePaperFileName(name);
    // The test is still needed after the replacement, which keeps dots and lets an empty name
    // through. The folder is made only for a name that passes.
    if (!cFilePath::IsSafeComponent(safe) || !folder.MakeDirectory(true, 0777))
        return false;
    path = folder;
    path.AppendComponent(safe);
    path.SetExtension(cWString(u".dip"));
    return true;
}

} // namespace

bool CreatePaperFromImage() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return false;
    cFilePath clipPath(clip->mName);
    clipPath.RemoveExtension();
    cWString name = clipPath.GetFileName();
    if (!nUI::AskText(GetLocalizedText(kTextPaperName), name))
        return false;
    cFilePath path;
    if (!NewPaperPath(NewPaperFolder(), name, path))
        return false;
    // A true answer from ConfirmOverwrite ends the call here, before anything is written.
    if (path.Exists() && ConfirmOverwrite(path))
        return false;
    cRGBABlock image(clip->mWidth, clip->mHeight);
    if (!image.HasPixels()) {
        nUI::WarningDefault();
        return false;
    }
    // The two calls report success differently: composing answers 1, saving answers 0.
    if (ComposeProjectFrame(image, clip, clip->mCurrentFrame, kComposeWithBackground) != 1 ||
        SaveDeepImage(path.GetNarrowText(), &image) != 0)
        return false;
    // A copy, not a reference, so the collection shown can be selected again whatever the rescan
    // does to the state.
    const cWString collection = State().collection;
    EnsurePapersLoaded(true);
    SelectPaperCollection(collection);
    // The new paper becomes the current one.
    cPaperList& list = State().list;
    // Searched by path after the rescan, which rebuilt the entries and made the first visible
    // paper current. It covers the whole list, because the new paper may lie outside the
    // collection shown.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.At(i).path == path)
            State().current = &list.At(i);
    if (IsPaperPanelOpen())
        RedrawPaperPanelGrid();
    ApplyPaper(State().current);
    RefreshPaper();
    return true;
}

bool CreatePaperFromBrush(const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() == 0 || words[0].IsEmpty())
        return false;
    cFilePath path;
    if (!NewPaperPath(GetUserPapersFolder(), words[0], path))
        return false;
    cCustomBrushImage* brush = FindCustomBrushImage();
    if (brush == nullptr)
        return false;
    cRGBABlock* frame = GetCustomBrushFrame(brush, -1);
    // The frame is only borrowed from the brush and is not deleted here.
    if (frame == nullptr || !frame->HasPixels() || SaveDeepImage(path.GetNarrowText(), frame) != 0)
        return false;
    // The rescan makes the first visible paper the current one, but an existing mask keeps the
    // grain it was built with until a paper is applied.
    EnsurePapersLoaded(true);
    if (IsPaperPanelOpen())
        RedrawPaperPanelGrid();
    return true;
}

// The state object has no destructor that frees the masks, so they are deleted here. The pointers
// into the list are dropped before the list itself.
void ResetPapers() {
    cPaperState& s = State();
    DeleteMask(s.mask);
    DeleteMask(s.source);
    s.visible.clear();
    s.current = nullptr;
    s.list.Clear();
    s.loaded = false;
    s.collection = cWString();
    s.settings = cPaperSettings();
}
