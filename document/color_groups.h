#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cConfigFileInterface;
class cFilePath;

// One set of 13 colour groups: entry 0 stands for "no group", entries 1 to 12 are the named, coloured groups that
// layers (their colour group index) and clips (their colour label) refer to. Every clip content owns one set for its
// layers and every project document one for its clips' labels. A document's set uses the first five arrays; a clip's
// set also keeps the two display flags of the timeline's image-mark panel and the colour groups panel.
//
// The "lock" of a group is a user convenience, not a protection: the password is kept and saved as plain text in the
// project and clip settings, and anyone who can read those files (or edit them) can read or clear it. It is never
// logged or shown by this code.
class cLayerColorGroups {
public:
    static constexpr int32_t kCount = 13;

    enum eOwner : uint8_t {
        kOwnerDocument = 0,
        kOwnerClip = 1,
    };

    // Visible, not protected, no password, display flags clear; names and colours from the default set.
    explicit cLayerColorGroups(eOwner owner = kOwnerDocument);
    // Copies colours, names, visible and protected flags and passwords; the display flags start clear.
    cLayerColorGroups(const cLayerColorGroups& other);
    // Copies all seven arrays.
    cLayerColorGroups& operator=(const cLayerColorGroups& other);
    ~cLayerColorGroups() = default;

    // Index 1 to 12: the group's colour (alpha in the top byte, then red, green, blue); any other index, entry 0
    // included: colour 45 of the current colour scheme.
    uint32_t GetColor(int32_t index) const;
    // Index 1 to 12 only.
    void SetColor(int32_t index, uint32_t color);
    // Index 1 to 12: the group's name; any other index: an empty text.
    cWString GetName(int32_t index) const;
    // Index 1 to 12 only.
    void SetName(int32_t index, const cWString& name);
    // The stored colour and name of an entry 0 to 12, entry 0 included (what the set saves and exports); 0 and an
    // empty text outside.
    uint32_t GetStoredColor(int32_t index) const;
    cWString GetStoredName(int32_t index) const;

    // Outside 0 to 12 a group counts as visible.
    bool IsVisible(int32_t index) const;
    void SetVisible(int32_t index, bool visible);

    // Outside 0 to 12 the getters give false and the setters do nothing.
    bool IsImageMarkDisplayed(int32_t index) const;
    void SetImageMarkDisplayed(int32_t index, bool displayed);
    void ToggleImageMarkDisplayed(int32_t index);
    bool IsLayerGroupDisplayed(int32_t index) const;
    void SetLayerGroupDisplayed(int32_t index, bool displayed);

    // The protected flag; false outside 0 to 12.
    bool GetFlag(int32_t index) const;
    // Clears the protected flag; the password stays stored until the next Protect.
    void ClearFlag(int32_t index);
    // The stored password; empty outside 0 to 12.
    cWString GetPassword(int32_t index) const;

    // Asks for a password (text 60362). Cancel: false, nothing changes. Index 0: true, nothing changes. Otherwise
    // the group becomes protected with the entered text (an empty text too) as its password, and the result is true.
    // An index outside 0 to 12 gives false.
    bool Protect(int32_t index);
    // True at once when the stored password is empty. Otherwise asks (text 60360) until the exact text is entered
    // (true) or the request is cancelled (false); a wrong text shows the message 60361 first.
    bool CheckPassword(int32_t index);

    // Every unprotected entry 0 to 12 takes the default name and colour.
    void ResetToDefaults();

    // The five shared arrays from or to a section: "Visibility%02d", "Color%02d", "Name%02d", "Protected%02d" and
    // "Password%02d" for each index in turn. Load takes each entry's current value as the default of its key.
    void Load(const cConfigFileInterface& file, const cWString& section);
    void Save(cConfigFileInterface& file, const cWString& section) const;
    // As Load and Save, each index followed by "ImageMarkDisplayed%02d" and "LayerGroupDisplayed%02d".
    void LoadWithDisplayFlags(const cConfigFileInterface& file, const cWString& section);
    void SaveWithDisplayFlags(cConfigFileInterface& file, const cWString& section) const;

private:
    void ReadEntry(const cConfigFileInterface& file, const cWString& section, int32_t index);
    void WriteEntry(cConfigFileInterface& file, const cWString& section, int32_t index) const;

    uint32_t mColors[kCount] = {};
    cWString mNames[kCount];
    uint8_t mVisible[kCount] = {};
    uint8_t mProtected[kCount] = {};
    cWString mPasswords[kCount];
    uint8_t mImageMarkDisplayed[kCount] = {};
    uint8_t mLayerGroupDisplayed[kCount] = {};
};

// The process-wide default set (names and colours of entries 0 to 12) that new sets and ResetToDefaults take.
// It holds the built-in values until LoadColorGroupDefaults reads the configured ones at start-up.
//
// Built-in names (localised texts 60300 and 10560301 to 10560312) and colours; entry 0 takes colour 45 of the
// current colour scheme at this moment.
void SetBuiltInColorGroupDefaults();
// The built-in values, then for indices 1 to 12 the configuration's "GUIObjectColor" keys "Name.%02d" and
// "Color.%02d" ("red green blue" in decimal; alpha becomes 255).
void LoadColorGroupDefaults();
// Writes "Name.%02d" and "Color.%02d" of indices 1 to 12 into "GUIObjectColor"; entry 0 is never stored.
void SaveColorGroupDefaults();
// The default set takes the stored names and colours of all 13 entries of the set (the colour groups window's "set as
// default"); SaveColorGroupDefaults keeps them in the configuration.
void SetColorGroupDefaults(const cLayerColorGroups& groups);
// The default name and colour of an entry; empty and 0 outside 0 to 12.
cWString GetColorGroupDefaultName(int32_t index);
uint32_t GetColorGroupDefaultColor(int32_t index);

// Reads a colour groups text file (13 lines "red green blue name", entry 0 first) into the colours and names. A line
// that is valid UTF-8 is read as such, else in the system code page. Only the red, green and blue bytes of a colour
// change. A line without three numbers, and the entries past the end of a short file, are left as they were.
// Returns the open failure unchanged, else 0.
int32_t ImportColorGroups(const cFilePath& path, uint32_t colors[cLayerColorGroups::kCount],
                          cWString names[cLayerColorGroups::kCount]);
// Writes the set's stored colours and names as a colour groups text file: 13 lines "red green blue name" in UTF-8,
// entry 0 first. The file is replaced only once it is written whole; 0, or the failure with the old file intact.
int32_t ExportColorGroups(const cFilePath& path, const cLayerColorGroups& groups);
