#include "document/file/project_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/clip_settings.h"
#include "document/color_groups.h"
#include "document/image_list.h"
#include "document/internal/clip_view_test_support.h"
#include "document/library_images.h"
#include "document/internal/project_test_support.h"
#include "document/neighbours.h"
#include "document/track_storyboard.h"
#include "foundation/file.h"
#include "foundation/file_cache.h"
#include "foundation/result_code.h"
#include "foundation/tag_file.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_folder.h"
#include "sound/sound_data.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

namespace fs = std::filesystem;

// ---- Raw bytes of the container, read and made without the container's own code ---------------------------------

struct cRawChunk {
    cGUID kind;
    std::string payload;
    std::vector<cRawChunk> children;
};

uint64_t BigEndian(const std::string& bytes, size_t at, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    }
    return value;
}

std::string BigEndianBytes(uint64_t value, int count) {
    std::string bytes(size_t(count), '\0');
    for (int i = count - 1; i >= 0; --i, value >>= 8) {
        bytes[size_t(i)] = char(value & 0xFF);
    }
    return bytes;
}

bool IsContainer(const cGUID& kind) {
    return kind == nProjectChunk::kStoryboard || kind == nProjectChunk::kIcon || kind == nProjectChunk::kShot ||
           kind == nProjectChunk::kDrawing;
}

// Splits the bytes into chunks that must fill them exactly; containers are split further.
bool ParseChunks(const std::string& bytes, std::vector<cRawChunk>& chunks) {
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 24) {
            return false;
        }
        cRawChunk chunk;
        std::copy_n(bytes.begin() + ptrdiff_t(at), 16, chunk.kind.bytes);
        const uint64_t length = BigEndian(bytes, at + 16, 8);
        if (length > bytes.size() - at - 24) {
            return false;
        }
        chunk.payload = bytes.substr(at + 24, size_t(length));
        if (IsContainer(chunk.kind) && !ParseChunks(chunk.payload, chunk.children)) {
            return false;
        }
        chunks.push_back(std::move(chunk));
        at += 24 + size_t(length);
    }
    return true;
}

std::string TagChunk(const cGUID& kind, const std::string& payload) {
    return std::string(reinterpret_cast<const char*>(kind.bytes), 16) + BigEndianBytes(payload.size(), 8) + payload;
}

std::string Counted(const std::string& text) {
    std::string bytes = BigEndianBytes(text.size(), 2);
    for (char c : text) {
        bytes += BigEndianBytes(uint8_t(c), 2);
    }
    return bytes;
}

using tPairs = std::vector<std::pair<std::string, std::string>>;

std::string MapBytes(const tPairs& pairs) {
    std::string bytes = BigEndianBytes(pairs.size(), 4);
    for (const auto& [key, value] : pairs) {
        bytes += Counted(key) + Counted(value);
    }
    return bytes;
}

// The pairs of a stored string map (ASCII texts), or an empty list when the bytes are not exactly one map.
tPairs ParseMap(const std::string& bytes) {
    tPairs pairs;
    if (bytes.size() < 4) {
        return pairs;
    }
    const uint64_t count = BigEndian(bytes, 0, 4);
    size_t at = 4;
    auto text = [&](std::string& out) {
        if (bytes.size() - at < 2) {
            return false;
        }
        const size_t units = size_t(BigEndian(bytes, at, 2));
        at += 2;
        if ((bytes.size() - at) / 2 < units) {
            return false;
        }
        for (size_t i = 0; i < units; ++i, at += 2) {
            out += char(BigEndian(bytes, at, 2));
        }
        return true;
    };
    for (uint64_t i = 0; i < count; ++i) {
        std::string key;
        std::string value;
        if (!text(key) || !text(value)) {
            return {};
        }
        pairs.emplace_back(key, value);
    }
    return at == bytes.size() ? pairs : tPairs();
}

std::string PairValue(const tPairs& pairs, const std::string& key) {
    for (const auto& [k, v] : pairs) {
        if (k == key) {
            return v;
        }
    }
    return "<missing>";
}

std::vector<std::string> PairKeys(const tPairs& pairs) {
    std::vector<std::string> keys;
    for (const auto& pair : pairs) {
        keys.push_back(pair.first);
    }
    return keys;
}

std::vector<cGUID> Kinds(const std::vector<cRawChunk>& chunks) {
    std::vector<cGUID> kinds;
    for (const cRawChunk& chunk : chunks) {
        kinds.push_back(chunk.kind);
    }
    return kinds;
}

std::string Rebuild(const cRawChunk& chunk) {
    if (chunk.children.empty()) {
        return TagChunk(chunk.kind, chunk.payload);
    }
    std::string payload;
    for (const cRawChunk& child : chunk.children) {
        payload += Rebuild(child);
    }
    return TagChunk(chunk.kind, payload);
}

std::string NarrowUtf8(const cWString& text) {
    cNarrowText narrow(text, true);
    return narrow.Data();
}

cFilePath PathOf(const std::string& path) {
    return cFilePath(MultiByteToWString(path.c_str(), 1));
}

// The values of a configuration text by "section/key"; false when a line is neither a section nor a key.
bool ParseConfigText(const std::string& text, std::map<std::string, std::string>& values) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") != 0) {
        return false;
    }
    std::string section;
    size_t at = 3;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            values[section];
        } else if (const size_t equals = line.find('='); equals != std::string::npos && !section.empty()) {
            values[section + "/" + line.substr(0, equals)] = line.substr(equals + 1);
        } else {
            return false;
        }
    }
    return true;
}

// ---- Neighbours -------------------------------------------------------------------------------------------------

class cProgramLevel : public nClipInfo::cClipInfoHooks, public nProjectFile::cProjectFileHooks {
public:
    cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) override {
        const auto found = config.find(NarrowUtf8(section) + "/" + NarrowUtf8(key));
        return found != config.end() ? MultiByteToWString(found->second.c_str(), 1) : defaultValue;
    }
    time_t Now() override { return now; }

    void AddRecentFile(const cFilePath& path) override { recent.push_back(NarrowUtf8(path.GetText())); }
    bool ChooseSavePath(const cFilePath& proposed, const cWString& title, cFilePath& chosen) override {
        proposals.push_back(NarrowUtf8(proposed.GetText()));
        if (choices.empty()) {
            return false;
        }
        chosen = PathOf(choices.front());
        choices.erase(choices.begin());
        return true;
    }
    bool ConfirmOverwrite(const cFilePath& path) override {
        ++overwriteQuestions;
        return overwrite;
    }

    std::map<std::string, std::string> config;
    time_t now = 1509633000; // 2 November 2017, afternoon
    std::vector<std::string> recent;
    std::vector<std::string> choices;
    std::vector<std::string> proposals;
    bool overwrite = false;
    int32_t overwriteQuestions = 0;
};

// Fails one kind of file step, at its n-th call (counting from 1), or cuts a write short as a full disk does.
class cFailingSteps : public nProjectFile::cSaveSteps {
public:
    enum eStep { kWrite, kShortWrite, kSync, kClose, kRename };
    cFailingSteps(eStep step, int32_t at) : mStep(step), mAt(at) {}

    int64_t Write(int fd, const void* buffer, size_t count) override {
        if ((mStep == kWrite || mStep == kShortWrite) && ++mCalls == mAt) {
            return mStep == kWrite ? -1 : cSaveSteps::Write(fd, buffer, count / 2);
        }
        return cSaveSteps::Write(fd, buffer, count);
    }
    bool Sync(int fd) override { return mStep == kSync ? false : cSaveSteps::Sync(fd); }
    bool Close(int fd) override {
        const bool closed = cSaveSteps::Close(fd);
        return mStep == kClose ? false : closed;
    }
    bool Rename(const char* source, const char* destination) override {
        return mStep == kRename ? false : cSaveSteps::Rename(source, destination);
    }

private:
    eStep mStep;
    int32_t mAt;
    int32_t mCalls = 0;
};

std::vector<std::string> gProjectWarnings;

void RecordProjectWarning(const cWString& message, const cWString&) {
    gProjectWarnings.push_back(NarrowUtf8(message));
}

const cWString& ProjectTexts(uint32_t identifier) {
    static const std::map<uint32_t, cWString> texts = {{9580106, cWString(u"Shot")},
                                                       {9580105, cWString(u"Clip")},
                                                       {9580060, cWString(u"[create] ")},
                                                       {9580061, cWString(u"[write] ")},
                                                       {9580062, cWString(u"[close] ")},
                                                       {9580063, cWString(u"[list] ")},
                                                       {9580066, cWString(u"[in use]")},
                                                       {9580067, cWString(u"[incomplete]")},
                                                       {9580100, cWString(u"Untitled")},
                                                       {9580069, cWString(u"[missing]")},
                                                       {9580071, cWString(u"[saved incomplete] ")},
                                                       {9580077, cWString(u"[start frame]")},
                                                       {25090, cWString(u"Layer")}};
    static const cWString none;
    const auto found = texts.find(identifier);
    return found != texts.end() ? found->second : none;
}

class cProjectFile : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        ASSERT_FALSE(mFolder.Path().empty());
        nClipInfo::InstallHooks(&mProgram);
        nProjectFile::InstallHooks(&mProgram);
        nBase::nUserInteraction::SetLocalizedTextHook(&ProjectTexts);
        nBase::nUserInteraction::SetWarningHook(&RecordProjectWarning);
        gProjectWarnings.clear();
    }
    void TearDown() override {
        nProjectFile::InstallSteps(nullptr);
        nProjectFile::InstallHooks(nullptr);
        nClipInfo::InstallHooks(nullptr);
        cProjectTest::TearDown();
    }

    // A small document with texts, marks and two clips in its first shot and one in a second shot.
    cStoryboard* MakeDocument(const std::string& name) {
        cStoryboard* document = NewDocument(40, 24);
        document->GetShot(0)->InsertNewDrawing(1);
        document->InsertShot(1, true);
        document->SetInfo(cWString(u"info text"));
        document->SetNotes(cWString(u"notes"));
        document->mCamera.safeArea = 1;
        cStoryboard::cDrawing* clip = document->GetDrawingAt(1);
        clip->SetDialog(cWString(u"Hello"));
        clip->SetMarkInEnabled(true);
        clip->SetMarkInFrame(0);
        clip->SetColorIdx(3);
        clip->mContent->mName = cWString(u"middle");
        document->GetColorGroups()->SetName(3, cWString(u"Backgrounds"));
        document->SetFilePath(PathOf(mFolder / name));
        // The current clip gives the icon.
        document->Activate();
        return document;
    }

    std::string Save(cStoryboard* document) {
        EXPECT_EQ(document->WriteFile(), 0);
        return ReadTestFile(NarrowUtf8(document->mPath.GetText()));
    }

    // Every frame of every layer of every clip of the document, each as GetImage's result and the pixels it gave.
    static std::vector<std::string> Pictures(const cStoryboard* document, int32_t width, int32_t height) {
        std::vector<std::string> all;
        cRGBABlock image(width, height);
        for (int32_t d = 0; d < document->GetDrawingCount(); ++d) {
            const cMultiProject* clip = document->GetDrawingAt(d)->mContent;
            for (int32_t l = 0; clip != nullptr && l < clip->mLayerCount; ++l) {
                const cLayer* layer = cMultiProject::GetLayerAt(clip, l);
                for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
                    image.Clear();
                    const int32_t got = layer->GetImage(image, f);
                    all.push_back(std::to_string(got) + ":" +
                                  std::string(reinterpret_cast<const char*>(image.Row(0)), size_t(width) * height * 4));
                }
            }
        }
        return all;
    }

    // Gives the clip `layers` sequence layers (its own first) of `frames` frames each; frame f of layer l is what
    // paint(image, l, f) draws on a cleared picture. False when a frame could not be made or stored.
    static bool FillLayers(cMultiProject* clip, int32_t width, int32_t height, int32_t layers, int32_t frames,
                           const std::function<void(cRGBABlock&, int32_t, int32_t)>& paint) {
        cRGBABlock image(width, height);
        for (int32_t l = 0; l < layers; ++l) {
            cLayer* layer = l == 0 ? clip->mCurrentLayer : new cLayer(clip, width, height, cLayer::kTypeSequence);
            if (l > 0) {
                cMultiProject::InsertLayerAfter(clip, nullptr, layer);
            }
            for (int32_t f = 0; f < frames; ++f) {
                if (f > 0 && !layer->InsertEmptyFrame(f)) {
                    return false;
                }
                image.Clear();
                paint(image, l, f);
                if (layer->SetImage(image, f, nullptr) == 0) {
                    return false;
                }
            }
        }
        return true;
    }

    static std::vector<cRawChunk> Tree(const std::string& bytes) {
        std::vector<cRawChunk> chunks;
        EXPECT_TRUE(ParseChunks(bytes, chunks));
        return chunks;
    }

    // Writes a file and opens it with nothing of it open yet.
    cStoryboard* OpenBytes(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(WriteTestFile(mFolder / name, bytes));
        return OpenProject(PathOf(mFolder / name));
    }

    cTempFolder mFolder;
    cProgramLevel mProgram;
};

