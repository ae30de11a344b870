#pragma once
// The objects the host makes for plug-ins through the host callback: file browsers (messages 928 to 930), animation
// key lists (1428), vector fonts (1638) and profile-curve editors (1678). Each object is a block of fixed layout that
// the plug-in reads, with operations the plug-in calls; every operation first looks its object up among those the
// host handed out and still holds, so a stale or made-up object does nothing. A plug-in's objects are freed when it
// is unloaded. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cKeyList;
class cProfile;
struct cPluginRecord;

// The browser block of messages 928 and 930, written by the plug-in.
inline constexpr int32_t kPluginBrowserTextSize = 4096;
struct cPluginBrowserBlock {
    void* browser;       // 0: the browser, stored by 928, cleared by 929
    const char* pattern; // 8: "<pattern" to open a file, ">pattern" or "pattern" to save one; null: no filter
    char title[kPluginBrowserTextSize];  // 16
    char folder[kPluginBrowserTextSize]; // 4112: the start folder, empty for none
    char chosen[kPluginBrowserTextSize]; // 8208: the chosen path, written by 930
};
static_assert(sizeof(cPluginBrowserBlock) == 12304);

// A key value as plug-ins pass it: the reals of the key type, its integer and its packed pixel.
struct cPluginKeyValue {
    double d[4];
    int32_t integer;
    uint32_t pixel;
};

// Message 1428: 17 slots, the key list's name and its operations, each taking the object first.
struct cPluginKeyListObject {
    char* name; // 0: a copy of the name asked for
    void (*Delete)(cPluginKeyListObject* object);
    int32_t (*AddTrack)(cPluginKeyListObject* object, int32_t id, const char* name, int32_t keyType,
                        const cPluginKeyValue* initial);
    int32_t (*RemoveTrack)(cPluginKeyListObject* object, int32_t id);
    int32_t (*DeleteAllKeys)(cPluginKeyListObject* object, int32_t id);
    double (*SetTime)(cPluginKeyListObject* object, double time);
    int32_t (*AddKey)(cPluginKeyListObject* object, int32_t id);
    int32_t (*SetValue)(cPluginKeyListObject* object, int32_t id, const cPluginKeyValue* value);
    int32_t (*GetValue)(cPluginKeyListObject* object, int32_t id, cPluginKeyValue* value);
    int32_t (*Evaluate)(cPluginKeyListObject* object, int32_t id, double time, cPluginKeyValue* value);
    int32_t (*DeleteKey)(cPluginKeyListObject* object, int32_t id, int32_t index);
    int32_t (*KeyCount)(cPluginKeyListObject* object, int32_t id);
    double (*KeyTime)(cPluginKeyListObject* object, int32_t id, int32_t index);
    double (*FirstKeyTime)(cPluginKeyListObject* object, int32_t id);
    double (*LastKeyTime)(cPluginKeyListObject* object, int32_t id);
    int32_t (*HasTrack)(cPluginKeyListObject* object, int32_t id);
    int32_t (*TrackIdAt)(cPluginKeyListObject* object, int32_t index);
};
static_assert(sizeof(cPluginKeyListObject) == 17 * 8);

// Message 1638: 112 bytes, int32 72 (where the plug-in's own fields begin), eight operations, then the outline
// callbacks and user data that the plug-in sets before asking for an outline. Scales and outputs are those of the
// program's vector fonts (font units at cell height 1000, times scale / 1000, through the transform).
struct cPluginFontObject {
    int32_t size; // 0: 72
    int32_t spare4;
    void (*Delete)(cPluginFontObject* object); // 8
    void (*SetTransform)(cPluginFontObject* object, double a, double b, double c, double d);
    // Emits the character's outline through the callbacks below; the advance is written.
    void (*DrawChar)(cPluginFontObject* object, int32_t character, double scale, double* advanceX, double* advanceY);
    // offset x, offset y, advance x, advance y, width, height.
    void (*GetCharMetrics)(cPluginFontObject* object, int32_t character, double scale, double* metrics);
    void (*GetCharKerning)(cPluginFontObject* object, int32_t character, int32_t next, double scale, double* x,
                           double* y);
    void (*GetAscent)(cPluginFontObject* object, double scale, double* x, double* y);
    void (*GetDescent)(cPluginFontObject* object, double scale, double* x, double* y);
    void (*GetLineHeight)(cPluginFontObject* object, double scale, double* x, double* y);
    // 72: set by the plug-in; a null callback is skipped.
    void (*MoveTo)(cPluginFontObject* object, double x, double y);
    void (*LineTo)(cPluginFontObject* object, double x, double y);
    void (*Close)(cPluginFontObject* object);
    void* userData;
    uint8_t spare104[8];
};
static_assert(sizeof(cPluginFontObject) == 112);

// Message 1678: 80 bytes, int32 72 and six operations, then the editor's curve.
struct cPluginProfileObject {
    int32_t size; // 0: 72
    int32_t spare4;
    void (*Delete)(cPluginProfileObject* object); // 8
    // Opens the editor's window at a screen position (interface units), or raises it: 1 when it is open.
    int32_t (*Open)(cPluginProfileObject* object, int32_t x, int32_t y);
    // Closes the window: 1 when it was open.
    int32_t (*Close)(cPluginProfileObject* object);
    // The curve as count values from 0 to 1: value i is the curve at x = i / (count - 1) (count 1: at 0). 1, or 0
    // for a count below 1 or above 65536 or a null buffer.
    int32_t (*Read)(cPluginProfileObject* object, double* values, int32_t count);
    // The curve from or to a configuration file (a handle of message 738, null for the current set's
    // "config.ini"), in the section, under the key prefix followed by "Prof_". 1, or 0.
    int32_t (*Load)(cPluginProfileObject* object, void* handle, const char* section, const char* prefix);
    int32_t (*Save)(cPluginProfileObject* object, void* handle, const char* section, const char* prefix);
    cProfile* profile; // 56: the curve, the host's
    uint8_t spare64[16];
};
static_assert(sizeof(cPluginProfileObject) == 80);

// The messages of this family; `block` is the plug-in's argument block (already known not to be null).
int64_t CreatePluginFileBrowser(cPluginRecord* record, void* block);   // 928
int64_t DeletePluginFileBrowser(void* block);                          // 929
int64_t RunPluginFileBrowser(void* block);                             // 930
int64_t CreatePluginKeyList(cPluginRecord* record, void* block);       // 1428
int64_t CreatePluginVectorFont(cPluginRecord* record, void* block);    // 1638
int64_t CreatePluginProfileEditor(cPluginRecord* record, void* block); // 1678

// The key list of a key-list object the host handed out and still holds, else null.
cKeyList* FindPluginKeyList(const void* object);
// Frees every object the plug-in still holds (before it is unloaded).
void ForgetPluginObjects(cPluginRecord* record);

// The window of the profile-curve editor, which the panels provide: made on a curve the host keeps, opened at a
// place in interface units (or raised), closed (true when it was open) and deleted. Until they are installed the
// editor has no window: Open and Close answer 0, the curve works alone.
struct cPluginProfileEditorHooks {
    void* (*create)(const cWString& title, cProfile* profile) = nullptr;
    bool (*open)(void* editor, int32_t x, int32_t y) = nullptr;
    bool (*close)(void* editor) = nullptr;
    void (*destroy)(void* editor) = nullptr;
};
// Null restores the default.
void SetPluginProfileEditorHooks(const cPluginProfileEditorHooks* hooks);
