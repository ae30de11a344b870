/*
 * Hosts the image codecs behind one table of slots and asks them in order until one accepts a
 * file. Callers reach a slot by path, by format code or by mode name. Each of these lookups
 * creates the instances first and initialises a module before using it, so the operations that
 * follow need no setup of their own. The table and the hooks are shared state without a lock.
 * Registration wraps the same calls for the image format registry, whose reader and writers lead
 * back into the table.
 */
#include "formats/modules/image_lib_modules.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "formats/image_files.h"
#include "formats/modules/internal/image_lib_modules_test_support.h"
#include "formats/probe/image_format_registry.h"
#include "formats/save_settings.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"

namespace {

// The busy cursor shape.
constexpr int32_t kCursorBusy = 2;

// The record is borrowed from its codec, while the instance is owned here and released by
// FreeInstances. A null record ends the lookup walks, so filled slots must stand before empty
// ones.
struct cImageLibSlot {
    const cImageLibModule* record = nullptr;
    cImageLibInstance* instance = nullptr;
    int32_t code = -1;
    bool initialised = false;
};

constexpr int32_t kSlotCount = 5;
// The host's names list: one entry per built-in module, in table order.
constexpr const char* kModuleNames[] = {" TIFF V6.0 ", " SGI Image "};
// The length of the names list also decides how many slots get an instance: 2 here, which must
// match the slots filled in Table.
constexpr int32_t kBuiltinCount = int32_t(sizeof(kModuleNames) / sizeof(kModuleNames[0]));

struct cImageLibTable {
    cImageLibSlot slots[kSlotCount];
    bool created = false;
    // Stays set when FreeInstances clears created, so making the instances again does not register
    // the exit handler twice.
    bool exitRegistered = false;
};

cImageLibTable& Table() {
    static cImageLibTable table = [] {
        cImageLibTable t;
        t.slots[0] = {GetTiffImageLibModule(), nullptr, kImageLibCodeTIFF, false};
        t.slots[1] = {GetSgiImageLibModule(), nullptr, kImageLibCodeSGI, false};
        return t;
    }();
    return table;
}

cImageLibHostHooks gImageLibHooks;
tImageLibOptionsWindowHook gImageLibOptionsWindowHook = nullptr;

void FreeInstances() {
    cImageLibTable& table = Table();
    for (int32_t i = 0; i < kBuiltinCount; ++i) {
        cImageLibSlot& slot = table.slots[i];
        // The flag is also set after a failed InitInstance, so FreeInstance must accept an
        // instance whose setup did not finish. It runs before the memory is freed because it
        // receives that pointer.
        if (slot.initialised && slot.record != nullptr && slot.record->FreeInstance != nullptr)
            slot.record->FreeInstance(slot.instance);
        std::free(slot.instance);
        slot.instance = nullptr;
        slot.initialised = false;
    }
    table.created = false;
}

// Instances exist before any module is asked anything, so that no module is handed a null instance.
void EnsureInstances() {
    int32_t count = 0;
    InitImageLibModules(count);
}

// Initialises the slot's module at its first use, once per run, even when that fails.
cImageLibSlot& Initialised(cImageLibSlot& slot) {
    if (!slot.initialised) {
        // Set before the call, whose result is ignored: a module that failed here is still asked
        // to identify, load and save.
        slot.initialised = true;
        if (slot.record->InitInstance != nullptr)
            slot.record->InitInstance(slot.instance);
    }
    return slot;
}

// The first slot holding the code, initialised; null when no slot does.
cImageLibSlot* LookupImageLibModule(int32_t code) {
    EnsureInstances();
    for (cImageLibSlot& slot : Table().slots) {
        if (slot.record == nullptr)
            break;
        if (slot.code == code)
            return &Initialised(slot);
    }
    return nullptr;
}

// The first slot (in table order) whose module identifies the file, with the info it gave.
cImageLibSlot* IdentifyingSlot(const char* path, cImageLibImageInfo& info) {
    EnsureInstances();
    if (path == nullptr)
        return nullptr;
    for (cImageLibSlot& slot : Table().slots) {
        if (slot.record == nullptr)
            break;
        Initialised(slot);
        // Cleared for each module, so values written by one that refused the file do not mix with
        // the next one's answer.
        info = cImageLibImageInfo{};
        if (slot.record->Identify != nullptr && slot.record->Identify(slot.instance, path, &info) == 0) {
            info.formatName[sizeof(info.formatName) - 1] = 0;
            return &slot;
        }
    }
    return nullptr;
}

void CloseModuleProgress() {
    if (gImageLibHooks.closeProgress != nullptr)
        gImageLibHooks.closeProgress();
}

// Saves through the slot's module at the path as given, with a thumbnail when the module wants one.
int32_t SaveThrough(cImageLibSlot& slot, const cRGBABlock& image, const char* path) {
    std::unique_ptr<cRGBABlock> thumbnail;
    if (slot.record->wantsThumbnail != 0 && image.HasPixels() && image.Width() > 0 && image.Height() > 0) {
        int32_t width = 0, height = 0;
        GetImageLibThumbnailSize(image.Width(), image.Height(), &width, &height);
        // The thumbnail is optional: when it cannot be allocated, the module gets null and the
        // picture is still saved.
        thumbnail.reset(new (std::nothrow) cRGBABlock(width, height));
        if (thumbnail && thumbnail->HasPixels())
            ScaleImageNearest(image.Row(0), image.Width(), image.Height(), thumbnail->Row(0), width, height);
        else
            thumbnail.reset();
    }
    // A module without a writer gives -1, distinct from the -2 that callers return when no slot
    // has the code. The thumbnail is lent for this call only and freed on return.
    return slot.record->Save != nullptr ? slot.record->Save(slot.instance, path, &image, thumbnail.get()) : -1;
}

} // namespace

