#pragma once
#include "foundation/guid.h"
#include "foundation/wide_string.h"

// The preset bin of a filter class: the folder of stored presets under the configuration set's "FSF" folder, named
// after the class's registered name. Only its identity is kept for now; the bin's item list and its file come with
// the preset bins themselves.
class cBin {
public:
    cBin(const cGUID& binAUID, const cWString& name);
    virtual ~cBin();
    cBin(const cBin&) = delete;
    cBin& operator=(const cBin&) = delete;

    const cGUID& BinAUID() const { return mBinAUID; }
    const cWString& Name() const { return mName; }

private:
    cGUID mBinAUID;
    cWString mName;
};

// One stored item of a bin (a filter preset or a whole stack).
class cBinable {
public:
    virtual ~cBinable() = default;
};

// The creator shared by every filter class's bin entry.
cBin* CreateFilterBin(const cGUID& binAUID, const cWString& name);