const std::vector<std::string> kInfoKeys = {"Width",
                                            "Height",
                                            "FrameRate",
                                            "PixelAspectRatio",
                                            "FieldOrder",
                                            "StartFrame",
                                            "UniqueID",
                                            "Shots",
                                            "Drawings",
                                            "Info",
                                            "Notes",
                                            "Author",
                                            "Build",
                                            "Host",
                                            "OS",
                                            "CreationDate",
                                            "LastChangeDate",
                                            "Camera.Width",
                                            "Camera.Height",
                                            "Camera.FieldOrder",
                                            "Camera.FrameRate",
                                            "Camera.PixelAspectRatio",
                                            "Camera.Antialiasing",
                                            "Camera.Show43Border",
                                            "Camera.SafeArea",
                                            "Camera.SafeArea.BorderOut",
                                            "Camera.SafeArea.BorderIn",
                                            "Locked",
                                            "Protected",
                                            "Password",
                                            "SaveDependencies",
                                            "UserWorkDuration",
                                            "UserWorkChange"};

const std::vector<std::string> kClipKeys = {
    "Name",           "Dialog",  "Action",          "Note",   "DialogSize", "ActionSize", "NoteSize", "MarkIn",
    "MarkInPosition", "MarkOut", "MarkOutPosition", "Hidden", "ColorIdx"};

// ---- The tree ---------------------------------------------------------------------------------------------------

TEST_F(cProjectFile, DefaultProjectHasTheWholeTreeInOrder) {
    cStoryboard* document = CreateDefaultStoryboard();
    document->SetFilePath(PathOf(mFolder / "default.crvp"));
    const std::string bytes = Save(document);

    // One root chunk filling the file; every length adds up (the parser refuses anything else).
    const std::vector<cRawChunk> top = Tree(bytes);
    ASSERT_EQ(top.size(), 1u);
    const cRawChunk& root = top[0];
    EXPECT_EQ(root.kind, nProjectChunk::kStoryboard);
    const std::vector<cGUID> expected = {
        nProjectChunk::kInfo,         nProjectChunk::kIcon,         nProjectChunk::kSound, nProjectChunk::kConfig,
        nProjectChunk::kCustomPanels, nProjectChunk::kLibraryImage, nProjectChunk::kShot};
    ASSERT_EQ(Kinds(root.children), expected);

    const tPairs info = ParseMap(root.children[0].payload);
    EXPECT_EQ(PairKeys(info), kInfoKeys);
    const std::map<std::string, std::string> values = {{"Width", "1920"},
                                                       {"Height", "1080"},
                                                       {"FrameRate", "24.000000"},
                                                       {"PixelAspectRatio", "1.000000"},
                                                       {"Shots", "1"},
                                                       {"Drawings", "1"},
                                                       {"OS", "LINUX64"},
                                                       {"Host", "CRV Studio 11 (11.0)"},
                                                       {"Camera.Width", "1920"},
                                                       {"Camera.SafeArea", "0"},
                                                       {"Camera.SafeArea.BorderOut", "0.050000"},
                                                       {"Locked", "0"},
                                                       {"UniqueID", NarrowUtf8(document->mUniqueId.ToText())}};
    for (const auto& [key, value] : values) {
        EXPECT_EQ(PairValue(info, key), value) << key;
    }
    EXPECT_EQ(PairValue(info, "Build").size(), 11u);
    EXPECT_EQ(PairValue(info, "LastChangeDate"), NarrowUtf8(document->GetLastChangeDate()));

    // The icon: its information, then exactly Width x Height x 3 bytes of pixels.
    const cRawChunk& icon = root.children[1];
    ASSERT_EQ(Kinds(icon.children), (std::vector<cGUID>{nProjectChunk::kIconInfo, nProjectChunk::kIconData}));
    const tPairs iconInfo = ParseMap(icon.children[0].payload);
    EXPECT_EQ(PairKeys(iconInfo), (std::vector<std::string>{"Width", "Height", "Type"}));
    EXPECT_EQ(PairValue(iconInfo, "Width"), "128");
    EXPECT_EQ(PairValue(iconInfo, "Height"), "72");
    EXPECT_EQ(PairValue(iconInfo, "Type"), "0");
    EXPECT_EQ(icon.children[1].payload.size(), 128u * 72u * 3u);

    // Configuration texts start with the byte-order mark.
    EXPECT_EQ(root.children[3].payload.substr(0, 3), "\xEF\xBB\xBF");

    const cRawChunk& shot = root.children[6];
    ASSERT_EQ(Kinds(shot.children), (std::vector<cGUID>{nProjectChunk::kShotInfo, nProjectChunk::kDrawing}));
    EXPECT_EQ(ParseMap(shot.children[0].payload), (tPairs{{"Name", "Shot 0"}, {"Drawings", "1"}}));
    const cRawChunk& clip = shot.children[1];
    ASSERT_EQ(Kinds(clip.children), (std::vector<cGUID>{nProjectChunk::kDrawingInfo, nProjectChunk::kDrawingProject,
                                                        nProjectChunk::kDrawingCheck}));
    EXPECT_EQ(PairKeys(ParseMap(clip.children[0].payload)), kClipKeys);
    const std::string& content = clip.children[1].payload;
    ASSERT_GE(content.size(), 12u);
    EXPECT_EQ(content.substr(0, 4), "FORM");
    EXPECT_EQ(BigEndian(content, 4, 4) + 8, content.size());
    EXPECT_EQ(content.substr(8, 4), "CRVP");

    // Saved: the document is no longer modified and the file is among the recent ones.
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(mProgram.recent, std::vector<std::string>{mFolder / "default.crvp"});
}

// The clip's check values are zlib's CRC-32 of each chunk of its content stream, as older files hold them, with and
// without compressed chunks: a check computed another way would call every chunk of those files damaged.
TEST_F(cProjectFile, ClipCheckValuesAreTheCrc32OfEachChunk) {
    for (const char* compression : {"0", "1"}) {
        SCOPED_TRACE(std::string("compression ") + compression);
        mProgram.config["SaveProject/ZlibCompression"] = compression;
        cStoryboard* document = MakeDocument("checked.crvp");
        ASSERT_TRUE(
            FillLayers(document->GetDrawingAt(0)->mContent, 40, 24, 2, 3, [](cRGBABlock& image, int32_t l, int32_t f) {
                for (int32_t y = 0; y < image.Height(); ++y) {
                    for (int32_t x = 0; x < image.Width(); ++x) {
                        const uint8_t a = uint8_t((x * 7 + y * 3 + l * 50 + f * 20) & 255);
                        image.Row(y)[x] = {uint8_t(a / 2), uint8_t(a / 3), uint8_t(a / 4), a};
                    }
                }
            }));
        const std::vector<cRawChunk> top = Tree(Save(document));
        ASSERT_EQ(top.size(), 1u);
        int32_t clips = 0;
        bool pictures = false;
        for (const cRawChunk& shot : top[0].children) {
            for (const cRawChunk& clip : shot.children) {
                if (clip.kind != nProjectChunk::kDrawing) {
                    continue;
                }
                ++clips;
                ASSERT_EQ(Kinds(clip.children),
                          (std::vector<cGUID>{nProjectChunk::kDrawingInfo, nProjectChunk::kDrawingProject,
                                              nProjectChunk::kDrawingCheck}));
                const std::string& content = clip.children[1].payload;
                const std::string& checks = clip.children[2].payload;
                ASSERT_GE(checks.size(), 4u);
                const uint64_t count = BigEndian(checks, 0, 4);
                ASSERT_EQ(checks.size(), 4 + count * 12);
                pictures = pictures || content.find(compression[0] == '1' ? "ZCHK" : "DBOD") != std::string::npos;
                // The checked ranges cover the stream after its form header, chunk after chunk.
                uint64_t next = 12;
                for (uint64_t i = 0; i < count; ++i) {
                    const uint64_t offset = BigEndian(checks, 4 + i * 12, 4);
                    const uint64_t length = BigEndian(checks, 8 + i * 12, 4);
                    ASSERT_EQ(offset, next);
                    ASSERT_LE(offset + length, content.size());
                    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(content.data() + offset), uInt(length));
                    EXPECT_EQ(BigEndian(checks, 12 + i * 12, 4), uint64_t(crc)) << "chunk " << i;
                    next = offset + length;
                }
                EXPECT_EQ(next, content.size());
            }
        }
        EXPECT_EQ(clips, 3);
        EXPECT_TRUE(pictures);
        delete document;
    }
}

// Another reader of the format finds every part in its own form even when the subsystem behind it holds nothing:
// the sound section with no track, the empty custom-panel archive, and the library with its root category alone.
TEST_F(cProjectFile, EmptyPartsAreWrittenInTheirEmptyForms) {
    cStoryboard* document = CreateDefaultStoryboard();
    document->SetFilePath(PathOf(mFolder / "empty.crvp"));
    const std::vector<cRawChunk> top = Tree(Save(document));
    ASSERT_EQ(top.size(), 1u);
    std::map<cGUID, const cRawChunk*, bool (*)(const cGUID&, const cGUID&)> parts([](const cGUID& a, const cGUID& b) {
        return std::lexicographical_compare(a.bytes, a.bytes + 16, b.bytes, b.bytes + 16);
    });
    for (const cRawChunk& chunk : top[0].children) {
        parts[chunk.kind] = &chunk;
    }
    ASSERT_TRUE(parts.count(nProjectChunk::kSound) && parts.count(nProjectChunk::kCustomPanels) &&
                parts.count(nProjectChunk::kLibraryImage));

    std::map<std::string, std::string> sound;
    ASSERT_TRUE(ParseConfigText(parts[nProjectChunk::kSound]->payload, sound));
    EXPECT_EQ(sound, (std::map<std::string, std::string>{{"Sound", ""},
                                                         {"Sound/disclosed", "0"},
                                                         {"Sound/mute", "0"},
                                                         {"Sound/volume", "1"},
                                                         {"Sound/annotation.count", "0"},
                                                         {"Sound/trackcount", "0"}}));

    // The custom panels: a tar archive of nothing but its two zero end blocks, which Python's tarfile reads as an
    // archive without members.
    const std::string& panels = parts[nProjectChunk::kCustomPanels]->payload;
    EXPECT_EQ(panels, std::string(1024, '\0'));
    ASSERT_TRUE(WriteTestFile(mFolder / "panels.tar", panels));
    std::string listing;
    EXPECT_EQ(RunProgram({"python3", "-c",
                          "import sys, tarfile\n"
                          "with tarfile.open(sys.argv[1], 'r:') as archive:\n"
                          "    print(len(archive.getmembers()))\n",
                          mFolder / "panels.tar"},
                         &listing),
              0);
    EXPECT_EQ(listing, "0\n");

    // The library: its information with no entry, the category tree with the root alone, and no entry chunk.
    std::vector<cRawChunk> library;
    ASSERT_TRUE(ParseChunks(parts[nProjectChunk::kLibraryImage]->payload, library));
    ASSERT_EQ(Kinds(library), (std::vector<cGUID>{nLibraryImageChunk::kInfo, nLibraryImageChunk::kCategories,
                                                  nLibraryImageChunk::kObjects}));
    EXPECT_EQ(ParseMap(library[0].payload), (tPairs{{"object-count", "0"}}));
    std::vector<cRawChunk> list;
    ASSERT_TRUE(ParseChunks(library[1].payload, list));
    ASSERT_EQ(Kinds(list), std::vector<cGUID>{nLibraryImageChunk::kCategoryList});
    std::vector<cRawChunk> file;
    ASSERT_TRUE(ParseChunks(list[0].payload, file));
    ASSERT_EQ(Kinds(file), std::vector<cGUID>{nLibraryImageChunk::kCategoryFile});
    const std::string root = NarrowUtf8(document->mLibraryImages->GetRoot()->mId.ToText());
    std::map<std::string, std::string> tree;
    ASSERT_TRUE(ParseConfigText(file[0].payload, tree));
    EXPECT_EQ(tree, (std::map<std::string, std::string>{{"Main", ""},
                                                        {"Main/root", root},
                                                        {root, ""},
                                                        {root + "/category-count", "0"},
                                                        {root + "/object-count", "0"}}));
    EXPECT_EQ(library[2].payload, "");
}