void InitImageLibModules(int32_t& count) {
    cImageLibTable& table = Table();
    if (table.created)
        return;
    table.created = true;
    for (int32_t i = 2; i < kSlotCount; ++i)
        table.slots[i] = cImageLibSlot{};
    for (int32_t i = 0; i < kBuiltinCount; ++i) {
        // Zeroed memory leaves settings null and settingsSize 0 until InitInstance runs. It comes
        // from calloc, so it must be released with std::free.
        auto* instance = static_cast<cImageLibInstance*>(std::calloc(1, sizeof(cImageLibInstance)));
        if (instance == nullptr)
            continue;
        std::memcpy(instance->hostTag, "Corvana", 8);
        instance->two = 2;
        instance->one = 1;
        instance->three = 3;
        table.slots[i].instance = instance;
        ++count;
    }
    if (!table.exitRegistered) {
        table.exitRegistered = true;
        std::atexit(FreeInstances);
    }
}

int32_t IdentifyWithImageLibModules(const char* path, cImageLibImageInfo* info, int32_t* code) {
    cImageLibImageInfo found{};
    const cImageLibSlot* slot = IdentifyingSlot(path, found);
    const int32_t result = slot != nullptr ? slot->code : -1;
    if (info != nullptr)
        *info = found;
    if (code != nullptr)
        *code = result;
    return result;
}

int32_t LoadWithImageLibModules(const char* path, cRGBABlock& image) {
    cImageLibImageInfo info{};
    cImageLibSlot* slot = IdentifyingSlot(path, info);
    if (slot == nullptr || slot->record->Load == nullptr)
        return -1;
    const int32_t result = slot->record->Load(slot->instance, path, &image);
    // Runs after a failed load too, since a module may leave its progress display open either way.
    CloseModuleProgress();
    return result == 0 ? 0 : -1;
}

int32_t SaveWithImageLibModule(int32_t code, const cRGBABlock& image, std::string& path) {
    cImageLibSlot* slot = LookupImageLibModule(code);
    if (slot == nullptr)
        return -2;
    const int32_t cursor = gImageLibHooks.setCursorShape != nullptr ? gImageLibHooks.setCursorShape(kCursorBusy) : 0;
    const char* extension = slot->record->extension;
    // HasExtension gives 0 when the path already has this extension in either case, so /o/c.TIF
    // keeps its spelling.
    if (extension[0] != 0 && HasExtension(path.c_str(), extension) != 0) {
        std::string buffer = path;
        // Leaves room for a path that has no extension yet: /o/b with .tif needs 4 + 4 + 1 = 9
        // bytes, NUL included. The added bytes are NULs, and assigning from c_str drops those left
        // over.
        buffer.resize(path.size() + std::strlen(extension) + 1);
        if (SetNarrowPathExtension(buffer.data(), int32_t(buffer.size()), extension))
            path = buffer.c_str();
    }
    const int32_t result = SaveThrough(*slot, image, path.c_str());
    CloseModuleProgress();
    if (gImageLibHooks.setCursorShape != nullptr)
        gImageLibHooks.setCursorShape(cursor);
    return result;
}

