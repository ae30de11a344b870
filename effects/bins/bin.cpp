#include "effects/bins/bin.h"
#include <new>

cBin::cBin(const cGUID& binAUID, const cWString& name) : mBinAUID(binAUID), mName(name) {}

cBin::~cBin() = default;

cBin* CreateFilterBin(const cGUID& binAUID, const cWString& name) {
    return new (std::nothrow) cBin(binAUID, name);
}