// A file that other people may not read stays so when it is saved again.
TEST_F(cProjectFile, SavingKeepsTheModeOfTheReplacedFile) {
    cStoryboard* document = MakeDocument("private.crvp");
    Save(document);
    const std::string path = mFolder / "private.crvp";
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_EQ(document->WriteFile(), 0);
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
    }
}

TEST_F(cProjectFile, OpenedProjectSavesTheSameTreeAndFields) {
    cStoryboard* document = MakeDocument("scene.crvp");
    const std::string first = Save(document);
    const cGUID id = document->mUniqueId;
    delete document;

    cStoryboard* opened = OpenProjectAndActivate(PathOf(mFolder / "scene.crvp"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->mUniqueId, id);
    EXPECT_EQ(opened->GetWidth(), 40);
    EXPECT_EQ(opened->GetHeight(), 24);
    EXPECT_EQ(opened->GetFrameRate(), 24.0);
    EXPECT_EQ(NarrowUtf8(opened->GetInfo()), "info text");
    EXPECT_EQ(opened->mCamera.safeArea, 1);
    ASSERT_EQ(opened->CountShots(), 2);
    ASSERT_EQ(opened->GetShot(0)->CountDrawings(), 2);
    const cStoryboard::cDrawing* clip = opened->GetDrawingAt(1);
    EXPECT_EQ(NarrowUtf8(clip->GetDialog()), "Hello");
    EXPECT_EQ(NarrowUtf8(clip->mContent->mName), "middle");
    EXPECT_EQ(clip->mContent->mDrawing, clip);
    EXPECT_TRUE(clip->IsMarkInEnabled());
    EXPECT_EQ(clip->GetColorIdx(), 3);
    EXPECT_EQ(clip->GetDialogSize(), 0.4);
    EXPECT_EQ(NarrowUtf8(opened->GetColorGroups()->GetName(3)), "Backgrounds");
    EXPECT_TRUE(gProjectWarnings.empty());

    // Saved again elsewhere, only the change date differs.
    ASSERT_EQ(opened->SaveAsPath(PathOf(mFolder / "again")), 0);
    EXPECT_EQ(NarrowUtf8(opened->mPath.GetFileName()), "again.crvp");
    std::vector<cRawChunk> a = Tree(first);
    std::vector<cRawChunk> b = Tree(ReadTestFile(mFolder / "again.crvp"));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    tPairs infoA = ParseMap(a[0].children[0].payload);
    tPairs infoB = ParseMap(b[0].children[0].payload);
    ASSERT_EQ(PairKeys(infoA), PairKeys(infoB));
    for (size_t i = 0; i < infoA.size(); ++i) {
        if (infoA[i].first != "LastChangeDate") {
            EXPECT_EQ(infoA[i].second, infoB[i].second) << infoA[i].first;
        }
    }
    a[0].children.erase(a[0].children.begin());
    b[0].children.erase(b[0].children.begin());
    EXPECT_TRUE(Rebuild(a[0]) == Rebuild(b[0]));
}

TEST_F(cProjectFile, OpeningAnOpenPathOrACopyOfIt) {
    cStoryboard* document = MakeDocument("scene.crvp");
    const std::string bytes = Save(document);
    mProgram.recent.clear();

    // The open document is given back, nothing is read.
    EXPECT_EQ(OpenProject(PathOf(mFolder / "scene.crvp")), document);
    EXPECT_EQ(mProgram.recent, std::vector<std::string>{mFolder / "scene.crvp"});
    const int32_t open = CountOpenDocuments();
    EXPECT_EQ(OpenProjectAndActivate(PathOf(mFolder / "scene.crvp")), document);
    EXPECT_EQ(CountOpenDocuments(), open);

    // A copy under another name keeps the content but not the identifier.
    cStoryboard* copy = OpenBytes("copy.crvp", bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->mUniqueId, document->mUniqueId);
    EXPECT_EQ(copy->GetDrawingCount(), 3);
}

TEST_F(cProjectFile, OpenedFromMemoryAndFromTheCommandLine) {
    cStoryboard* document = MakeDocument("scene.crvp");
    const std::string bytes = Save(document);
    delete document;

    cFileCache stream;
    ASSERT_EQ(stream.Write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    cStoryboard* received = OpenProjectFromStream(stream);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->mPath.GetComponentCount(), 0);
    EXPECT_EQ(GetActiveDocument(), received);
    EXPECT_EQ(received->GetDrawingCount(), 3);
    delete received;

    ASSERT_TRUE(WriteTestFile(mFolder / "picture.png", bytes));
    cWStringList names;
    names.AppendDoubling(PathOf(mFolder / "scene.crvp").GetText());
    names.AppendDoubling(PathOf(mFolder / "picture.png").GetText());
    names.AppendDoubling(PathOf(mFolder / "missing.crvp").GetText());
    EXPECT_EQ(OpenProjectFiles(names), 1);
    ASSERT_NE(GetActiveDocument(), nullptr);
    EXPECT_EQ(NarrowUtf8(GetActiveDocument()->mPath.GetFileName()), "scene.crvp");
}

// ---- Reading damaged and partial files --------------------------------------------------------------------------

class cProjectReading : public cProjectFile {
protected:
    void SetUp() override {
        cProjectFile::SetUp();
        cStoryboard* document = MakeDocument("source.crvp");
        const std::vector<cRawChunk> tree = Tree(Save(document));
        delete document;
        ASSERT_EQ(tree.size(), 1u);
        mRoot = tree[0];
        mInfo = ParseMap(mRoot.children[0].payload);
        for (const cRawChunk& chunk : mRoot.children) {
            if (chunk.kind == nProjectChunk::kShot) {
                mShots.push_back(chunk);
            }
        }
        ASSERT_EQ(mShots.size(), 2u);
    }

    std::string Project(const tPairs& info, const std::vector<cRawChunk>& chunks) {
        std::string payload = TagChunk(nProjectChunk::kInfo, MapBytes(info));
        for (const cRawChunk& chunk : chunks) {
            payload += Rebuild(chunk);
        }
        return TagChunk(nProjectChunk::kStoryboard, payload);
    }

    tPairs Without(const std::string& key) {
        tPairs pairs;
        for (const auto& pair : mInfo) {
            if (pair.first != key) {
                pairs.push_back(pair);
            }
        }
        return pairs;
    }

    tPairs With(const std::string& key, const std::string& value) {
        tPairs pairs = Without(key);
        pairs.emplace_back(key, value);
        return pairs;
    }

    cRawChunk mRoot;
    tPairs mInfo;
    std::vector<cRawChunk> mShots;
};

TEST_F(cProjectReading, FilesThatAreNoProjects) {
    const std::string other = TagChunk(nProjectChunk::kShot, "");
    const struct {
        const char* name;
        std::string bytes;
        int32_t header;
    } cases[] = {
        {"empty", "", nProjectFile::kResultNoTag},
        {"cut header", Rebuild(mRoot).substr(0, 20), nProjectFile::kResultNoTag},
        {"other root", other, nProjectFile::kResultNotProject},
        {"no information", TagChunk(nProjectChunk::kStoryboard, Rebuild(mShots[0])), nProjectFile::kResultNoInformation},
        {"no shots", Project(With("Shots", "0"), mShots), 0},
        {"shots missing", Project(Without("Shots"), mShots), 0},
        {"no size", Project(With("Width", "0"), mShots), 0},
        {"huge size", Project(With("Height", "2000000000"), mShots), 0},
    };
    for (const auto& c : cases) {
        const std::string path = mFolder / (std::string(c.name) + ".crvp");
        ASSERT_TRUE(WriteTestFile(path, c.bytes));
        const int32_t open = CountOpenDocuments();
        EXPECT_EQ(OpenProject(PathOf(path)), nullptr) << c.name;
        EXPECT_EQ(CountOpenDocuments(), open) << c.name;
        EXPECT_EQ(ReadProjectHeader(PathOf(path), nullptr, nullptr), c.header) << c.name;
    }
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(ReadProjectHeader(PathOf(mFolder / "source.crvp"), &width, &height), 0);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 24);
    EXPECT_NE(ReadProjectHeader(PathOf(mFolder / "nothing.crvp"), &width, &height), 0);
    EXPECT_TRUE(gProjectWarnings.empty());
}

TEST_F(cProjectReading, MissingKeysTakeTheirDefaults) {
    cStoryboard* document = OpenBytes("defaults.crvp", Project(Without("FrameRate"), mShots));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetFrameRate(), 30.0);
    delete document;

    tPairs info;
    for (const auto& pair : mInfo) {
        if (pair.first.rfind("Camera.", 0) != 0 && pair.first != "UserWorkDuration") {
            info.push_back(pair);
        }
    }
    document = OpenBytes("camera.crvp", Project(info, mShots));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->mCamera.width, 40);
    EXPECT_EQ(document->mCamera.frameRate, 24.0);
    EXPECT_EQ(document->mCamera.safeArea, 0);
    EXPECT_EQ(document->mCamera.safeAreaBorderIn, 0.1);
    EXPECT_EQ(document->mUserWorkChange, 0);
    EXPECT_FALSE(document->GetCreationDate().IsEmpty());
    delete document;
}

// Files written before the empty parts had their forms hold those chunks empty; they open as they did.
TEST_F(cProjectReading, OlderFilesWithEmptyPartsStillOpen) {
    std::vector<cRawChunk> chunks(mRoot.children.begin() + 1, mRoot.children.end());
    int32_t emptied = 0;
    for (cRawChunk& chunk : chunks) {
        if (chunk.kind == nProjectChunk::kSound || chunk.kind == nProjectChunk::kCustomPanels ||
            chunk.kind == nProjectChunk::kLibraryImage) {
            chunk.payload.clear();
            chunk.children.clear();
            ++emptied;
        }
    }
    ASSERT_EQ(emptied, 3);
    cStoryboard* document = OpenBytes("older.crvp", Project(mInfo, chunks));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->CountShots(), 2);
    EXPECT_EQ(document->mUnreadParts, 0);
    EXPECT_TRUE(gProjectWarnings.empty()) << ::testing::PrintToString(gProjectWarnings);
    delete document;
}