int32_t OpenImageLibModuleOptions(int32_t code) {
    cImageLibSlot* slot = LookupImageLibModule(code);
    if (slot == nullptr)
        return 0;
    // A module without a dialog still gives 1: the result tells whether the code is known, not
    // whether a window appeared.
    if (slot->record->OptionsDialog != nullptr)
        slot->record->OptionsDialog(slot->instance);
    return 1;
}

int32_t FindImageLibModuleByName(const char* text, int32_t* code) {
    int32_t result = -1;
    EnsureInstances();
    for (cImageLibSlot& slot : Table().slots) {
        if (slot.record == nullptr || text == nullptr)
            break;
        Initialised(slot);
        // The length is bounded because a full 16-byte field may hold no NUL. Only that many
        // characters are compared: Tiff matches tIFFany, while the text tif fails where its NUL
        // meets the fourth letter.
        const size_t length = strnlen(slot.record->modeName, sizeof(slot.record->modeName));
        // An empty mode name would begin every text.
        if (length > 0 && strncasecmp(slot.record->modeName, text, length) == 0) {
            result = slot.code;
            break;
        }
    }
    if (code != nullptr)
        *code = result;
    return result;
}

const char* GetImageLibModuleExtension(int32_t code) {
    const cImageLibSlot* slot = LookupImageLibModule(code);
    if (slot == nullptr || slot->record->extension[0] == 0)
        return nullptr;
    return slot->record->extension;
}

void GetImageLibThumbnailSize(int32_t width, int32_t height, int32_t* thumbnailWidth, int32_t* thumbnailHeight) {
    int32_t w = 0, h = 0;
    if (width > height) {
        w = std::min(width, 64);
        // The product is taken in 64 bits so that a large height cannot overflow it. For 1000 x
        // 200 this gives 200 * 64 / 1000 = 12, rounded down; for 1000 x 3 it gives 0, raised to 1
        // below.
        h = int32_t(int64_t(height) * w / width);
    } else if (height > 0) {
        h = std::min(height, 64);
        w = int32_t(int64_t(width) * h / height);
    }
    // A very thin picture still gets a thumbnail of one pixel across.
    *thumbnailWidth = std::max(w, 1);
    *thumbnailHeight = std::max(h, 1);
}

