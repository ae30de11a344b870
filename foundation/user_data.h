#pragma once
#include <cstdint>

#include "foundation/ref_count.h"
#include "foundation/wide_string.h"

class cPointerArray;
class cTagFile;

namespace nBase {

// A named, shared piece of user data attached to an image. Subclasses of other libraries add their own kind number
// and their own stored data; the plain element carries only its name (used as a marker).
class cUserDataElement : public cRefCountObject {
public:
    cUserDataElement();
    explicit cUserDataElement(const cWString& name);
    ~cUserDataElement() override;

    // A new plain element with that name; its one reference belongs to the caller.
    static cUserDataElement* Create(const cWString& name);

    // The kind number under which lists store the element: 0 for the plain element.
    virtual int32_t Kind() const;
    // The element's own data, written after its kind and name inside the user-data chunk.
    virtual void WriteData(cTagFile& tagFile);
    // Reads back what WriteData wrote: 0 or a result code.
    virtual int32_t ReadData(cTagFile& tagFile);

    const cWString& Name() const { return mName; }
    void SetName(const cWString& name) { mName = name; }

private:
    cWString mName;
};

// Makes an empty element of a kind that a higher library defines (10 warping data, 20 scribble colours), or null
// when it cannot. Those libraries install the factory; until then such elements cannot be read.
typedef cUserDataElement* (*tUserDataElementFactory)(int32_t kind);
// Installing null restores the default, which makes nothing.
void SetUserDataElementFactory(tUserDataElementFactory factory);

} // namespace nBase

// User-data lists are cPointerArrays of nBase::cUserDataElement*, each item holding one reference; names are unique
// within a list (ordinal comparison).

// The first element with that name, or null; no reference is added.
nBase::cUserDataElement* UserDataFind(const cPointerArray& list, const cWString& name);
// Takes a reference on the element and stores it in place of the element of the same name (which is released), or
// appends it.
void UserDataSet(cPointerArray& list, nBase::cUserDataElement* element);
// Releases and removes the first element with that name; nothing when absent.
void UserDataRemove(cPointerArray& list, const cWString& name);
// Releases every element and frees the storage.
void UserDataClear(cPointerArray& list);
// Writes the list as one user-data chunk: the count, then each element's kind, name and own data.
void UserDataWrite(const cPointerArray& list, cTagFile& tagFile);
// Reads the next chunk and, when it is a user-data chunk, appends its elements to the list (the list owns their first
// reference); a chunk of another kind is skipped with result 0. Results: 'peek' when no chunk follows, 'erro' for an
// element kind that cannot be made (the elements before it are kept), 'read' for a damaged chunk header and when the
// stream ends inside the count, a kind or a name, or the element reader's own code. The chunk is left in every case.
int32_t UserDataRead(cPointerArray& list, cTagFile& tagFile);