TEST_F(cProjectReading, UnreadableClipsAreLeftOutAndTheRestIsRead) {
    // The first shot's middle clip loses its content stream; the second shot loses all its clips.
    std::vector<cRawChunk> shots = mShots;
    cRawChunk& damaged = shots[0].children[1].children[1];
    damaged.payload.replace(0, 4, "XXXX");
    shots[0].children.insert(shots[0].children.begin() + 1, shots[0].children[2]);
    shots[0].children[0].payload = MapBytes({{"Name", "Shot 0"}, {"Drawings", "3"}});
    shots[1].children[1].children[1].payload = "FORM";
    std::vector<cRawChunk> chunks = {shots[1], shots[0], mShots[1]};

    cStoryboard* document = OpenBytes("damaged.crvp", Project(mInfo, chunks));
    ASSERT_NE(document, nullptr);
    // The empty shot does not count: the two readable shots after it are read.
    ASSERT_EQ(document->CountShots(), 2);
    EXPECT_EQ(document->GetShot(0)->CountDrawings(), 2);
    EXPECT_EQ(document->GetShot(1)->CountDrawings(), 1);
    EXPECT_EQ(document->mUnreadParts, 2);
    // Each clip left out is named (their names are empty here).
    EXPECT_EQ(gProjectWarnings, std::vector<std::string>{"[incomplete]\nClip \"\"\nClip \"\""});
}

// The chunks of a clip content stream ("FORM" of type "CRVP"): identifier and payload.
using tFormChunks = std::vector<std::pair<std::string, std::string>>;

tFormChunks FormChunks(const std::string& form) {
    tFormChunks chunks;
    size_t at = 12;
    while (form.size() - at >= 8) {
        const size_t size = size_t(BigEndian(form, at + 4, 4));
        chunks.emplace_back(form.substr(at, 4), form.substr(at + 8, size));
        at += 8 + size + (size & 1);
    }
    return chunks;
}

std::string Form(const tFormChunks& chunks) {
    std::string body = "CRVP";
    for (const auto& [id, payload] : chunks) {
        body += id + BigEndianBytes(payload.size(), 4) + payload;
        if (payload.size() % 2 != 0) {
            body += '\0';
        }
    }
    return "FORM" + BigEndianBytes(body.size(), 4) + body;
}

std::string& Payload(tFormChunks& chunks, const std::string& id) {
    for (auto& chunk : chunks) {
        if (chunk.first == id) {
            return chunk.second;
        }
    }
    ADD_FAILURE() << "no chunk " << id;
    static std::string none;
    return none;
}

// A damaged part that is left out still opens the project, and the user is told it opened incomplete.
TEST_F(cProjectReading, DamagedPartsAreLeftOutAndTold) {
    const cRawChunk& clipChunk = mShots[0].children[1];
    ASSERT_EQ(clipChunk.children[1].kind, nProjectChunk::kDrawingProject);
    const std::string form = clipChunk.children[1].payload;
    ASSERT_EQ(form.substr(0, 4), "FORM");

    struct cCase {
        const char* name;
        // Changes the first clip's content stream (the chunks, then the whole form), or the project's other chunks.
        std::function<void(tFormChunks&)> chunks;
        std::function<void(std::string&)> bytes;
        std::function<void(std::vector<cRawChunk>&)> project;
        bool told;
        // The damaged layers named after the clip, when the damage lies in the clip's content stream.
        const char* layers = "";
    };
    const std::vector<cCase> cases = {
        {"whole", nullptr, nullptr, nullptr, false},
        {"settings with more lines before their first section than the reader takes", nullptr, nullptr,
         [](std::vector<cRawChunk>& chunks) {
             for (cRawChunk& chunk : chunks) {
                 if (chunk.kind == nProjectChunk::kConfig) {
                     std::string text = "\xEF\xBB\xBF";
                     for (int i = 0; i < 40; ++i) {
                         text += "key=1\n";
                     }
                     chunk.payload = text + "[Main]\n";
                 }
             }
         },
         true},
        {"settings with an unclosed section name", nullptr, nullptr,
         [](std::vector<cRawChunk>& chunks) {
             for (cRawChunk& chunk : chunks) {
                 if (chunk.kind == nProjectChunk::kConfig) {
                     chunk.payload = "\xEF\xBB\xBF[Main]\na=1\n[Broken\n";
                 }
             }
         },
         true},
        {"an icon larger than a thumbnail", nullptr, nullptr,
         [](std::vector<cRawChunk>& chunks) {
             for (cRawChunk& chunk : chunks) {
                 if (chunk.kind == nProjectChunk::kIcon) {
                     chunk.children[0].payload = MapBytes({{"Width", "129"}, {"Height", "72"}, {"Type", "0"}});
                 }
             }
         },
         true},
        {"icon pixels cut short", nullptr, nullptr,
         [](std::vector<cRawChunk>& chunks) {
             for (cRawChunk& chunk : chunks) {
                 if (chunk.kind == nProjectChunk::kIcon) {
                     chunk.children[1].payload.resize(chunk.children[1].payload.size() - 3);
                 }
             }
         },
         true},
        {"exposure-sheet sources the settings reader refuses",
         [](tFormChunks& chunks) { Payload(chunks, "XSRC") = "\xEF\xBB\xBF[Broken\n"; }, nullptr, nullptr, true},
        {"a notes tile that does not decode to a tile",
         [](tFormChunks& chunks) {
             std::string& notes = Payload(chunks, "TLNT");
             notes.replace(12, 4, BigEndianBytes(1, 4));
             notes += BigEndianBytes(0, 4) + BigEndianBytes(3, 4) + std::string("\x00\x01\x02", 3);
         },
         nullptr, nullptr, true},
        {"a notes tile cut short",
         [](tFormChunks& chunks) {
             std::string& notes = Payload(chunks, "TLNT");
             notes.replace(12, 4, BigEndianBytes(1, 4));
             notes += BigEndianBytes(0, 4) + BigEndianBytes(400, 4) + std::string(10, '\0');
         },
         nullptr, nullptr, true},
        {"a chunk that ends the reading before the layers",
         [](tFormChunks& chunks) {
             for (size_t i = 0; i < chunks.size(); ++i) {
                 if (chunks[i].first == "LRHD") {
                     chunks.insert(chunks.begin() + ptrdiff_t(i), {std::string("AB\0\xFF", 4), "xx"});
                     break;
                 }
             }
         },
         nullptr, nullptr, true, ": Layer 1"},
        {"settings that run past the end of the stream", nullptr,
         [](std::string& bytes) {
             // The last chunk announces more than the form holds.
             const size_t last = bytes.rfind("FCFG");
             bytes.replace(last + 4, 4, BigEndianBytes(4000, 4));
         },
         nullptr, true},
        {"a form cut short", nullptr, [](std::string& bytes) { bytes.resize(bytes.rfind("XSRC")); }, nullptr, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gProjectWarnings.clear();
        tFormChunks chunks = FormChunks(form);
        if (c.chunks) {
            c.chunks(chunks);
        }
        std::string content = Form(chunks);
        if (c.bytes) {
            c.bytes(content);
        }
        std::vector<cRawChunk> shots = mShots;
        shots[0].children[1].children[1].payload = content;
        std::vector<cRawChunk> others;
        for (const cRawChunk& chunk : mRoot.children) {
            if (chunk.kind != nProjectChunk::kInfo && chunk.kind != nProjectChunk::kShot) {
                others.push_back(chunk);
            }
        }
        if (c.project) {
            c.project(others);
        }
        others.insert(others.end(), shots.begin(), shots.end());
        cStoryboard* document = OpenBytes("damaged.crvp", Project(mInfo, others));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->CountShots(), 2);
        EXPECT_EQ(document->GetShot(0)->CountDrawings(), 2);
        // Damage in the clip's stream names the clip (its name is empty here) and the damaged layers.
        const std::string clip = c.chunks || c.bytes ? std::string("\nClip \"\"") + c.layers : std::string();
        EXPECT_EQ(gProjectWarnings, c.told ? std::vector<std::string>{"[incomplete]" + clip} : std::vector<std::string>{});
        delete document;
    }
}

// Before, a start frame past what a time code names, in the project's information or in a clip's content, was held
// without a word. Now it is held and named with the damaged parts (the clip by its name); one within the range opens
// as it is, silently.
TEST_F(cProjectReading, AStartFrameOutsideItsRangeIsHeldAndNamed) {
    const struct {
        const char* name;
        int32_t project; // the project's StartFrame
        int32_t clip;    // the first clip's, in its fields chunk
        std::vector<std::string> told;
    } cases[] = {
        {"the most", 17280000, 17280000, {}},
        {"the least", -17280000, -17280000, {}},
        {"the project's past the most", 17280001, 0, {"[incomplete]\n[start frame]"}},
        {"the clip's past the least", 0, int32_t(0x80000000u), {"[incomplete]\nClip \"\""}},
    };
    const cRawChunk& clipChunk = mShots[0].children[1];
    ASSERT_EQ(clipChunk.children[1].kind, nProjectChunk::kDrawingProject);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gProjectWarnings.clear();
        tFormChunks chunks = FormChunks(clipChunk.children[1].payload);
        std::string& fields = Payload(chunks, "FILD");
        ASSERT_GE(fields.size(), 8u);
        fields.replace(4, 4, BigEndianBytes(uint32_t(c.clip), 4));
        std::vector<cRawChunk> shots = mShots;
        shots[0].children[1].children[1].payload = Form(chunks);
        // Without the clip's check values, as older files are: the changed chunk is not taken for a damaged one.
        std::erase_if(shots[0].children[1].children,
                      [](const cRawChunk& chunk) { return chunk.kind == nProjectChunk::kDrawingCheck; });
        cStoryboard* document =
            OpenBytes("start.crvp", Project(With("StartFrame", std::to_string(c.project)), shots));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->CountShots(), 2);
        EXPECT_EQ(gProjectWarnings, c.told);
        delete document;
    }
}

TEST_F(cProjectReading, IconsAreReadOnlyWhenWhole) {
    const cRawChunk& icon = mRoot.children[1];
    ASSERT_EQ(icon.kind, nProjectChunk::kIcon);
    std::unique_ptr<cRGBABlock> image(ReadProjectIcon(PathOf(mFolder / "source.crvp")));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PairValue(ParseMap(icon.children[0].payload), "Width"), std::to_string(image->Width()));
    EXPECT_EQ(PairValue(ParseMap(icon.children[0].payload), "Height"), std::to_string(image->Height()));
    const std::string& pixels = icon.children[1].payload;
    const cRGBAPixel last = image->At(image->Width() - 1, image->Height() - 1);
    const size_t at = pixels.size() - 3;
    EXPECT_EQ(last, (cRGBAPixel{uint8_t(pixels[at + 2]), uint8_t(pixels[at + 1]), uint8_t(pixels[at]), 255}));

    auto iconOf = [&](const tPairs& info, const std::string& data) {
        return TagChunk(nProjectChunk::kIcon,
                     TagChunk(nProjectChunk::kIconInfo, MapBytes(info)) + TagChunk(nProjectChunk::kIconData, data));
    };
    const struct {
        const char* name;
        std::string icon;
        bool shown;
    } cases[] = {
        {"plain", iconOf({{"Width", "2"}, {"Height", "1"}, {"Type", "0"}}, "\x01\x02\x03\x04\x05\x06"), true},
        {"other type", iconOf({{"Width", "2"}, {"Height", "1"}, {"Type", "1"}}, "\x01\x02\x03\x04\x05\x06"), false},
        {"no width", iconOf({{"Width", "0"}, {"Height", "1"}, {"Type", "0"}}, ""), false},
        {"too wide", iconOf({{"Width", "129"}, {"Height", "1"}, {"Type", "0"}}, std::string(387, '\x10')), false},
        {"short data", iconOf({{"Width", "2"}, {"Height", "2"}, {"Type", "0"}}, "\x01\x02\x03\x04\x05\x06"), false},
        {"no icon", Rebuild(mRoot.children[2]), false},
    };
    for (const auto& c : cases) {
        const std::string path = mFolder / (std::string(c.name) + ".crvp");
        const std::string bytes =
            TagChunk(nProjectChunk::kStoryboard, TagChunk(nProjectChunk::kInfo, MapBytes(mInfo)) + c.icon);
        ASSERT_TRUE(WriteTestFile(path, bytes));
        std::unique_ptr<cRGBABlock> read(ReadProjectIcon(PathOf(path)));
        EXPECT_EQ(read != nullptr, c.shown) << c.name;
        if (read != nullptr) {
            EXPECT_EQ(read->At(1, 0), (cRGBAPixel{6, 5, 4, 255}));
        }
    }
}