// Walks the source with whole steps and a running remainder, so no rounding drift builds up and
// each target pixel is a copy of one source pixel.
void ScaleImageNearest(const cRGBAPixel* source, int32_t width, int32_t height, cRGBAPixel* target, int32_t targetWidth,
                       int32_t targetHeight) {
    if (source == nullptr || target == nullptr || width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return;
    // 1000 columns into 64 give a step of 15 and a rest of 40: 40 of the 64 steps take one column
    // more, as 64 * 15 + 40 = 1000.
    const int32_t stepX = width / targetWidth, restX = width % targetWidth;
    const int32_t stepY = height / targetHeight, restY = height % targetHeight;
    int32_t row = 0, errorY = 0;
    for (int32_t y = 0; y < targetHeight; ++y) {
        const cRGBAPixel* line = source + int64_t(std::min(row, height - 1)) * width;
        int32_t column = 0, errorX = 0;
        for (int32_t x = 0; x < targetWidth; ++x) {
            // The clamp matters when enlarging: 2 columns into 5 give the positions 0, 1, 1, 2, 2,
            // and 2 lies past the last column.
            target[int64_t(y) * targetWidth + x] = line[std::min(column, width - 1)];
            column += stepX;
            // errorX stays from 0 to targetWidth - 1. With 1000 into 64 it runs 0, 24, 48, 8, so
            // the first columns read are 0, 16, 32, 47 and 63.
            if (errorX < restX) {
                ++column;
                errorX += targetWidth - restX;
            } else {
                errorX -= restX;
            }
        }
        row += stepY;
        if (errorY < restY) {
            ++row;
            errorY += targetHeight - restY;
        } else {
            errorY -= restY;
        }
    }
}

void SetImageLibHostHooks(const cImageLibHostHooks& hooks) {
    gImageLibHooks = hooks;
}

void SetImageLibOptionsWindowHook(tImageLibOptionsWindowHook hook) {
    gImageLibOptionsWindowHook = hook;
}

void ShowImageLibOptionsWindow(const cImageLibOptionsWindow& window) {
    if (gImageLibOptionsWindowHook != nullptr && window.value != nullptr && window.choiceCount > 0)
        gImageLibOptionsWindowHook(window);
}

namespace {

bool ProbeWithImageLibModules(const cFilePath& path, cImageFileInfo& info) {
    cImageLibImageInfo found{};
    if (IdentifyWithImageLibModules(path.GetNarrowText(), &found, nullptr) < 0 || found.width <= 0 || found.height <= 0)
        return false;
    info.width = found.width;
    info.height = found.height;
    // One frame is reported whatever imageCount the module gave.
    info.frameCount = 1;
    return true;
}

int32_t LoadThroughImageLibModules(const cFilePath& path, cRGBABlock* image) {
    return image != nullptr ? LoadWithImageLibModules(path.GetNarrowText(), *image) : -1;
}

// The writers save at the path they are given (a safe save's temporary file): the extension was chosen before.
int32_t SaveAsTiff(const char* path, const cRGBABlock& image) {
    // Goes straight to SaveThrough, so the cursor and progress hooks used by
    // SaveWithImageLibModule are not called.
    cImageLibSlot* slot = LookupImageLibModule(kImageLibCodeTIFF);
    return slot != nullptr ? SaveThrough(*slot, image, path) : -2;
}

int32_t SaveAsSgi(const char* path, const cRGBABlock& image) {
    cImageLibSlot* slot = LookupImageLibModule(kImageLibCodeSGI);
    return slot != nullptr ? SaveThrough(*slot, image, path) : -2;
}

// Whether the module of the code can write files, read from its record alone (no instance is made for it).
bool ModuleSaves(int32_t code) {
    for (const cImageLibSlot& slot : Table().slots)
        if (slot.record != nullptr && slot.code == code)
            return slot.record->Save != nullptr;
    return false;
}

// The modules' files begin with a TIFF byte-order mark and 42 (43 for BigTIFF), or with the SGI magic number.
bool MayBeImageLibFile(const cImageFileHead& head) {
    const uint8_t* b = head.bytes;
    // The length is tested before the bytes it covers. II files store 42 low byte first (42, 0),
    // MM files high byte first (0, 42).
    if (head.length >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                             (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43))))
        return true;
    return head.length >= 2 && b[0] == 0x01 && b[1] == 0xDA;
}

// Save-mode texts that begin with a module's mode name choose that module's format.
int32_t ModuleOfModeText(const cWString& text) {
    const cNarrowText narrow(text, true);
    return FindImageLibModuleByName(narrow.Data(), nullptr);
}

} // namespace

// Whether a format gets a save function is decided from the records in the table during this call,
// so replacing records later does not change that. The save functions themselves look their slot
// up at each save.
void RegisterImageLibModuleFormats() {
    SetImageLibModuleLookup(ModuleOfModeText);
    RegisterImageFormatReader(
        {kImageFormatModule, nullptr, false, &ProbeWithImageLibModules, &LoadThroughImageLibModules});
    // Files of other kinds are not opened again by the modules.
    RegisterImageFormatSignature(kImageFormatModule, &MayBeImageLibFile);
    // A module without a writer of its own leaves its format without one: choosing it to save is refused.
    RegisterImageFormatWriter({kImageLibCodeTIFF, "tiff", u".tif", u".tiff",
                               ModuleSaves(kImageLibCodeTIFF) ? &SaveAsTiff : nullptr, nullptr, nullptr});
    RegisterImageFormatWriter({kImageLibCodeSGI, "sgi", u".rgb", u".sgi",
                               ModuleSaves(kImageLibCodeSGI) ? &SaveAsSgi : nullptr, nullptr, nullptr});
}

void SetImageLibModulesForTesting(const cImageLibModule* first, const cImageLibModule* second) {
    // Must run while the old records are in place, since each instance is released by the module
    // that set it up. It also clears created, so the next lookup allocates instances for the new
    // records.
    FreeInstances();
    cImageLibTable& table = Table();
    for (cImageLibSlot& slot : table.slots)
        slot = cImageLibSlot{};
    table.slots[0] = {first, nullptr, kImageLibCodeTIFF, false};
    table.slots[1] = {second, nullptr, kImageLibCodeSGI, false};
}
