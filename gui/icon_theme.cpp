/*
 * Picks the current theme from the installed theme folders and serves its icon images from a
 * cache. SetIconTheme settles the theme name and registers LoadThemeIcon as the interface's icon
 * lookup; LoadThemeIcon then answers from the cache or asks the installed reader and stores what
 * it returns. The list, cache and theme name are created on first use, and FreeIconThemes drops
 * them, after which the next call starts afresh.
 */
#include "gui/icon_theme.h"

#include "config/config_manager.h"
#include "foundation/file_path.h"
#include "foundation/hash_table.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"

namespace {

// Theme folder and file name ("light/Pin.dip") -> the loaded image, or null for a file that could not be loaded.
// Keying by theme too keeps the images of a theme left behind valid (callers may still hold them) while the new
// theme's files are loaded.
using cIconCache = cHashTable<cWString, cRGBABlock*>;

tIconFileLoader gIconFileLoader = nullptr;
cIconCache* gIconCache = nullptr;
cWStringList* gThemes = nullptr;
cWString* gCurrentTheme = nullptr;

cWString& CurrentTheme() {
    if (gCurrentTheme == nullptr) {
        gCurrentTheme = new cWString();
    }
    return *gCurrentTheme;
}

cIconCache& IconCache() {
    if (gIconCache == nullptr) {
        gIconCache = new cIconCache(101, 0.75);
    }
    return *gIconCache;
}

cFilePath IconsFolder() {
    cFilePath folder = cConfigManager::Get()->GetInstallFolder();
    folder.AppendComponent(cWString(u"icons"));
    return folder;
}

// The straight value of a premultiplied channel.
uint32_t UnpremultiplyChannel(uint32_t channel, uint32_t alpha) {
    if (alpha == 255) {
        return channel;
    }
    // Needs a non-zero alpha. 64 at alpha 128 gives 127; 200 at alpha 100 would give 510, so a
    // channel above its alpha is capped at 255.
    const uint32_t value = channel * 255 / alpha;
    return value > 255 ? 255 : value;
}

} // namespace

void SetIconFileLoader(tIconFileLoader loader) {
    gIconFileLoader = loader;
}

const cWStringList& GetIconThemes() {
    if (gThemes == nullptr) {
        gThemes = new cWStringList();
    }
    // An empty list does not count as read, so the folder is listed again on the next call until a
    // theme turns up.
    if (gThemes->Count() > 0 || cConfigManager::Get()->GetInstallFolder().GetComponentCount() == 0) {
        return *gThemes;
    }
    const cFilePath folder = IconsFolder();
    cWStringList names;
    if (!folder.ListNames(names)) {
        return *gThemes;
    }
    for (int32_t i = 0; i < names.Count(); ++i) {
        cFilePath entry = folder;
        entry.AppendComponent(names[i]);
        if (entry.IsDirectory()) {
            gThemes->Append(names[i]);
        }
    }
    return *gThemes;
}

void SetIconTheme(const cWString& name) {
    const cWStringList& themes = GetIconThemes();
    const cWString light(u"light");
    // Both pointers point into the theme list, which stays unchanged while they are in use.
    const cWString* chosen = nullptr;
    const cWString* lightTheme = nullptr;
    for (int32_t i = 0; i < themes.Count(); ++i) {
        if (themes[i] == name) {
            chosen = &themes[i];
            break;
        }
        if (themes[i] == light) {
            lightTheme = &themes[i];
        }
    }
    if (chosen == nullptr) {
        // With "dark" and "light" installed, asking for "blue" gives "light"; with only "blue" and
        // "red", asking for "light" gives the first listed.
        chosen = lightTheme != nullptr ? lightTheme : themes.Count() > 0 ? &themes[0] : nullptr;
    }
    CurrentTheme() = chosen != nullptr ? *chosen : cWString();
    SetThemeIconLoader(&LoadThemeIcon);
}

const cWString& GetIconTheme() {
    return CurrentTheme();
}

cRGBABlock* LoadThemeIcon(const cWString& name) {
    // Icon names come from the program, but a name is only ever one file inside the theme folder.
    if (!cFilePath::IsSafeComponent(name)) {
        return nullptr;
    }
    const cWString& theme = CurrentTheme();
    cWString key = theme;
    key += u'/';
    key += name;
    cIconCache& cache = IconCache();
    if (const cIconCache::cEntry* entry = cache.Find(key)) {
        return entry->Value(); // null: known to be missing
    }
    // Without a reader or a theme nothing was looked for, so nothing is remembered.
    if (gIconFileLoader == nullptr || theme.IsEmpty() ||
        cConfigManager::Get()->GetInstallFolder().GetComponentCount() == 0) {
        return nullptr;
    }
    cFilePath path = IconsFolder();
    path.AppendComponent(theme);
    path.AppendComponent(name);
    cRGBABlock* image = gIconFileLoader(path);
    // A null is stored too, so the next request for the key ends at Find. A file added later is
    // not noticed until FreeIconThemes empties the cache.
    cache.Set(key, image);
    return image;
}

// Works on the image it is given: a second call fades it again, alpha 255 to 63 to 15. An image
// from LoadThemeIcon is the cached one itself, so later lookups return it greyed.
cRGBABlock* MakeDisabledIcon(cRGBABlock* image) {
    if (image == nullptr || !image->HasPixels()) {
        return image;
    }
    for (int32_t y = 0; y < image->mHeight; ++y) {
        cRGBAPixel* pixel = image->Row(y);
        for (int32_t x = 0; x < image->mWidth; ++x, ++pixel) {
            const uint32_t alpha = pixel->a;
            // Handled first because the conversion below divides by alpha.
            if (alpha == 0) {
                *pixel = cRGBAPixel{0, 0, 0, 0};
                continue;
            }
            const uint32_t red = UnpremultiplyChannel(pixel->r, alpha);
            const uint32_t green = UnpremultiplyChannel(pixel->g, alpha);
            const uint32_t blue = UnpremultiplyChannel(pixel->b, alpha);
            // The weights add up to 6, so white stays 255; pure red gives 510 / 6 = 85.
            const uint32_t grey = (2 * red + 3 * green + blue) / 6;
            const uint32_t newAlpha = alpha >> 2;
            // Premultiplies again, dividing by 255 with rounding through shifts: 63 * 85 + 128 =
            // 5483, plus 21 is 5504, and the top byte is 21.
            const uint32_t product = newAlpha * grey + 128;
            const uint8_t value = uint8_t((product + (product >> 8)) >> 8);
            *pixel = cRGBAPixel{value, value, value, uint8_t(newAlpha)};
        }
    }
    return image;
}

void FreeIconThemes() {
    if (gIconCache != nullptr) {
        // The images go before the table that holds the pointers to them; remembered misses are
        // null, which delete ignores. Pointers handed out earlier are invalid from here on.
        gIconCache->ForEach([](const cIconCache::cEntry& entry) { delete entry.Value(); });
        delete gIconCache;
        gIconCache = nullptr;
    }
    delete gThemes;
    gThemes = nullptr;
    delete gCurrentTheme;
    gCurrentTheme = nullptr;
}
