#pragma once
// A filter whose path carries more than the position: when the key track of one of its point parameters is copied
// into another key list (the path menu's "save the path"), the filter copies its other tracks of that path along.
class cKeyList;

namespace nFilterStack {
class cParameter;
}

class cPathCopyKey {
public:
    virtual ~cPathCopyKey() = default;
    // The parameter's path was copied into the destination; the filter adds the tracks that go with it.
    virtual void CopyPathKeys(nFilterStack::cParameter* parameter, cKeyList* destination) = 0;
};
