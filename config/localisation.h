#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cFilePath;
class cSignatureVerifier;

// Localised texts. Every user-visible text is named in the code by a 32-bit text identifier; the texts come from
// localisation files ("english.corvana.loc", "french.corvana.loc", ...). At start-up the English file is loaded as
// the base table and the file of the user's language is laid over it, so a text missing from the translation falls
// back to English. Each text is kept in two forms: the wide text of the user interface and a narrow text (the ANSI
// code page, UTF-8 here) for system calls and plug-ins. An identifier without a text gives an empty text.
//
// File format, read line by line (carriage returns dropped, a NUL byte ends a line, reading stops at a line that
// starts with a NUL): a file starting with EF BB BF is UTF-8, otherwise it is in the ANSI code page. A line whose
// first character after blanks and tabs is '$' defines a text: $<decimal identifier, clamped to int32> then
// anything up to the first '"', then the text up to the next unescaped '"' or the end of the line. Escapes: \" \'
// \0 \\ \n \t; a backslash before any other character gives that character; a backslash at the end of a line
// continues the text on the next non-empty line. At most 8,190 bytes per text; a later text for the same
// identifier replaces the earlier one. Every other line is ignored.
//
// Tables are built on the user-interface thread at start-up (plug-in tables later, on the same thread) and only
// read afterwards; lookups take no lock.

// One table of texts: four 256-way levels indexed by the bytes of the identifier, top byte first.
struct cLocalizedTextTable;

// The wide text of the main table; the shared empty string when there is none.
const cWString& GetLocalizedText(uint32_t id);
// The narrow text of the main table; the shared empty narrow text (two NULs) when there is none.
const char* GetLocalizedTextA(uint32_t id);
// The narrow text of a table (null: the main table); empty when absent.
const char* GetLocalizedTextFromTable(const cLocalizedTextTable* table, uint32_t id);

// The user's language word: the registry value "language" under the product's key of the current user; by default
// the system's language name in lower case (the shipped files are named in lower case); an empty value gives
// "english".
cWString GetLanguageName();
// The registry value "locfile"; by default the system's language name (lower case) + ".corvana.loc". An empty value
// or "corvana.loc" (case ignored) gives "english.corvana.loc".
cWString GetLocFileName();
// Stores "language" = the name up to its first '.' and "locfile" = the whole name; takes effect at the next start.
void SetLanguage(const cWString& locFileName);

// Builds the main table at start-up: the verified English file as the base, the user's verified file laid over it.
// False, after a warning, when neither can be loaded: "*.corvana.loc : file not found (123)" when no file was found,
// else the file that was found and refused by its signature check, and why.
bool LoadLocalisation();
// Finds a file (the name itself, relative names in the working folder; else in the installation's "data" folder,
// else in the plug-in folder), parses it into a new table and links that into the list of loaded tables. Null when
// no file is found or it is refused.
cLocalizedTextTable* LoadLocalizedTextTable(const char* name, bool verify);
// Reads one file into the table (null: a new table, not linked into the list). With verify set, the file must carry
// a valid signature (VerifySignature). Null when the file is refused or cannot be read.
cLocalizedTextTable* ParseLocalizedTextFile(const cFilePath& path, cLocalizedTextTable* table, bool verify);
// Stores or replaces one text (table null: the main table, made when missing). With a length, exactly that many
// narrow bytes are copied and one NUL added; with length 0, the bytes up to the first NUL. A failed allocation drops
// the text.
void SetLocalizedText(cLocalizedTextTable* table, uint32_t id, const char* narrow, int32_t length,
                      const cWString& wide);
// A plug-in's table, unverified: the plug-in file's folder + language + "." + its name first, else the file itself.
cLocalizedTextTable* LoadPluginLocalizedTextTable(const cWString& filePath);

// Checks the file at the path against the detached signature beside it (the path's text + ".sig"), with the public
// key installed in the installation's "data" folder. 0 when it verifies; '!fds' when the file does not exist; 'open'
// or 'size' when the file or its signature cannot be opened or read whole; '!rsa', 'leng', 'mod4', 'over', 'bs64',
// 'init', 'updt', 'fina' from the verification (network/signature.h); '!sig' when the signature does not match.
int32_t VerifySignature(const cFilePath& path);

// The same check for data that arrives in pieces (an extension package's entries, too large to hold at once): the
// signature is read from the given file through its path's file system, the key is the installation's, as for the
// localisation files. Begin answers 'open' or 'size' (the signature file), '!rsa', the Base64 codes or 'init';
// Update 'updt'; Finish 0 when the data verifies, '!sig' when it does not, or another code of the verification.
class cSignedDataCheck {
public:
    cSignedDataCheck();
    ~cSignedDataCheck();
    cSignedDataCheck(const cSignedDataCheck&) = delete;
    cSignedDataCheck& operator=(const cSignedDataCheck&) = delete;

    int32_t Begin(const cFilePath& signatureFile);
    int32_t Update(const void* data, int64_t length);
    int32_t Finish();

private:
    cSignatureVerifier* mVerifier;
};

// Why a signature check refused a file, in the user's words (the results of VerifySignature and cSignedDataCheck).
cWString SignatureRefusalReason(int32_t result);

// Unlinks and frees one table with all its texts; null does nothing. Freeing the main table also forgets it.
void FreeLocalizedTextTable(cLocalizedTextTable* table);
// Frees the main table and every other loaded table.
void FreeAllLocalizedTextTables();
