#pragma once
#include <cstdint>

#include "foundation/wide_string.h"
#include "image/rgba_block.h"

// Which channel of a picture a filter reads: the kind (0 to 5) and its localised label. A channel may cache the
// channel image its consumer made; the cache belongs to the value that holds it and is never shared by a copy.
class cImageChannel {
public:
    static constexpr int32_t kInverseAlpha = 0;
    static constexpr int32_t kAlpha = 1;
    static constexpr int32_t kLuminance = 2;
    static constexpr int32_t kRed = 3;
    static constexpr int32_t kGreen = 4;
    static constexpr int32_t kBlue = 5;
    static constexpr int32_t kKindCount = 6;

    // Label text of each kind, in kind order (the editor's popup lists them so).
    static uint32_t LabelText(int32_t kind);

    explicit cImageChannel(int32_t kind = kInverseAlpha);
    // Kind and name are copied; the copy has no cached image.
    cImageChannel(const cImageChannel& other);
    cImageChannel& operator=(const cImageChannel& other);
    virtual ~cImageChannel();

    // The name becomes the localised label of the kind; a kind outside 0 to 5 keeps the name it has.
    void UpdateName();
    // The editor's choice: the kind and its name.
    void SetKind(int32_t kind);

    int32_t Kind() const { return mKind; }
    const cWString& Name() const { return mName; }
    // The channel's byte (0 to 255) read from a pixel's bytes; a kind outside 0 to 5 reads as kind 0.
    int32_t Read(const cRGBAPixel& pixel) const;

    // The cached channel image (owned; null until a consumer stores one). Storing deletes the old one.
    cRGBABlock* CachedImage() const { return mImage; }
    void SetCachedImage(cRGBABlock* image);

    // Kind and name compared (the cache is not part of the value).
    bool operator==(const cImageChannel& other) const;

private:
    int32_t mKind;
    cWString mName;
    cRGBABlock* mImage = nullptr;
};
