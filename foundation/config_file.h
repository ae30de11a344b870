#pragma once
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/hash_table.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cFileInterface;
struct cGUID;

// One [section] of a configuration file: its name as read or created, and its keys. The key table has 101 buckets
// and never grows, so the order in which keys are written (bucket by bucket, then in order of first insertion) does
// not depend on how many keys there are. Keys are found through an index beside it, so that a section of many keys
// does not search a long chain for each one. Both are made at the first key: a section without keys costs only its
// name, so that a file of many bare headers does not cost 101 buckets per line.
struct cConfigSection {
    static constexpr int32_t kBucketCount = 101;
    using cKeyTable = cHashTable<cWString, cWString>; // lower-cased key -> value
    using cKeyEntry = cHashEntry<cWString, cWString>;

    explicit cConfigSection(const cWString& sectionName) : name(sectionName) {}
    // The same keys in the same buckets and order.
    cConfigSection(const cConfigSection& other);
    cConfigSection& operator=(const cConfigSection&) = delete;
    ~cConfigSection();

    // Null until the first key. Changes go through the members below, which keep the index.
    const cKeyTable* Keys() const { return keys; }
    // The entry of a lower-cased key, or null.
    cKeyEntry* FindKey(const cWString& lowerKey) const;
    // Stores the value: an existing key keeps its place, a new one goes at the end of its bucket.
    void SetKey(const cWString& lowerKey, const cWString& value);
    // Removes the key; false when it was not there.
    bool RemoveKey(const cWString& lowerKey);

    cWString name;

private:
    struct cKeyIndex;
    void MakeKeys();

    cKeyTable* keys = nullptr;  // owned
    cKeyIndex* index = nullptr; // owned; made with the table
};

// The settings store: a text file of named sections holding key=value lines, read into memory, queried and changed
// through typed getters and setters, and written back.
//
// Section names keep their case and are found case-insensitively (the first match in list order wins). Keys are
// lower-cased before they are stored or looked up. Getters return the default when the section or the key is absent;
// the typed ones (all but GetString, GetPath and GetValue) also when the stored value is empty.
//
// Every setter stores its text form through SetString and answers whether it was stored. A section name, key or value
// holding a line break (CR, LF) or a NUL is refused, as is a key that would read back as another line (one that
// contains '=' or begins with white space or '['), and a key and value too long for one line of the file: such text
// could not be read back as written and would inject lines into the file.
class cConfigFileInterface {
public:
    // Receives the section name as passed to EnumerateKeys, the key, the value and the caller's data. A result
    // greater than 0 stops the walk and is returned; -1 removes the entry just visited; anything else goes on.
    typedef int32_t (*tKeyCallback)(const cWString& section, const cWString& key, const cWString& value,
                                    void* userData);

    virtual ~cConfigFileInterface() = default;

    // A value of exactly 36 characters parsed as identifier text; any other length gives the default.
    virtual cGUID GetGUID(const cWString& section, const cWString& key, const cGUID& defaultValue) const = 0;
    // "x y z" and "x y": numbers that do not scan are 0.
    virtual void GetVector3(const cWString& section, const cWString& key, double value[3],
                            const double defaultValue[3]) const = 0;
    virtual void GetVector2(const cWString& section, const cWString& key, double value[2],
                            const double defaultValue[2]) const = 0;
    // on/yes/true and off/no/false in any case; any other text is true when its decimal value is not 0.
    virtual bool GetBool(const cWString& section, const cWString& key, bool defaultValue) const = 0;
    virtual double GetDouble(const cWString& section, const cWString& key, double defaultValue) const = 0;
    // Out-of-range numbers clamp to the int32 range.
    virtual int32_t GetInt(const cWString& section, const cWString& key, int32_t defaultValue) const = 0;
    // Blanks skipped, then decimal digits (no sign); digits beyond 64 bits wrap.
    virtual uint64_t GetUInt64(const cWString& section, const cWString& key, uint64_t defaultValue) const = 0;
    // Blanks skipped, an optional '-', then decimal digits; digits beyond 64 bits wrap.
    virtual int64_t GetInt64(const cWString& section, const cWString& key, int64_t defaultValue) const = 0;
    // The value (or the default's text when the key is absent) parsed as a path on the operating system's files.
    virtual cFilePath GetPath(const cWString& section, const cWString& key, const cFilePath& defaultValue) const = 0;
    // The stored value, also when empty. A narrow default is UTF-8.
    virtual cWString GetString(const cWString& section, const cWString& key, const char* defaultValue) const = 0;
    virtual cWString GetString(const cWString& section, const cWString& key, const char16_t* defaultValue) const = 0;
    virtual cWString GetString(const cWString& section, const cWString& key, const cWString& defaultValue) const = 0;
    // "red green blue alpha", each clamped to 0-255, packed as alpha << 24 | red << 16 | green << 8 | blue.
    virtual uint32_t GetColor(const cWString& section, const cWString& key, uint32_t defaultValue) const = 0;

