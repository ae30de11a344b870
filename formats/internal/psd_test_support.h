#pragma once
// Test support for the Photoshop reader and writers: documents made byte by byte (raw samples, so that every mode,
// depth and layer setting can be given), and frames handed to the writers as a frame source.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formats/movie_source.h"
#include "image/rgba_block.h"

class cPsdBytes {
public:
    std::vector<uint8_t> bytes;
    void U8(uint32_t value) { bytes.push_back(uint8_t(value)); }
    void U16(uint32_t value) {
        U8(value >> 8);
        U8(value);
    }
    void U32(uint32_t value) {
        U16(value >> 16);
        U16(value);
    }
    void Text(const char* text) { bytes.insert(bytes.end(), text, text + std::strlen(text)); }
    void Append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
};

// One layer of a made document: its rectangle, its channels as raw samples (id and bytes), and its settings.
struct cHandPsdLayer {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<std::pair<int16_t, std::vector<uint8_t>>> channels;
    const char* key = "norm";
    uint8_t opacity = 255;
    uint8_t flags = 0;
    std::string name = "layer";
    // A user mask: its rectangle, default colour and flags (its samples are a channel of id -2).
    bool mask = false;
    int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    uint8_t maskDefault = 0, maskFlags = 0;
};

struct cHandPsd {
    int32_t channels = 3;
    int32_t width = 1;
    int32_t height = 1;
    int32_t depth = 8;
    int32_t mode = 3;
    std::vector<uint8_t> colourData;
    std::vector<cHandPsdLayer> layers;
    // The layer count stored negative (the first alpha channel holding the merged transparency).
    bool negativeCount = false;
    // The merged planes one after the other, stored raw.
    std::vector<uint8_t> merged;
    // The compression word of every layer channel (its samples are written as given).
    uint16_t layerCompression = 0;

    std::vector<uint8_t> Bytes() const {
        cPsdBytes out;
        out.Text("8BPS");
        out.U16(1);
        out.U16(0);
        out.U32(0);
        out.U16(uint32_t(channels));
        out.U32(uint32_t(height));
        out.U32(uint32_t(width));
        out.U16(uint32_t(depth));
        out.U16(uint32_t(mode));
        out.U32(uint32_t(colourData.size()));
        out.Append(colourData);
        out.U32(0);
        if (layers.empty()) {
            out.U32(0);
        } else {
            cPsdBytes info;
            info.U16(uint32_t(negativeCount ? -int32_t(layers.size()) : int32_t(layers.size())));
            for (const cHandPsdLayer& layer : layers) {
                info.U32(uint32_t(layer.top));
                info.U32(uint32_t(layer.left));
                info.U32(uint32_t(layer.bottom));
                info.U32(uint32_t(layer.right));
                info.U16(uint32_t(layer.channels.size()));
                for (const auto& [id, samples] : layer.channels) {
                    info.U16(uint16_t(id));
                    info.U32(uint32_t(2 + samples.size()));
                }
                info.Text("8BIM");
                info.bytes.insert(info.bytes.end(), layer.key, layer.key + 4);
                info.U8(layer.opacity);
                info.U8(0);
                info.U8(layer.flags);
                info.U8(0);
                cPsdBytes extra;
                if (layer.mask) {
                    extra.U32(20);
                    extra.U32(uint32_t(layer.maskTop));
                    extra.U32(uint32_t(layer.maskLeft));
                    extra.U32(uint32_t(layer.maskBottom));
                    extra.U32(uint32_t(layer.maskRight));
                    extra.U8(layer.maskDefault);
                    extra.U8(layer.maskFlags);
                    extra.U16(0);
                } else {
                    extra.U32(0);
                }
                extra.U32(0);
                extra.U8(uint32_t(layer.name.size()));
                extra.Text(layer.name.c_str());
                while (extra.bytes.size() % 4 != 0)
                    extra.U8(0);
                info.U32(uint32_t(extra.bytes.size()));
                info.Append(extra.bytes);
            }
            for (const cHandPsdLayer& layer : layers)
                for (const auto& channel : layer.channels) {
                    info.U16(layerCompression);
                    info.Append(channel.second);
                }
            if (info.bytes.size() % 2 != 0)
                info.U8(0);
            out.U32(uint32_t(4 + info.bytes.size() + 4));
            out.U32(uint32_t(info.bytes.size()));
            out.Append(info.bytes);
            out.U32(0);
        }
        out.U16(0);
        out.Append(merged);
        return out.bytes;
    }
};

// Frames of the same size handed out as a frame source.
struct cPsdFrameSource {
    cMovieSource source;
    std::vector<const cRGBABlock*> frames;

    explicit cPsdFrameSource(std::vector<const cRGBABlock*> pictures) : frames(std::move(pictures)) {
        source.mWidth = frames.front()->Width();
        source.mHeight = frames.front()->Height();
        source.mFrameCount = int32_t(frames.size());
        source.mOwner = this;
        source.GetFrame = [](cMovieSource* record, int32_t index, cRGBABlock* image) -> int32_t {
            auto* self = static_cast<cPsdFrameSource*>(record->mOwner);
            return cRGBABlock::CopyPixelsTo(self->frames[size_t(index)], image), 1;
        };
    }
};
