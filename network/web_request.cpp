/*
 * Builds a request's percent-encoded query and sends it through the transport in force, turning
 * the outcome into one result code. The wide AddParameter checks and narrows its texts and hands
 * them to the narrow one, which encodes them and extends the query. Perform fills a cWebTransfer
 * from the stored address, query and agent, and the transport adds the reply to the request's own
 * response. The installed transport is one atomic pointer shared by the whole process and not
 * owned here, so it must outlive its use.
 */
#include "network/web_request.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<cWebTransport*> gWebTransport{nullptr};

// True when the text holds no unpaired surrogate, so that it has a UTF-8 form.
bool IsWellFormedUtf16(const cWString& text) {
    // A pair such as D83D DE00 passes and moves the index by two, so its low half is not then
    // taken for a lone one.
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.Length() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// The stand-in server the environment names: answers every request with the status and body its file holds.
class cStandInWebServer : public cWebTransport {
public:
    explicit cStandInWebServer(std::string path) : mPath(std::move(path)) {}

    int32_t Transfer(const cWebTransfer&, int32_t* status, cByteString* response) override {
        FILE* file = std::fopen(mPath.c_str(), "rb");
        if (file == nullptr)
            return kWebCannotConnect;
        std::string bytes;
        char chunk[4096];
        size_t got = 0;
        bool tooLarge = false;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            // The 16 bytes above the body limit leave room for the status line. Reading stops at
            // that bound, so a huge file is not pulled into memory.
            if (bytes.size() + got > size_t(kMaxWebResponseBytes) + 16) {
                tooLarge = true;
                break;
            }
            bytes.append(chunk, got);
        }
        std::fclose(file);
        const size_t lineEnd = bytes.find('\n');
        if (lineEnd == std::string::npos)
            return kWebCannotConnect;
        const int32_t answered = std::atoi(bytes.substr(0, lineEnd).c_str());
        const size_t bodyLength = bytes.size() - lineEnd - 1;
        if (tooLarge || int64_t(response->Length()) + int64_t(bodyLength) > kMaxWebResponseBytes)
            return kWebTooLarge;
        response->Concat(response->Text(), response->Length(), bytes.data() + lineEnd + 1, int32_t(bodyLength));
        *status = answered;
        return 0;
    }

private:
    std::string mPath;
};

// The transport of this run: the stand-in server the environment names, else the installed one, else none.
cWebTransport* CurrentTransport() {
    // The variable is read once, on the first call, so changing it later in the run has no effect.
    // An empty value counts as unset.
    static cStandInWebServer* standIn = [] {
        const char* path = std::getenv(kStandInWebServerVariable);
        return path != nullptr && *path != '\0' ? new cStandInWebServer(path) : nullptr;
    }();
    if (standIn != nullptr)
        return standIn;
    return gWebTransport.load();
}

} // namespace

cWebTransport* SetWebTransport(cWebTransport* transport) {
    // The swap returns the old pointer in the same step, which lets a caller put it back when its
    // own transport goes away.
    return gWebTransport.exchange(transport);
}

cWebRequest::cWebRequest(const cWString& userAgent) : mUserAgent(userAgent) {}

cByteString cWebRequest::PercentEncode(const char* utf8, int32_t length) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(size_t(length) * 3);
    for (int32_t i = 0; i < length; ++i) {
        // The byte has to be unsigned: 0xE9 shifted by 4 gives 14 and picks 'E', while a negative
        // char would index outside kHex.
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_') {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return cByteString(encoded.data(), int32_t(encoded.size()));
}

int32_t cWebRequest::AddParameter(const cWString& key, const cWString& value) {
    // Both texts are checked before anything is appended, so a bad value cannot leave its key
    // behind in the query.
    if (!IsWellFormedUtf16(key) || !IsWellFormedUtf16(value))
        return kWebEscapeFailed;
    const cByteString narrowKey = cByteString::FromWide(key, true);
    const cByteString narrowValue = cByteString::FromWide(value, true);
    return AddParameter(narrowKey.Text(), narrowValue.Text());
}

int32_t cWebRequest::AddParameter(const char* key, const char* value) {
    const cByteString encodedKey = PercentEncode(key, int32_t(std::strlen(key)));
    const cByteString encodedValue = PercentEncode(value, int32_t(std::strlen(value)));
    if (!mQuery.IsEmpty())
        mQuery += "&";
    mQuery += encodedKey;
    mQuery += "=";
    mQuery += encodedValue;
    return 0;
}

cByteString cWebRequest::TransferAddress(int32_t method) const {
    if (mUrl.IsEmpty())
        return cByteString();
    if (method == 1 || mQuery.IsEmpty())
        return mUrl;
    cByteString address = mUrl;
    address += "?";
    address += mQuery;
    return address;
}

int32_t cWebRequest::Perform(int32_t method, int32_t certificateId) {
    cWebTransport* transport = CurrentTransport();
    if (transport == nullptr)
        return kWebNoClient;
    cWebTransfer transfer;
    transfer.method = method;
    transfer.address = TransferAddress(method);
    if (method == 1)
        transfer.postFields = mQuery;
    transfer.certificateId = certificateId;
    transfer.userAgent = cByteString::FromWide(mUserAgent, true);
    int32_t status = 0;
    if (const int32_t failed = transport->Transfer(transfer, &status, &mResponse); failed != 0)
        return failed;
    // Status 404 is 0x194 and gives 0x72710194. The body that came with it is already in mResponse
    // by then.
    if (status != 200)
        return kWebStatusRefused | (status & 0xFFFF);
    return 0;
}