    virtual bool SetGUID(const cWString& section, const cWString& key, const cGUID& value) = 0;
    virtual bool SetVector3(const cWString& section, const cWString& key, const double value[3]) = 0;
    virtual bool SetVector2(const cWString& section, const cWString& key, const double value[2]) = 0;
    // The path's text with every '\' turned into '/'.
    virtual bool SetPath(const cWString& section, const cWString& key, const cFilePath& value) = 0;
    virtual bool SetBool(const cWString& section, const cWString& key, bool value) = 0;
    // Six significant digits ("%g").
    virtual bool SetDouble(const cWString& section, const cWString& key, double value) = 0;
    virtual bool SetUInt64(const cWString& section, const cWString& key, uint64_t value) = 0;
    virtual bool SetInt64(const cWString& section, const cWString& key, int64_t value) = 0;
    virtual bool SetInt(const cWString& section, const cWString& key, int32_t value) = 0;
    // A narrow value is UTF-8.
    virtual bool SetString(const cWString& section, const cWString& key, const char* value) = 0;
    virtual bool SetString(const cWString& section, const cWString& key, const char16_t* value) = 0;
    // Creates the section at the end of the list when it is absent; a new key goes at the end of its bucket, an
    // existing key keeps its place. Sets the modified flag.
    virtual bool SetString(const cWString& section, const cWString& key, const cWString& value) = 0;
    // The packed pixel as "red green blue alpha".
    virtual bool SetColor(const cWString& section, const cWString& key, uint32_t value) = 0;

    // The stored value, or one shared empty string when the section or key is absent.
    virtual const cWString& GetValue(const cWString& section, const cWString& key) const = 0;
    // The same as SetString.
    virtual bool AddString(const cWString& section, const cWString& key, const cWString& value) = 0;
    // Walks the entries of the first section of that name, or of every section when the name is empty: bucket by
    // bucket, in bucket order (see tKeyCallback). 0 when the walk ends or no section matches.
    virtual int32_t EnumerateKeys(const cWString& section, tKeyCallback callback, void* userData) = 0;
    // Removes every section of that name.
    virtual void RemoveSection(const cWString& section) = 0;
    virtual bool HasKey(const cWString& section, const cWString& key) const = 0;
    virtual bool HasSection(const cWString& section) const = 0;
    virtual const cFilePath& GetFilePath() const = 0;
    // Save when the modified flag is set, else 0.
    virtual int32_t SaveIfModified() = 0;
    // Write with a byte-order mark (UTF-8).
    virtual int32_t WriteTo(cFileInterface& file) = 0;
    // Replaces the bound file with the text form (see cConfigFile::Save).
    virtual int32_t Save() = 0;
    // Parses an open file into this object; sections read are appended after the existing ones. 'frmt' for a
    // header without ']', 'nsec' when no header is found in the first 33 lines; what was read before stays.
    virtual int32_t Read(cFileInterface& file) = 0;
    // Clear, then load the bound file; the object stays marked modified.
    virtual int32_t Reload() = 0;
    // Frees every section and sets the modified flag.
    virtual void Clear() = 0;
    // Called by Read when the input ends.
    virtual void OnReadEnd() = 0;
    // An estimate of the memory the sections take.
    virtual uint32_t MemorySize() const = 0;
};

// The one implementation of cConfigFileInterface, bound to a path on any file system or living in memory only.
// Used by one thread at a time.
class cConfigFile : public cConfigFileInterface {
public:
    // Not bound to a file (an empty path on the operating system's files), empty, not modified.
    cConfigFile();
    // Bound to a copy of the path and loaded at once; a missing or unreadable file leaves the object empty.
    explicit cConfigFile(const cFilePath& path);
    // Copies the path and every section; the copy is marked modified.
    cConfigFile(const cConfigFile& other);
    cConfigFile& operator=(const cConfigFile& other);
    ~cConfigFile() override;

    cGUID GetGUID(const cWString& section, const cWString& key, const cGUID& defaultValue) const override;
    void GetVector3(const cWString& section, const cWString& key, double value[3],
                    const double defaultValue[3]) const override;
    void GetVector2(const cWString& section, const cWString& key, double value[2],
                    const double defaultValue[2]) const override;
    bool GetBool(const cWString& section, const cWString& key, bool defaultValue) const override;
    double GetDouble(const cWString& section, const cWString& key, double defaultValue) const override;
    int32_t GetInt(const cWString& section, const cWString& key, int32_t defaultValue) const override;
    uint64_t GetUInt64(const cWString& section, const cWString& key, uint64_t defaultValue) const override;
    int64_t GetInt64(const cWString& section, const cWString& key, int64_t defaultValue) const override;
    cFilePath GetPath(const cWString& section, const cWString& key, const cFilePath& defaultValue) const override;
    cWString GetString(const cWString& section, const cWString& key, const char* defaultValue) const override;
    cWString GetString(const cWString& section, const cWString& key, const char16_t* defaultValue) const override;
    cWString GetString(const cWString& section, const cWString& key, const cWString& defaultValue) const override;
    uint32_t GetColor(const cWString& section, const cWString& key, uint32_t defaultValue) const override;