// The sound tracks pass through the project file as a configuration text; tracks that cannot be read are left out.
class cMixerTrackRecorder : public nPlayback::cPlaybackHooks {
public:
    int32_t SaveMixerTracks(nSound::cTrackMixer*, nSound::cTrack* skip, cConfigFile& config, const cWString& section,
                            const cFilePath&) override {
        // The clips store their own tracks under another section.
        if (section != u"Sound") {
            return 0;
        }
        skipped = skip;
        config.SetString(section, cWString(u"Track0"), cWString(u"voice.wav"));
        return 0;
    }
    void LoadMixerTracks(nSound::cTrackMixer*, nSound::cTrack* keep, const cConfigFile& config, const cWString& section,
                         const cFilePathList&) override {
        if (section != u"Sound") {
            return;
        }
        kept = keep;
        loaded.push_back(NarrowUtf8(config.GetString(section, cWString(u"track0"), u"<none>")));
    }

    // Sample data: each stored sound is a few bytes of its own.
    class cSound : public nSound::cDataCache {
    public:
        cSound(int32_t& live, std::string bytes)
            : cDataCache(cFilePath(cWString(u"/sound/stored.wav")), nSound::kChannelLayoutStereo, 2, 16, 44100),
              mLive(live),
              mBytes(std::move(bytes)) {
            ++mLive;
        }
        ~cSound() override { --mLive; }
        int32_t& mLive;
        std::string mBytes;
    };
    void CollectStoredSounds(cStoryboard*, cPointerArray& sounds) override {
        for (const std::string& bytes : stored) {
            sounds.Append(new cSound(live, bytes));
        }
    }
    int32_t WriteSoundData(nSound::cDataCache* data, cTagFile& file) override {
        const std::string& bytes = static_cast<cSound*>(data)->mBytes;
        return file.WriteBytes(bytes.data(), int32_t(bytes.size()));
    }
    nSound::cDataCache* ReadSoundData(cTagFile& file) override {
        char bytes[3] = {};
        if (file.ReadBytes(bytes, 3) != 0) {
            return nullptr;
        }
        read.emplace_back(bytes, 3);
        return new cSound(live, read.back());
    }

    nSound::cTrack* skipped = nullptr;
    nSound::cTrack* kept = nullptr;
    std::vector<std::string> loaded;
    std::vector<std::string> stored;
    std::vector<std::string> read;
    int32_t live = 0;
};

TEST_F(cProjectReading, StoredSoundDataGoesIntoItsOwnChunks) {
    cMixerTrackRecorder sounds;
    nPlayback::InstallHooks(&sounds);
    cStoryboard* document = MakeDocument("sound.crvp");
    sounds.stored = {"abc", "xyz"};
    const std::vector<cRawChunk> tree = Tree(Save(document));
    EXPECT_EQ(sounds.live, 0);
    ASSERT_EQ(tree[0].children[2].kind, nProjectChunk::kSoundCache);
    std::vector<cRawChunk> cache;
    const std::string& payload = tree[0].children[2].payload;
    const size_t mapSize = MapBytes({{"Count", "2"}}).size();
    EXPECT_EQ(ParseMap(payload.substr(0, mapSize)), (tPairs{{"Count", "2"}}));
    ASSERT_TRUE(ParseChunks(payload.substr(mapSize), cache));
    ASSERT_EQ(Kinds(cache), (std::vector<cGUID>{nProjectChunk::kSoundData, nProjectChunk::kSoundData}));
    EXPECT_EQ(cache[1].payload, "xyz");
    delete document;

    document = OpenBytes("sound.crvp", Rebuild(tree[0]));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(sounds.read, (std::vector<std::string>{"abc", "xyz"}));
    // The references taken while reading are given back; the data stays with whoever registered it.
    EXPECT_EQ(sounds.live, 0);

    // A document that stores its dependencies has the chunk even without sounds.
    sounds.stored.clear();
    document->SetSaveDependencies(true);
    const std::vector<cRawChunk> empty = Tree(Save(document));
    nPlayback::InstallHooks(nullptr);
    // (The opened document has no current clip, so no icon comes first.)
    ASSERT_EQ(empty[0].children[1].kind, nProjectChunk::kSoundCache);
    EXPECT_EQ(ParseMap(empty[0].children[1].payload), (tPairs{{"Count", "0"}}));
}

TEST_F(cProjectReading, SoundTracksAndTheirDamage) {
    cMixerTrackRecorder tracks;
    nPlayback::InstallHooks(&tracks);
    cStoryboard* document = MakeDocument("sound.crvp");
    const std::vector<cRawChunk> tree = Tree(Save(document));
    EXPECT_EQ(tracks.skipped, static_cast<nSound::cTrack*>(document->mStoryboardTrack));
    delete document;
    ASSERT_EQ(tree[0].children[2].kind, nProjectChunk::kSound);
    cRawChunk sound = tree[0].children[2];

    document = OpenBytes("good.crvp", Project(mInfo, {sound, mShots[0], mShots[1]}));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(tracks.loaded, std::vector<std::string>{"voice.wav"});
    EXPECT_EQ(tracks.kept, static_cast<nSound::cTrack*>(document->mStoryboardTrack));
    delete document;

    // A section header that is never closed: the tracks are left out, the shots after them are read.
    sound.payload = "\xEF\xBB\xBF[Sound\nTrack0=x\n";
    tracks.loaded.clear();
    document = OpenBytes("damaged.crvp", Project(mInfo, {sound, mShots[0], mShots[1]}));
    nPlayback::InstallHooks(nullptr);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(tracks.loaded.empty());
    EXPECT_EQ(document->CountShots(), 2);
    EXPECT_EQ(document->mUnreadParts, 1);
    EXPECT_EQ(gProjectWarnings, std::vector<std::string>{"[incomplete]"});
}

// ---- Saving -----------------------------------------------------------------------------------------------------

TEST_F(cProjectFile, EveryFailedSaveLeavesTheOldFileAlone) {
    cStoryboard* document = MakeDocument("scene.crvp");
    const std::string before = Save(document);
    const std::vector<std::string> namesBefore = mFolder.Names();
    using eStep = cFailingSteps::eStep;
    // A refused write is answered as one ('writ'), whichever step of the tag file noticed it first.
    const int32_t kWrite = nProjectFile::kResultWrite;
    const struct {
        const char* name;
        eStep step;
        int32_t at;
        const char* message;
        int32_t result;
    } cases[] = {
        {"first write", eStep::kWrite, 1, "[write] ", kWrite},
        {"later write", eStep::kWrite, 3, "[write] ", kWrite},
        {"disk full", eStep::kShortWrite, 2, "[write] ", kWrite},
        {"sync", eStep::kSync, 1, "[close] ", kWrite},
        {"close", eStep::kClose, 1, "[close] ", kWrite},
        {"rename", eStep::kRename, 1, "[write] ", nProjectFile::kResultMove},
    };
    for (const auto& c : cases) {
        document->SetInfo(cWString::Format(u"changed %s", c.name));
        ASSERT_NE(PushUndo(
                      cWString(u"edit"), document, [](void*) { return int32_t(1); }, [](void*) { return int32_t(1); },
                      nullptr, nullptr),
                  nullptr);
        cFailingSteps steps(c.step, c.at);
        nProjectFile::InstallSteps(&steps);
        gProjectWarnings.clear();
        ++mProgram.now;
        EXPECT_EQ(document->WriteFile(), c.result) << c.name;
        nProjectFile::InstallSteps(nullptr);
        EXPECT_TRUE(ReadTestFile(mFolder / "scene.crvp") == before) << c.name;
        EXPECT_EQ(gProjectWarnings, std::vector<std::string>{c.message + mFolder / "scene.crvp"}) << c.name;
        EXPECT_TRUE(document->IsModified()) << c.name;
        // No temporary file stays behind (a backup link of the unchanged file may).
        for (const std::string& name : mFolder.Names()) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << c.name << ": " << name;
        }
    }
    // The user stops the save through its progress report.
    class cStopping : public nBase::nUserInteraction::cProgressBarDefault {
    public:
        bool SetPosition(int32_t) override { return true; }
    };
    nBase::nUserInteraction::SetProgressBarFactory(
        []() -> nBase::nUserInteraction::cProgressBarInterface* { return new cStopping(); });
    EXPECT_EQ(document->WriteFile(), nProjectFile::kResultUserBreak);
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    EXPECT_TRUE(ReadTestFile(mFolder / "scene.crvp") == before);

    // A text longer than a counted string holds fails the save instead of being stored cut.
    document->SetInfo(cWString(u"x").Repeat(65536));
    EXPECT_EQ(document->WriteFile(), nProjectFile::kResultTextTooLong);
    EXPECT_TRUE(ReadTestFile(mFolder / "scene.crvp") == before);
    document->SetInfo(cWString(u"x").Repeat(65535));
    EXPECT_EQ(document->WriteFile(), 0);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(cProjectFile, TemporaryNamesAvoidLeftovers) {
    cStoryboard* document = MakeDocument("scene.crvp");
    ASSERT_TRUE(WriteTestFile(mFolder / "scene.crvp.tmp", "left over"));
    ASSERT_TRUE(WriteTestFile(mFolder / "scene.crvp.0.tmp", "left over too"));
    Save(document);
    EXPECT_EQ(ReadTestFile(mFolder / "scene.crvp.tmp"), "left over");
    EXPECT_EQ(ReadTestFile(mFolder / "scene.crvp.0.tmp"), "left over too");
    std::vector<std::string> names = mFolder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"scene.crvp", "scene.crvp.0.tmp", "scene.crvp.tmp"}));
}

TEST_F(cProjectFile, BackupsArePrunedToTheConfiguredCount) {
    mProgram.config["Main/AutoBackup"] = "3";
    cStoryboard* document = MakeDocument("scene.crvp");
    // Names that only look like backups are never pruned.
    const std::vector<std::string> foreign = {"scene.crvp.20171102.153000.txt", "scene.crvp.2017110x.153000",
                                              "Scene.crvp.20171102.153000", "scene.crvp.20171102-153000"};
    for (const std::string& name : foreign) {
        ASSERT_TRUE(WriteTestFile(mFolder / name, "mine"));
    }
    // Nor is a folder with a backup's name.
    ASSERT_TRUE(MakeTestFolder(mFolder / "scene.crvp.20000101.000000"));
    ASSERT_TRUE(WriteTestFile(mFolder / "scene.crvp.20000101.000000/inside", "kept"));
    std::vector<std::string> versions;
    for (int32_t i = 0; i < 5; ++i) {
        document->SetNotes(cWString::Format(u"version %d", i));
        mProgram.now += 60;
        versions.push_back(Save(document));
        if (i == 0) {
            // The first save of a new project has nothing to back up.
            cWStringList none;
            ASSERT_EQ(ListProjectBackups(document, document->mPath, none), 0);
            EXPECT_EQ(none.Count(), 0);
        }
    }
    cWStringList backups;
    ASSERT_EQ(ListProjectBackups(document, document->mPath, backups), 0);
    ASSERT_EQ(backups.Count(), 3);
    // Oldest first; the oldest backup (of version 0) went first.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(ReadTestFile(NarrowUtf8(backups[i])) == versions[size_t(i) + 1]) << i;
    }
    for (const std::string& name : foreign) {
        EXPECT_EQ(ReadTestFile(mFolder / name), "mine") << name;
    }
    EXPECT_EQ(ReadTestFile(mFolder / "scene.crvp.20000101.000000/inside"), "kept");

    // Without backups configured, none stays.
    mProgram.config["Main/AutoBackup"] = "0";
    mProgram.now += 60;
    Save(document);
    cWStringList after;
    ASSERT_EQ(ListProjectBackups(document, document->mPath, after), 0);
    EXPECT_EQ(after.Count(), 0);
}

