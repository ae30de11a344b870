#pragma once
// The program's way to the web: HTTP and HTTPS transfers through libcurl's easy interface. Every transfer goes through
// the user's proxy settings (or, with the proxy off, through no proxy at all, whatever the environment says), follows
// at most 5 redirects and only to http or https addresses, ends after the time-out, and refuses a reply body larger
// than kMaxWebResponseBytes. TLS is always verified (peer and host name): against the root certificate that the
// transfer's certificate identifier names when one is set for it, else against the system's roots. Nothing of a
// transfer (addresses, credentials, the library's error text) is logged.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "network/web_request.h"

// The whole transfer, connecting included, ends after this many seconds.
inline constexpr int32_t kWebTimeoutSeconds = 30;
// Redirects followed at most.
inline constexpr int32_t kWebMaxRedirects = 5;

class cCurlWebTransport : public cWebTransport {
public:
    explicit cCurlWebTransport(int32_t timeoutSeconds = kWebTimeoutSeconds);

    // The root certificate (PEM text of an X.509 certificate) that the server's chain must lead to when a transfer
    // asks for the identifier; an empty text removes it (the system's roots then apply).
    void SetTrustedCertificate(int32_t id, std::string pem);

    // 0 with the HTTP status and the body appended to response; (the refused option << 16) + the library's code when
    // the transfer could not be set up; kWebTransferFailed + the library's code when it failed (kWebTooLarge for a
    // body over the bound); kWebStatusUnreadable + the library's code when the status cannot be read.
    int32_t Transfer(const cWebTransfer& transfer, int32_t* status, cByteString* response) override;

private:
    std::string TrustedCertificate(int32_t id);

    int32_t mTimeoutSeconds;
    std::mutex mLock; // the table may be set while a check thread transfers
    std::map<int32_t, std::string> mTrusted;
};

// Reading the status of a finished transfer failed: 'rp' in the high half.
inline constexpr int32_t kWebStatusUnreadable = 0x72700000;
