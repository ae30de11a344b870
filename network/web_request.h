#pragma once
// One HTTP request: the address, a percent-encoded query built parameter by parameter, the user agent, and the reply
// body once the transfer is done. The transfer itself goes through the web transport, the program's edge to the web
// (the running program installs the libcurl one); with none installed and no stand-in server named (below) every
// transfer fails with kWebNoClient and the caller reports the server as not reachable.
#include <cstdint>

#include "foundation/wide_string.h"
#include "network/byte_string.h"

// The reply body is bounded; a longer reply fails the transfer.
inline constexpr int32_t kMaxWebResponseBytes = int32_t(4) << 20;

// Failures of cWebRequest::Perform: 'pf' in the high half with the transfer's own code in the low half, 'rq' in the
// high half with the HTTP status when the server answered with a status other than 200.
inline constexpr int32_t kWebTransferFailed = 0x70660000; // 'pf'
inline constexpr int32_t kWebStatusRefused = 0x72710000;  // 'rq'
inline constexpr int32_t kWebNoClient = kWebTransferFailed | 1;       // no web transport: the server is not reachable
inline constexpr int32_t kWebCannotConnect = kWebTransferFailed | 7;  // nobody answered at the address
inline constexpr int32_t kWebTooLarge = kWebTransferFailed | 63;      // the reply exceeds kMaxWebResponseBytes
inline constexpr int32_t kWebEscapeFailed = 0x21657363;               // '!esc'

// What one transfer asks for.
struct cWebTransfer {
    int32_t method = 0;         // 1 a POST, anything else a GET
    cByteString address;        // a GET's address carries the query after "?"
    cByteString postFields;     // a POST's query
    int32_t certificateId = 0;  // 0 trusts no built-in root; else the root the server's chain must lead to
    cByteString userAgent;      // UTF-8
};

// The edge: makes one transfer. 0 with the HTTP status and the body appended to response, or a failure code with
// kWebTransferFailed in the high half.
class cWebTransport {
public:
    virtual ~cWebTransport() = default;
    virtual int32_t Transfer(const cWebTransfer& transfer, int32_t* status, cByteString* response) = 0;
};

// The environment variable that names a stand-in server: a file whose first line is the HTTP status to answer with
// and whose remaining bytes are the body. A request then reads that file instead of reaching the web, whatever
// transport is installed; a missing file answers as if nobody listened (kWebCannotConnect).
inline constexpr const char* kStandInWebServerVariable = "CORVANA_STANDIN_WEB_SERVER";

// The transport every request uses from now on (null: none); the previous. A stand-in the environment names wins.
cWebTransport* SetWebTransport(cWebTransport* transport);

class cWebRequest {
public:
    explicit cWebRequest(const cWString& userAgent);
    cWebRequest(const cWebRequest&) = delete;
    cWebRequest& operator=(const cWebRequest&) = delete;

    void SetURL(const cByteString& url) { mUrl = url; }
    // Appends key=value (each percent-encoded from UTF-8) to the query, joined by "&": 0, or kWebEscapeFailed with
    // the query unchanged when a text is no valid UTF-16.
    int32_t AddParameter(const cWString& key, const cWString& value);
    int32_t AddParameter(const char* key, const char* value);
    // Makes the transfer: 0 when the reply came with status 200 (the body is then in Response()), else a failure
    // code as above. The response is not cleared first.
    int32_t Perform(int32_t method, int32_t certificateId);

    const cByteString& Query() const { return mQuery; }
    const cByteString& Response() const { return mResponse; }
    // The address a transfer with that method requests.
    cByteString TransferAddress(int32_t method) const;

    // Every byte but letters, digits, '-', '.' and '_' as "%" and two upper-case hexadecimal digits.
    static cByteString PercentEncode(const char* utf8, int32_t length);

private:
    cByteString mUrl;
    cByteString mQuery;
    cByteString mResponse;
    cWString mUserAgent;
};