TEST_F(cProjectFile, BackupsWithinOneSecondKeepTheOlderOne) {
    mProgram.config["Main/AutoBackup"] = "5";
    cStoryboard* document = MakeDocument("scene.crvp");
    const std::string first = Save(document);
    document->SetNotes(cWString(u"second"));
    const std::string second = Save(document);
    document->SetNotes(cWString(u"third"));
    const std::string third = Save(document);
    EXPECT_TRUE(ReadTestFile(mFolder / "scene.crvp") == third);
    cWStringList backups;
    ASSERT_EQ(ListProjectBackups(document, document->mPath, backups), 0);
    ASSERT_EQ(backups.Count(), 1);
    EXPECT_EQ(NarrowUtf8(cFilePath(backups[0]).GetFileName()),
              "scene.crvp" + NarrowUtf8(nOS::FormatTime(double(mProgram.now), cWString(u".%Y%m%d.%H%M%S"))));
    EXPECT_TRUE(ReadTestFile(NarrowUtf8(backups[0])) == first);
}

TEST_F(cProjectFile, BackupFolderFromTheConfiguration) {
    const std::string folder = mFolder / "backups";
    ASSERT_TRUE(MakeTestFolder(folder));
    mProgram.config["Main/AutoBackupFolder"] = folder;
    mProgram.config["Main/AutoBackup"] = "2";
    cStoryboard* document = MakeDocument("scene.crvp");
    const std::string first = Save(document);
    mProgram.now += 1;
    Save(document);
    EXPECT_EQ(NarrowUtf8(GetBackupPath(document->mPath).GetParent().GetText()), folder);
    cWStringList backups;
    ASSERT_EQ(ListProjectBackups(document, document->mPath, backups), 0);
    ASSERT_EQ(backups.Count(), 1);
    EXPECT_TRUE(ReadTestFile(NarrowUtf8(backups[0])) == first);

    // A backup folder that cannot be listed: the project is saved all the same, and the user is told.
    mProgram.config["Main/AutoBackupFolder"] = mFolder / "missing";
    document->SetNotes(cWString(u"saved"));
    gProjectWarnings.clear();
    EXPECT_EQ(document->WriteFile(), 0);
    EXPECT_EQ(gProjectWarnings, std::vector<std::string>{"[list] " + mFolder / "scene.crvp"});
    EXPECT_FALSE(document->IsModified());
    cStoryboard* reopened = nullptr;
    delete document;
    reopened = OpenProject(PathOf(mFolder / "scene.crvp"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(NarrowUtf8(reopened->GetNotes()), "saved");
}

TEST_F(cProjectFile, SaveEntryPoints) {
    cStoryboard* other = MakeDocument("other.crvp");
    cStoryboard* document = NewDocument(40, 24);

    // Without a path, Save asks for one; the proposal is in the documents folder with the project extension.
    EXPECT_EQ(document->Save(), nProjectFile::kResultCancelled);
    ASSERT_EQ(mProgram.proposals.size(), 1u);
    EXPECT_EQ(NarrowUtf8(PathOf(mProgram.proposals[0]).GetExtension()), ".crvp");

    // A path another document has is refused with a warning, and the chooser asked again.
    mProgram.choices = {mFolder / "other", mFolder / "mine.txt"};
    EXPECT_EQ(document->SaveAs(), 0);
    EXPECT_EQ(gProjectWarnings, std::vector<std::string>{mFolder / "other.crvp" + "\n[in use]"});
    EXPECT_EQ(NarrowUtf8(document->mPath.GetText()), mFolder / "mine.crvp");
    EXPECT_FALSE(ReadTestFile(mFolder / "mine.crvp").empty());

    // An existing file is replaced only when the user agrees; the document's own path is not asked about.
    ASSERT_TRUE(WriteTestFile(mFolder / "taken.crvp", "someone's"));
    mProgram.choices = {mFolder / "taken.crvp", mFolder / "mine.crvp"};
    EXPECT_EQ(document->SaveAs(), nProjectFile::kResultNoOverwrite);
    EXPECT_EQ(ReadTestFile(mFolder / "taken.crvp"), "someone's");
    EXPECT_EQ(document->SaveAs(), 0);
    EXPECT_EQ(mProgram.overwriteQuestions, 1);
    EXPECT_EQ(NarrowUtf8(document->mPath.GetText()), mFolder / "mine.crvp");

    // Save on an existing project file writes it without asking.
    mProgram.proposals.clear();
    EXPECT_EQ(document->Save(), 0);
    EXPECT_TRUE(mProgram.proposals.empty());

    // The script's save: the extension is set; another document's path is refused.
    gProjectWarnings.clear();
    EXPECT_EQ(document->SaveAsPath(PathOf(mFolder / "other.txt")), nProjectFile::kResultPathInUse);
    EXPECT_EQ(gProjectWarnings.size(), 1u);
    EXPECT_EQ(document->SaveAsPath(PathOf(mFolder / "script.txt")), 0);
    EXPECT_EQ(NarrowUtf8(document->mPath.GetText()), mFolder / "script.crvp");
    EXPECT_EQ(NarrowUtf8(other->mPath.GetText()), mFolder / "other.crvp");
}

// A Save As that fails (a full disk) leaves the document under its old name and path: its title never names a file
// that was not written. The old file stays as it was.
TEST_F(cProjectFile, AFailedSaveAsKeepsTheOldNameAndPath) {
    cStoryboard* document = MakeDocument("kept.crvp");
    const std::string before = Save(document);
    using eStep = cFailingSteps::eStep;
    for (const bool chooser : {false, true}) {
        SCOPED_TRACE(chooser ? "Save As" : "script's save");
        cFailingSteps steps(eStep::kShortWrite, 2);
        nProjectFile::InstallSteps(&steps);
        mProgram.choices = {mFolder / "other.crvp"};
        const int32_t result = chooser ? document->SaveAs() : document->SaveAsPath(PathOf(mFolder / "other"));
        nProjectFile::InstallSteps(nullptr);
        EXPECT_EQ(result, nProjectFile::kResultWrite);
        EXPECT_EQ(NarrowUtf8(document->mPath.GetText()), mFolder / "kept.crvp");
        EXPECT_EQ(NarrowUtf8(document->GetTitle()), "kept");
        EXPECT_FALSE(fs::exists(mFolder / "other.crvp"));
        EXPECT_TRUE(ReadTestFile(mFolder / "kept.crvp") == before);
    }
}

// A Save As tells the windows on the document's clips that their title changed (they show the project's name), and a
// failed one tells them again as it gives the old name back.
TEST_F(cProjectFile, SaveAsTellsTheClipsWindowsTheirTitleChanged) {
    cStoryboard* document = MakeDocument("first.crvp");
    Save(document);
    cRecordingClipView view(0, cClipView::kEventTitleChanged);
    view.mClip = document->GetClip(0);
    AttachView(&view, true);
    const auto titleEvents = [&] {
        return std::count(view.events.begin(), view.events.end(), cClipView::kEventTitleChanged);
    };

    EXPECT_EQ(document->SaveAsPath(PathOf(mFolder / "second")), 0);
    EXPECT_EQ(NarrowUtf8(document->GetTitle()), "second");
    EXPECT_GE(titleEvents(), 1);

    view.events.clear();
    cFailingSteps steps(cFailingSteps::eStep::kShortWrite, 2);
    nProjectFile::InstallSteps(&steps);
    EXPECT_NE(document->SaveAsPath(PathOf(mFolder / "third")), 0);
    nProjectFile::InstallSteps(nullptr);
    EXPECT_EQ(NarrowUtf8(document->GetTitle()), "second");
    EXPECT_GE(titleEvents(), 2) << "the new name, then the old one back";
    DetachView(&view, 0);
}

// Saves killed part-way left their temporary files; the next save of the project removes those older than this
// instance, and only names a save of this project makes.
TEST_F(cProjectFile, TheNextSaveRemovesStaleTemporaries) {
    cStoryboard* document = MakeDocument("scene.crvp");
    const std::vector<std::string> stale = {"scene.crvp.tmp", "scene.crvp.0.tmp", "scene.crvp.17.tmp"};
    const std::vector<std::string> kept = {"scene.crvp.x.tmp", "scene.crvp.1tmp", "other.crvp.tmp", "scene.crvp",
                                           "scene.crvp.2.tmp.keep"};
    for (const std::string& name : stale) {
        ASSERT_TRUE(WriteTestFile(mFolder / name, "left by a killed save"));
    }
    for (const std::string& name : kept) {
        ASSERT_TRUE(WriteTestFile(mFolder / name, "the user's"));
    }
    // All from an hour ago; one more made while this instance runs (another instance's save in progress).
    for (const std::string& name : mFolder.Names()) {
        const struct timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (mFolder / name).c_str(), old, 0), 0) << name;
    }
    ASSERT_TRUE(WriteTestFile(mFolder / "scene.crvp.3.tmp", "being written"));
    ASSERT_TRUE(fs::create_directory(mFolder / "scene.crvp.4.tmp"));

    Save(document);
    std::vector<std::string> names = mFolder.Names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    expected.push_back("scene.crvp.3.tmp");
    expected.push_back("scene.crvp.4.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(ReadTestFile(mFolder / "scene.crvp").empty());
}

// Exposure-sheet clip sources name their clip by shot and clip index in the file and find it again on opening.
TEST_F(cProjectFile, ExposureSheetClipSourcesFindTheirClipAgain) {
    cStoryboard* document = MakeDocument("sources.crvp");
    cMultiProject* middle = document->GetDrawingAt(1)->mContent;
    cMultiProject* last = document->GetDrawingAt(2)->mContent;
    cXSheetSource source;
    source.mType = cXSheetSource::kTypeClip;
    source.mName = cWString(u"M");
    source.mClipId = middle->mId;
    last->mXSheetSources.push_back(source);
    Save(document);
    delete document;

    cStoryboard* reopened = OpenProject(PathOf(mFolder / "sources.crvp"));
    ASSERT_NE(reopened, nullptr);
    const cMultiProject* readMiddle = reopened->GetDrawingAt(1)->mContent;
    const cMultiProject* readLast = reopened->GetDrawingAt(2)->mContent;
    ASSERT_EQ(readLast->mXSheetSources.size(), 1u);
    EXPECT_EQ(readLast->mXSheetSources[0].mClipId, readMiddle->mId);
    EXPECT_EQ(readLast->mXSheetSources[0].mProjectShotIdx, 0);
    EXPECT_EQ(readLast->mXSheetSources[0].mProjectDrawingIdx, 1);
    EXPECT_EQ(readLast->mXSheetSources[0].mProjectPath.View(), reopened->mPath.GetText().View());
}

} // namespace

