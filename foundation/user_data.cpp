#include "foundation/user_data.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "foundation/guid_constants.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "foundation/tag_file.h"

namespace nBase {

namespace {

constexpr int32_t kKindPlain = 0;
constexpr int32_t kKindWarpingData = 10;
constexpr int32_t kKindScribbleColours = 20;

cUserDataElement* NoFactory(int32_t) {
    return nullptr;
}

// Lists may be read on worker threads while the program starts up, hence the atomic.
std::atomic<tUserDataElementFactory> gFactory{NoFactory};

cUserDataElement* CreateOfKind(int32_t kind) {
    switch (kind) {
    case kKindPlain:
        return new cUserDataElement();
    case kKindWarpingData:
    case kKindScribbleColours:
        return gFactory.load(std::memory_order_acquire)(kind);
    default:
        return nullptr;
    }
}

} // namespace

cUserDataElement::cUserDataElement() = default;

cUserDataElement::cUserDataElement(const cWString& name) : mName(name) {}

cUserDataElement::~cUserDataElement() = default;

cUserDataElement* cUserDataElement::Create(const cWString& name) {
    return new cUserDataElement(name);
}

int32_t cUserDataElement::Kind() const {
    return kKindPlain;
}

void cUserDataElement::WriteData(cTagFile&) {}

int32_t cUserDataElement::ReadData(cTagFile&) {
    return 0;
}

void SetUserDataElementFactory(tUserDataElementFactory factory) {
    gFactory.store(factory != nullptr ? factory : NoFactory, std::memory_order_release);
}

} // namespace nBase

using nBase::cUserDataElement;

namespace {

constexpr int32_t kReadGrowth = 16;

cUserDataElement* ElementAt(const cPointerArray& list, int32_t index) {
    return static_cast<cUserDataElement*>(list[index]);
}

int32_t IndexOfName(const cPointerArray& list, const cWString& name) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (ElementAt(list, i)->Name() == name) {
            return i;
        }
    }
    return -1;
}

} // namespace

cUserDataElement* UserDataFind(const cPointerArray& list, const cWString& name) {
    const int32_t index = IndexOfName(list, name);
    return index >= 0 ? ElementAt(list, index) : nullptr;
}

void UserDataSet(cPointerArray& list, cUserDataElement* element) {
    // The new reference is taken first, so setting the element that is already stored cannot delete it.
    element->AddRef();
    const int32_t index = IndexOfName(list, element->Name());
    if (index < 0) {
        list.Append(element);
        return;
    }
    cUserDataElement* old = ElementAt(list, index);
    list.At(index) = element;
    cUserDataElement::Release(old);
}

void UserDataRemove(cPointerArray& list, const cWString& name) {
    const int32_t index = IndexOfName(list, name);
    if (index < 0) {
        return;
    }
    cUserDataElement* element = ElementAt(list, index);
    list.RemoveAt(index);
    cUserDataElement::Release(element);
}

void UserDataClear(cPointerArray& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        cUserDataElement::Release(ElementAt(list, i));
    }
    list.SetCapacity(0);
}

void UserDataWrite(const cPointerArray& list, cTagFile& tagFile) {
    tagFile.BeginChunk(kGuidUserData.id);
    tagFile.WriteInt32(list.Count());
    for (int32_t i = 0; i < list.Count(); ++i) {
        cUserDataElement* element = ElementAt(list, i);
        tagFile.WriteInt32(element->Kind());
        tagFile.WriteCountedString(element->Name());
        element->WriteData(tagFile);
    }
    tagFile.EndChunk();
}

int32_t UserDataRead(cPointerArray& list, cTagFile& tagFile) {
    cGUID kind;
    if (!tagFile.PeekChunkId(kind)) {
        return FourCC("peek");
    }
    uint64_t length = 0;
    if (!tagFile.EnterChunk(kind, length)) {
        return FourCC("read"); // the length after the kind is cut short or larger than what holds it
    }
    if (kind != kGuidUserData.id) {
        tagFile.EndChunk();
        return 0;
    }
    int32_t result = 0;
    int32_t count = 0;
    if (tagFile.ReadInt32(count) != 0) {
        result = FourCC("read");
    }
    for (int32_t i = 0; i < count && result == 0; ++i) {
        int32_t elementKind = 0;
        if (tagFile.ReadInt32(elementKind) != 0) {
            result = FourCC("read");
            break;
        }
        cUserDataElement* element = nBase::CreateOfKind(elementKind);
        if (element == nullptr) {
            result = FourCC("erro");
            break;
        }
        cWString name;
        result = tagFile.ReadCountedString(name);
        if (result == 0) {
            element->SetName(name);
            result = element->ReadData(tagFile);
        }
        if (result != 0) {
            // The element never reached the list: its creation reference is the only one.
            cUserDataElement::Release(element);
            break;
        }
        // The list's own growth adds 16 slots at a time; a long list read from a file grows by doubling instead, so
        // that it is not copied over at every step. Only elements actually read are made room for.
        if (list.Count() == list.Capacity()) {
            const int64_t more = std::min<int64_t>(count - i, std::max(list.Count(), kReadGrowth));
            if (list.Count() + more <= INT32_MAX - kReadGrowth) {
                list.SetCapacity(int32_t(list.Count() + more));
            }
        }
        list.Append(element);
    }
    tagFile.EndChunk();
    return result;
}
