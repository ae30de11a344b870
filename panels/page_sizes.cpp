/*
 * Builds the list of picture-size presets for the size menus from live sources and from a config
 * file. GetPageSizes empties and rebuilds one shared list, adding the entries made from the
 * running program through AppendEntry and then letting ReadPageSizePresets append those of the
 * file. That reader finds the section, and ParsePresetLine turns its lines into heap entries. The
 * list holds plain pointers, so whoever owns a list must delete its entries as well as the list.
 */
#include "panels/page_sizes.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "shell/clipboard.h"
#include "shell/main_window.h"

namespace {

cPointerArray* gPageSizes = nullptr;

// Deletes the entries but leaves their pointers in the list, so the list must be dropped or
// refilled afterwards and not read again.
void DeletePageSizes(cPointerArray& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        delete PageSizeAt(list, i);
    }
}

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    return text;
}

// Reads one line of at most size - 1 bytes; the rest of a longer line is read as the next line, as fgets does.
bool ReadPresetLine(std::FILE* file, char* buffer, int32_t size) {
    if (std::fgets(buffer, size, file) == nullptr) {
        return false;
    }
    // Cutting at the first CR or LF handles both line-ending styles, and a last line without an
    // ending stays whole.
    buffer[std::strcspn(buffer, "\r\n")] = '\0';
    return true;
}

// A preset line: "Config" = name width height rate aspect field. Missing numbers keep the defaults; a field mode
// that is missing stays 0.
std::unique_ptr<cConfigPageSize> ParsePresetLine(const char* line) {
    const char* equals = std::strchr(line, '=');
    if (equals == nullptr) {
        return nullptr;
    }
    auto entry = std::make_unique<cConfigPageSize>();
    const char* text = SkipBlanks(equals + 1);
    const char* rest = nullptr;
    if (*text == '"') {
        const char* close = std::strchr(text + 1, '"');
        // Without a closing quote the name takes the rest of the line, and rest then points at the
        // terminator, so no numbers are read.
        entry->name.assign(text + 1, close != nullptr ? close : text + 1 + std::strlen(text + 1));
        rest = close != nullptr ? close + 1 : text + std::strlen(text);
    } else {
        const char* end = text;
        while (*end != '\0' && *end != ' ' && *end != '\t') {
            ++end;
        }
        entry->name.assign(text, end);
        rest = end;
    }
    int32_t width = 720;
    int32_t height = 576;
    double rate = 25.0;
    double aspect = 1.0;
    int32_t field = 0;
    // Scanning stops at the first value it can't read and leaves the later variables alone: " 960
    // 540 12.5" sets width, height and rate, while aspect stays 1.0 and field 0.
    std::sscanf(rest, "%d %d %lf %lf %d", &width, &height, &rate, &aspect, &field);
    entry->width = width;
    entry->height = height;
    entry->frameRate = rate;
    entry->pixelAspect = aspect;
    entry->fieldMode = field;
    return entry;
}

void AppendEntry(cPointerArray& list, uint32_t textId, int32_t width, int32_t height, double rate, double aspect,
                 int32_t field) {
    auto* entry = new cConfigPageSize;
    const char* name = GetLocalizedTextA(textId);
    // A std::string can't be assigned from a null pointer, so a text that isn't found becomes an
    // empty name.
    entry->name = name != nullptr ? name : "";
    entry->width = width;
    entry->height = height;
    entry->frameRate = rate;
    entry->pixelAspect = aspect;
    entry->fieldMode = field;
    list.Append(entry);
}

} // namespace

cConfigPageSize::~cConfigPageSize() = default;

void ReadPageSizePresets(const std::string& path, cPointerArray& list) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return;
    }
    char line[2000];
    bool inSection = false;
    while (!inSection && ReadPresetLine(file, line, 2000)) {
        inSection = strncasecmp(SkipBlanks(line), "[PageSize", 8) == 0;
    }
    // The next line that opens with a bracket ends the section, even when it is indented; nothing
    // after it is read.
    while (inSection && ReadPresetLine(file, line, 1023)) {
        const char* text = SkipBlanks(line);
        if (*text == '[') {
            break;
        }
        if (strncasecmp(text, "Config", 6) == 0) {
            if (auto entry = ParsePresetLine(text)) {
                // Ownership passes from the unique_ptr to the list here; a line without an equals
                // sign gave null and adds nothing.
                list.Append(entry.release());
            }
        }
    }
    std::fclose(file);
}

const cPointerArray& GetPageSizes(bool includeProject) {
    if (gPageSizes != nullptr) {
        DeletePageSizes(*gPageSizes);
        delete gPageSizes;
    }
    gPageSizes = new cPointerArray;
    cPointerArray& list = *gPageSizes;

    cMultiProject* clip = GetCurrentProject();
    const cStoryboard* storyboard = clip != nullptr ? clip->GetStoryboard() : nullptr;
    // Without a project or storyboard the image entries fall back to rate 24, square pixels and
    // field value 0.
    const double clipRate = storyboard != nullptr ? storyboard->GetFrameRate() : 24.0;
    const double clipAspect = clip != nullptr ? clip->mPixelAspect : 1.0;
    const int32_t clipField = clip != nullptr ? clip->mFieldOrder : 0;

    if (const cDisplayRecord* display = GetMainDisplay()) {
        AppendEntry(list, 1070, display->width, display->height, 30.0, 1.0, 0);
    }
    int32_t width = 0;
    int32_t height = 0;
    if (GetClipboardImageSize(width, height) == 0) {
        AppendEntry(list, 1071, width, height, clipRate, clipAspect, clipField);
    }
    // A brush that is one pixel wide or one pixel high is left out: 1 x 50 fails the test just as
    // 1 x 1 does.
    if (GetCustomBrushSize(width, height) && width != 1 && height != 1) {
        AppendEntry(list, 1074, width, height, clipRate, clipAspect, clipField);
    }
    if (includeProject && clip != nullptr) {
        AppendEntry(list, 1076, clip->mWidth, clip->mHeight, clipRate, clipAspect, clipField);
    }
    if (cConfigManager* manager = cConfigManager::Get()) {
        const cFilePath file = cFilePath::Combine(cFilePath::Combine(manager->GetInstallFolder(), u"data"),
                                                  u"pagesize.conf");
        ReadPageSizePresets(file.GetNarrowText(), list);
    }
    return list;
}