namespace {

// Stereo frames where frame f holds (f + base, -f - base); stored with the project (no file of its own).
nSound::cDataCache* StoredRamp(const cFilePath& path, int32_t frames, int16_t base) {
    std::vector<int16_t> samples;
    for (int32_t f = 0; f < frames; ++f) {
        samples.push_back(int16_t(f + base));
        samples.push_back(int16_t(-f - base));
    }
    auto* data = new nSound::cDataCache(path, samples.data(), nSound::kChannelLayoutStereo, 2, 16,
                                        nSound::GetMixerSamplingRate(), frames);
    data->SetForceSave(true);
    return data;
}

// The track's samples equal the ramp.
void ExpectRamp(nSound::cTrack* track, int32_t frames, int16_t base) {
    auto* simple = dynamic_cast<nSound::cTrackSimple*>(track);
    ASSERT_NE(simple, nullptr);
    ASSERT_NE(simple->GetData(), nullptr);
    ASSERT_EQ(simple->GetSampleCount(), frames);
    std::vector<int16_t> samples(size_t(frames) * 2);
    int32_t delivered = 0;
    ASSERT_EQ(simple->GetData()->ReadFrames(samples.data(), frames, delivered, 0), 0);
    for (int32_t f = 0; f < frames; ++f) {
        ASSERT_EQ(samples[size_t(f) * 2], int16_t(f + base)) << f;
        ASSERT_EQ(samples[size_t(f) * 2 + 1], int16_t(-f - base)) << f;
    }
}

} // namespace

TEST_F(cProjectFile, SoundDataAndTracksRoundTripThroughTheProjectFile) {
    cStoryboard* document = MakeDocument("sound.crvp");
    const cFilePath clipSound = PathOf(mFolder / "gone-clip.wav");
    const cFilePath ownSound = PathOf(mFolder / "gone-voice.wav");
    auto* clipTrack = new nSound::cTrackSimple(StoredRamp(clipSound, 3000, 7));
    clipTrack->SetEnvelope(new nSound::cEnvelopeSimple(0.0, 0.01, 0.05, 0.06));
    clipTrack->SetStartTime(0.5);
    document->GetDrawingAt(1)->mContent->mAudioMixer->AddTrack(clipTrack);
    auto* ownTrack = new nSound::cTrackSimple(StoredRamp(ownSound, 1500, -300));
    ownTrack->SetEnvelope(new nSound::cEnvelopeSimple(0.0, 0.0, 0.03, 0.03));
    ownTrack->SetStartTime(1.25);
    ownTrack->SetVolume(0.5);
    document->GetMixer()->AddTrack(ownTrack);
    document->GetMixer()->SetMute(true);
    const std::string bytes = Save(document);
    delete document;
    ASSERT_EQ(nSound::CountSoundDataCaches(), 0);

    cStoryboard* opened = OpenBytes("sound.crvp", bytes);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->mUnreadParts, 0);
    nSound::cTrackMixer* clipMixer = opened->GetDrawingAt(1)->mContent->mAudioMixer;
    ASSERT_EQ(clipMixer->CountTracks(), 1);
    ExpectRamp(clipMixer->GetTrack(0), 3000, 7);
    EXPECT_EQ(clipMixer->GetTrack(0)->GetStartTime(), 0.5);
    EXPECT_EQ(clipMixer->GetTrack(0)->GetSoundEnd(), 0.06);
    // The document's mixer keeps its storyboard track first and gets its own track back.
    nSound::cTrackMixer* mixer = opened->GetMixer();
    ASSERT_EQ(mixer->CountTracks(), 2);
    EXPECT_EQ(mixer->GetTrack(0), static_cast<nSound::cTrack*>(opened->mStoryboardTrack));
    ExpectRamp(mixer->GetTrack(1), 1500, -300);
    EXPECT_EQ(mixer->GetTrack(1)->GetStartTime(), 1.25);
    EXPECT_EQ(mixer->GetTrack(1)->GetVolume(), 0.5);
    EXPECT_TRUE(mixer->IsMuted());
    // The stored frames are held by the tracks alone.
    EXPECT_EQ(nSound::CountSoundDataCaches(), 2);
    delete opened;
    EXPECT_EQ(nSound::CountSoundDataCaches(), 0);
}

// A two-layer clip with a sound track whose first layer is damaged by 64 overwritten bytes: in its header's values,
// from its size field on, from its identifier on, or at the start of its picture's data. The project opens with the
// second layer and the sound whole, the damage named by clip and layer, and a save says the file is incomplete.
TEST_F(cProjectFile, ADamagedLayerIsNamedAndTheRestOfTheClipOpens) {
    const int32_t width = 40;
    const int32_t height = 24;
    for (const char* compression : {"0", "1"}) {
        SCOPED_TRACE(std::string("compression ") + compression);
        mProgram.config["SaveProject/ZlibCompression"] = compression;
        gProjectWarnings.clear();
        cStoryboard* made = MakeDocument("layers.crvp");
        cMultiProject* clip = made->GetDrawingAt(0)->mContent;
        clip->mName = cWString(u"opening");
        ASSERT_TRUE(FillLayers(clip, width, height, 2, 1, [&](cRGBABlock& image, int32_t l, int32_t) {
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    image.Row(y)[x] = {uint8_t(x * 6), uint8_t(y * 10), uint8_t(l * 120 + (x ^ y)), 255};
                }
            }
        }));
        ASSERT_EQ(clip->mLayerCount, 2);
        cMultiProject::GetLayerAt(clip, 0)->mName = cWString(u"Ink");
        cMultiProject::GetLayerAt(clip, 1)->mName = cWString(u"Paper");
        clip->mAudioMixer->AddTrack(new nSound::cTrackSimple(StoredRamp(PathOf(mFolder / "gone.wav"), 500, 3)));
        const std::string bytes = Save(made);
        delete made;

        cStoryboard* whole = OpenBytes("whole.crvp", bytes);
        ASSERT_NE(whole, nullptr);
        const cMultiProject* wholeClip = whole->GetDrawingAt(0)->mContent;
        ASSERT_EQ(wholeClip->mLayerCount, 2);
        const cLayer* paper = cMultiProject::GetLayerAt(wholeClip, 1);
        ASSERT_EQ(NarrowUtf8(paper->mName), "Paper");
        cRGBABlock paperPixels(width, height);
        ASSERT_NE(paper->GetImage(paperPixels, paper->mFirstFrame), 0);
        EXPECT_TRUE(gProjectWarnings.empty()) << ::testing::PrintToString(gProjectWarnings);
        delete whole;

        // The first clip's first layer header is the file's first; its body follows it.
        const size_t header = bytes.find("LRHD");
        ASSERT_NE(header, std::string::npos);
        const size_t body = bytes.find(compression[0] == '1' ? "ZCHK" : "DBOD", header);
        ASSERT_NE(body, std::string::npos);
        const struct {
            const char* name;
            size_t at;
            char fill;
        } cases[] = {
            {"header values", header + 8, char(0xA5)},
            {"size field on", header + 4, char(0xA5)},
            {"identifier on", header, char(0x5A)},
            {"picture packets", body + (compression[0] == '1' ? 12 : 8), char(0x7F)},
            // Inside the first row's literal pixels: the stream still reads, only its check value tells.
            {"picture pixels", body + (compression[0] == '1' ? 40 : 13), char(0x7F)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::string damaged = bytes;
            std::fill_n(damaged.begin() + ptrdiff_t(c.at), 64, c.fill);
            gProjectWarnings.clear();
            cStoryboard* opened = OpenBytes("damaged.crvp", damaged);
            ASSERT_NE(opened, nullptr);
            EXPECT_GE(opened->mUnreadParts, 1);
            ASSERT_EQ(opened->GetDrawingCount(), 3);
            const cMultiProject* read = opened->GetDrawingAt(0)->mContent;
            ASSERT_NE(read, nullptr);
            // The second layer with its picture, and the clip's sound track.
            const cLayer* last = cMultiProject::GetLayerAt(read, read->mLayerCount - 1);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(NarrowUtf8(last->mName), "Paper");
            cRGBABlock pixels(width, height);
            ASSERT_NE(last->GetImage(pixels, last->mFirstFrame), 0);
            EXPECT_EQ(std::memcmp(pixels.Row(0), paperPixels.Row(0), size_t(width) * height * 4), 0);
            EXPECT_EQ(read->mAudioMixer->CountTracks(), 1);
            // The damaged layer is named. With a whole header only its picture is damaged and the layer stays: with
            // what could be decoded, or without a picture when it does not decompress (the reader's error is told
            // first then).
            EXPECT_EQ(read->mLayerCount, c.at >= body ? 2 : 1);
            ASSERT_FALSE(gProjectWarnings.empty());
            EXPECT_EQ(gProjectWarnings.back(), "[incomplete]\nClip \"opening\": Layer 1 \"Ink\"");
            const bool coded = c.at >= body && compression[0] == '1';
            EXPECT_EQ(gProjectWarnings.size(), coded ? 2u : 1u) << ::testing::PrintToString(gProjectWarnings);
            // Saving it says the file lacks what was left out.
            gProjectWarnings.clear();
            EXPECT_EQ(opened->WriteFile(), 0);
            EXPECT_EQ(gProjectWarnings, std::vector<std::string>{"[saved incomplete] " + mFolder / "damaged.crvp"});
            delete opened;
        }
    }
}

namespace {

// What opening one file gave: whether a document came back, the warnings shown, the parts left out, and every
// layer's frames as pixels.
struct cOpened {
    bool opened = false;
    std::vector<std::string> warnings;
    int32_t unreadParts = 0;
    std::vector<std::string> pictures;