    bool SetGUID(const cWString& section, const cWString& key, const cGUID& value) override;
    bool SetVector3(const cWString& section, const cWString& key, const double value[3]) override;
    bool SetVector2(const cWString& section, const cWString& key, const double value[2]) override;
    bool SetPath(const cWString& section, const cWString& key, const cFilePath& value) override;
    bool SetBool(const cWString& section, const cWString& key, bool value) override;
    bool SetDouble(const cWString& section, const cWString& key, double value) override;
    bool SetUInt64(const cWString& section, const cWString& key, uint64_t value) override;
    bool SetInt64(const cWString& section, const cWString& key, int64_t value) override;
    bool SetInt(const cWString& section, const cWString& key, int32_t value) override;
    bool SetString(const cWString& section, const cWString& key, const char* value) override;
    bool SetString(const cWString& section, const cWString& key, const char16_t* value) override;
    bool SetString(const cWString& section, const cWString& key, const cWString& value) override;
    bool SetColor(const cWString& section, const cWString& key, uint32_t value) override;

    const cWString& GetValue(const cWString& section, const cWString& key) const override;
    bool AddString(const cWString& section, const cWString& key, const cWString& value) override;
    int32_t EnumerateKeys(const cWString& section, tKeyCallback callback, void* userData) override;
    void RemoveSection(const cWString& section) override;
    bool HasKey(const cWString& section, const cWString& key) const override;
    bool HasSection(const cWString& section) const override;
    const cFilePath& GetFilePath() const override { return mPath; }
    int32_t SaveIfModified() override;
    int32_t WriteTo(cFileInterface& file) override;
    // Makes the folder of the bound path and replaces the file safely: on the operating system's files the text
    // goes to a new file in the same folder, every write is checked, the file is flushed to the device and renamed
    // over the old one. On failure the old file is left as it was, the modified flag is kept and the result is
    // 'open' (no file could be made), 'writ' (writing, flushing or replacing failed) or 'aloc' (no memory for the
    // text). Success clears the flag. An unreadable bound file (see Load) gives 'open'; a file without any write
    // permission bit gives 'writ': both are left as they are, never replaced through a rename.
    int32_t Save() override;
    int32_t Read(cFileInterface& file) override;
    int32_t Reload() override;
    void Clear() override;
    void OnReadEnd() override {}
    uint32_t MemorySize() const override;

    // Removes the key from the first section of that name; the modified flag is set when it was there.
    void RemoveKey(const cWString& section, const cWString& key);
    // The text form: [name] lines, then key=value for every non-empty value, bucket by bucket, then an empty line.
    // With byteOrderMark the text is UTF-8 after EF BB BF ('utf8' when the mark cannot be written), else in the
    // ANSI code page. A short write of a line gives 'writ'.
    virtual int32_t Write(cFileInterface& file, bool byteOrderMark);

    // Reads the bound file through its file system; 'open' when it cannot be opened. A file that is there but cannot
    // be opened (no read permission, a loop of links, a folder) marks the object unreadable until a later load
    // succeeds: its settings were never read, so Save refuses to replace it with what the object holds.
    int32_t Load();
    bool IsModified() const { return mModified; }
    // True after a load found the bound file present but could not read it.
    bool IsUnreadable() const { return mUnreadable; }
    // A line of the file holds at most 32765 bytes; a longer one is read as several lines, so its value is cut. The
    // number of the first such line of the last Read (counted as the reader counts lines), or 0.
    int32_t GetFirstCutLine() const { return mFirstCutLine; }

protected:
    // Write, optionally keeping entries whose value is empty (as "key=" lines, which read back as empty values).
    int32_t WriteSections(cFileInterface& file, bool byteOrderMark, bool keepEmptyValues) const;

private:
    cConfigSection* FindSection(const cWString& name) const;
    const cWString* FindValue(const cWString& section, const cWString& key) const;
    // Stores a lower-cased key without checking it (Read and SetString).
    void Insert(cConfigSection& section, const cWString& lowerKey, const cWString& value);
    void FreeSections();
    void CopySections(const cConfigFile& other);
    int32_t SaveReplacing();

    cFilePath mPath;
    cPointerArray mSections; // cConfigSection*, owned
    bool mModified;
    bool mUnreadable = false;
    int32_t mFirstCutLine = 0;
    cWString mRememberedName;
    cConfigSection* mRemembered; // shortcut for repeated access to one section
};