    bool operator==(const cOpened&) const = default;
};

// Opening reads through a read-ahead window; read piece by piece from the plain file (no window), through a window of
// a few bytes (every chunk and record crossing windows) and through the usual one, every file, whole or damaged, must
// open to the same document with the same warnings, or be refused alike.
TEST_F(cProjectFile, ReadAheadOpensEveryFileAsThePieceByPieceRead) {
    const int32_t width = 70;
    const int32_t height = 40; // more than one tile across, edge tiles of their own size
    auto openAs = [&](const std::string& path, int32_t window) {
        const int32_t previous = SetProjectReadAheadForTesting(window);
        gProjectWarnings.clear();
        cOpened result;
        cStoryboard* document = OpenProject(PathOf(path));
        SetProjectReadAheadForTesting(previous);
        result.opened = document != nullptr;
        result.warnings = gProjectWarnings;
        if (document != nullptr) {
            result.unreadParts = document->mUnreadParts;
            result.pictures = Pictures(document, width, height);
            delete document;
        }
        return result;
    };

    std::srand(11);
    for (const char* compression : {"0", "1"}) {
        SCOPED_TRACE(std::string("compression ") + compression);
        mProgram.config["SaveProject/ZlibCompression"] = compression;
        // Three layers of four frames: noise, soft runs and transparent stretches, so that the records hold literal
        // and repeated runs.
        cStoryboard* made = NewDocument(width, height);
        made->SetFilePath(PathOf(mFolder / "made.crvp"));
        ASSERT_TRUE(FillLayers(
            made->GetDrawingAt(0)->mContent, width, height, 3, 4, [&](cRGBABlock& image, int32_t l, int32_t f) {
                for (int32_t y = 0; y < height; ++y) {
                    cRGBAPixel* row = image.Row(y);
                    for (int32_t x = 0; x < width; ++x) {
                        const int kind = (x / 9 + y / 7 + l + f) % 3;
                        const uint8_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(std::rand());
                        row[x] = {uint8_t(std::min<int>(alpha, kind == 1 ? x * 3 : std::rand() % 256)),
                                  uint8_t(std::min<int>(alpha, y * 5)), uint8_t(std::min<int>(alpha, l * 80)), alpha};
                    }
                }
            }));
        const std::string bytes = Save(made);
        delete made;
        ASSERT_GT(bytes.size(), 2000u);

        // The whole file, files cut short at many places, and files with a byte changed at many places (in chunk
        // headers, settings, run-length records and, compressed, inside the zlib streams).
        std::vector<std::string> variants = {bytes};
        for (int i = 1; i <= 24; ++i) {
            variants.push_back(bytes.substr(0, bytes.size() * size_t(i) / 25));
        }
        for (int i = 0; i < 40; ++i) {
            std::string changed = bytes;
            const size_t at = size_t(std::rand()) % bytes.size();
            changed[at] = char(changed[at] ^ (1 << (std::rand() % 8)));
            variants.push_back(changed);
        }
        int32_t refusedOrDamaged = 0;
        cOpened whole;
        for (size_t v = 0; v < variants.size(); ++v) {
            SCOPED_TRACE(::testing::Message() << "variant " << v);
            const std::string path = mFolder / ("variant" + std::to_string(v) + ".crvp");
            ASSERT_TRUE(WriteTestFile(path, variants[v]));
            const cOpened plain = openAs(path, 0);
            EXPECT_TRUE(openAs(path, 5) == plain);
            EXPECT_TRUE(openAs(path, cFileBasicReadAhead::kDefaultWindow) == plain);
            if (v == 0) {
                whole = plain;
                ASSERT_TRUE(whole.opened);
                ASSERT_EQ(whole.pictures.size(), 12u);
                EXPECT_TRUE(whole.warnings.empty());
            } else if (!(plain == whole)) {
                ++refusedOrDamaged;
            }
        }
        // Most damage shows: the comparison covers refusals and warnings, not only whole files.
        EXPECT_GT(refusedOrDamaged, 30);
    }
}

// The pictures' chunks of a saved project, plain and compressed, stay the bytes this program has always written
// (their hash is what it wrote before the compressed save kept its buffers and compressor from record to record;
// the rest of the file holds dates and new identifiers): frames of noise, soft runs and transparency, small and
// large (records of one and of several 64 KiB blocks), saved twice in a row so that the second save starts from what
// the first left behind.
TEST_F(cProjectFile, SavedPicturesStayTheSameBytes) {
    // Every picture chunk ("SRAW", "PRAW", or compressed "ZCHK") whole, header included, in file order.
    auto pictureChunks = [](const std::string& bytes) {
        std::string chunks;
        size_t at = 0;
        while (at + 8 <= bytes.size()) {
            const std::string id = bytes.substr(at, 4);
            if (id != "SRAW" && id != "PRAW" && id != "ZCHK") {
                ++at;
                continue;
            }
            const uint8_t* size = reinterpret_cast<const uint8_t*>(bytes.data() + at + 4);
            const size_t end = at + 8 + ((size_t(size[0]) << 24) | (size[1] << 16) | (size[2] << 8) | size[3]);
            EXPECT_LE(end, bytes.size());
            chunks += bytes.substr(at, end - at);
            at = end;
        }
        return chunks;
    };
    auto hash = [](const std::string& bytes) {
        uint64_t h = 14695981039346656037ull;
        for (const char c : bytes) {
            h = (h ^ uint8_t(c)) * 1099511628211ull;
        }
        return h;
    };
    struct cCase {
        const char* compression;
        uint64_t expected;
    };
    const cCase cases[] = {{"0", 0xc859c0a7089d540eull}, {"1", 0xb1d3aadec992ee3bull}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string("compression ") + c.compression);
        mProgram.config["SaveProject/ZlibCompression"] = c.compression;
        std::srand(5);
        const int32_t width = 330;
        const int32_t height = 210;
        cStoryboard* made = NewDocument(width, height);
        made->SetFilePath(PathOf(mFolder / "pictures.crvp"));
        // The first layer's frames are mostly noise, the others mostly runs; the last frames are small.
        ASSERT_TRUE(FillLayers(
            made->GetDrawingAt(0)->mContent, width, height, 3, 3, [&](cRGBABlock& image, int32_t l, int32_t f) {
                for (int32_t y = 0; y < (f == 2 ? 20 : height); ++y) {
                    cRGBAPixel* row = image.Row(y);
                    for (int32_t x = 0; x < width; ++x) {
                        const int kind = (x / (9 + l * 20) + y / 7 + f) % (l == 0 ? 2 : 4);
                        const uint8_t alpha = kind == 0 ? uint8_t(std::rand()) : kind == 1 ? 255 : 0;
                        row[x] = {uint8_t(std::min<int>(alpha, kind == 1 ? x : std::rand() % 256)),
                                  uint8_t(std::min<int>(alpha, y * 5)), uint8_t(std::min<int>(alpha, l * 80)), alpha};
                    }
                }
            }));
        const std::string first = pictureChunks(Save(made));
        const std::string second = pictureChunks(Save(made));
        delete made;
        EXPECT_GT(first.size(), 200000u);
        EXPECT_TRUE(second == first);
        EXPECT_EQ(hash(first), c.expected)
            << std::hex << "0x" << hash(first) << " of " << std::dec << first.size() << " bytes";
    }
}

// A project opened shows the pictures it was saved with, plain and compressed: frames of noise, soft runs and
// transparency, large and small in turn (records of several 64 KiB blocks after ones of a few hundred bytes, so that
// every buffer a read keeps from record to record meets both larger and smaller records), opened twice in a row.
TEST_F(cProjectFile, OpenedPicturesAreTheSavedOnes) {
    const int32_t width = 330;
    const int32_t height = 210;
    for (const char* compression : {"0", "1"}) {
        SCOPED_TRACE(std::string("compression ") + compression);
        mProgram.config["SaveProject/ZlibCompression"] = compression;
        std::srand(9);
        cStoryboard* made = NewDocument(width, height);
        made->SetFilePath(PathOf(mFolder / "opened.crvp"));
        ASSERT_TRUE(FillLayers(
            made->GetDrawingAt(0)->mContent, width, height, 3, 4, [&](cRGBABlock& image, int32_t l, int32_t f) {
                const int32_t rows = (l + f) % 2 == 0 ? height : 3 + f;
                for (int32_t y = 0; y < rows; ++y) {
                    cRGBAPixel* row = image.Row(y);
                    for (int32_t x = 0; x < width; ++x) {
                        const int kind = (x / (5 + l * 17) + y / 6 + f) % (l == 0 ? 2 : 3);
                        const uint8_t alpha = kind == 0 ? uint8_t(std::rand()) : kind == 1 ? 255 : 0;
                        row[x] = {uint8_t(std::min<int>(alpha, kind == 1 ? x : std::rand() % 256)),
                                  uint8_t(std::min<int>(alpha, y * 5)), uint8_t(std::min<int>(alpha, l * 80)), alpha};
                    }
                }
            }));
        const std::vector<std::string> saved = Pictures(made, width, height);
        ASSERT_EQ(saved.size(), 12u);
        EXPECT_GT(Save(made).size(), 200000u);
        delete made;
        for (int32_t time = 0; time < 2; ++time) {
            SCOPED_TRACE(::testing::Message() << "open " << time);
            gProjectWarnings.clear();
            cStoryboard* opened = OpenProject(PathOf(mFolder / "opened.crvp"));
            ASSERT_NE(opened, nullptr);
            EXPECT_TRUE(gProjectWarnings.empty());
            EXPECT_EQ(opened->mUnreadParts, 0);
            const std::vector<std::string> read = Pictures(opened, width, height);
            delete opened;
            ASSERT_EQ(read.size(), saved.size());
            for (size_t i = 0; i < saved.size(); ++i) {
                EXPECT_TRUE(read[i] == saved[i]) << "picture " << i;
            }
        }
    }
}

} // namespace

namespace {

// The project a fixed document saves, kept in the tree: the whole tree of chunks, byte for byte, so that a change
// that moves code around and means to change nothing shows when it changes what is written. The fields that hold
// the day (the build date and the change date the save stamps) are masked; the clip stamps come from the hooks'
// clock in UTC, and the identifiers the document draws at random are set to fixed ones before the save. A change
// to the format that is meant must replace the kept file: the test writes what it saved beside the test run.
TEST_F(cProjectFile, AFixedDocumentSavesTheKeptProjectByteForByte) {
    const char* oldZone = std::getenv("TZ");
    const std::string keptZone = oldZone != nullptr ? oldZone : "";
    setenv("TZ", "UTC", 1);
    tzset();

    mProgram.config["SaveProject/ZlibCompression"] = "1";
    cStoryboard* document = MakeDocument("fixed.crvp");
    document->mCamera.antialiasing = 2;
    document->mCamera.show43Border = 1;
    document->SetCreationDate(cWString(u"2017:11:02 14:30:00"));
    cMultiProject* first = document->GetDrawingAt(0)->mContent;
    ASSERT_TRUE(FillLayers(first, 40, 24, 2, 3, [](cRGBABlock& image, int32_t l, int32_t f) {
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                const uint8_t a = (x + y + f) % (5 + l) == 0 ? 0 : uint8_t((x * 7 + y * 3 + l * 50 + f * 20) & 255);
                image.Row(y)[x] = {uint8_t(a / 2), uint8_t(a / 3), uint8_t(a / 4), a};
            }
        }
    }));
    // A hold: the last drawing of the first layer shows for two more frames.
    cLayer* held = cMultiProject::GetLayerAt(first, 0);
    ASSERT_TRUE(held->AddExposures(held->mLastFrame, 2));
    document->mUserWorkDuration = 95.0;
    document->mUserWorkChange = 7;

    // Fixed identifiers, numbered in the order they are set.
    uint8_t next = 0;
    auto fixed = [&next]() {
        cGUID id = cGUID::Parse("5f1e0000-0000-4000-8000-000000000000");
        id.bytes[15] = ++next;
        return id;
    };
    document->mUniqueId = fixed();
    document->mLibraryImages->GetRoot()->mId = fixed();
    for (int32_t d = 0; d < document->GetDrawingCount(); ++d) {
        cMultiProject* clip = document->GetDrawingAt(d)->mContent;
        for (int32_t l = 0; l < clip->mLayerCount; ++l) {
            cLayer* layer = cMultiProject::GetLayerAt(clip, l);
            for (cImageList* list : {layer->mSingleImages, layer->mSequenceImages, layer->mScribblesSource,
                                     layer->mScribblesResult}) {
                for (int32_t i = 0; list != nullptr && i < list->Count(); ++i) {
                    list->SetImageAUID(i, fixed());
                }
            }
        }
    }
    const std::string bytes = Save(document);
    if (oldZone != nullptr) {
        setenv("TZ", keptZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();

    std::vector<cRawChunk> tree = Tree(bytes);
    ASSERT_EQ(tree.size(), 1u);
    ASSERT_FALSE(tree[0].children.empty());
    tPairs info = ParseMap(tree[0].children[0].payload);
    ASSERT_EQ(PairKeys(info), kInfoKeys);
    for (auto& [key, value] : info) {
        if (key == "Build" || key == "LastChangeDate") {
            value = "-";
        }
    }
    tree[0].children[0].payload = MapBytes(info);
    const std::string saved = Rebuild(tree[0]);

    const std::string keptPath = std::string(CORVANA_TESTDATA_DIR) + "/fixed_project.crvp";
    const std::string kept = ReadTestFile(keptPath);
    if (saved != kept) {
        size_t at = 0;
        while (at < saved.size() && at < kept.size() && saved[at] == kept[at]) {
            ++at;
        }
        const std::string written = fs::absolute("fixed_project.saved.crvp").string();
        EXPECT_TRUE(WriteTestFile(written, saved));
        ADD_FAILURE() << "the save differs from " << keptPath << " from byte " << at << " (" << saved.size()
                      << " bytes saved, " << kept.size() << " kept); what was saved is in " << written;
    }
}

} // namespace
