#include "network/curl_web_transport.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "network/proxy_web.h"

namespace {

// The library's global set-up, once, before the first handle.
void InitialiseWebLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct cReplyBody {
    std::string bytes;
    bool tooLarge = false;
};

size_t AppendResponseData(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<cReplyBody*>(user);
    const size_t bytes = size * count;
    if (bytes == 0)
        return 0;
    if (body->bytes.size() + bytes > size_t(kMaxWebResponseBytes)) {
        body->tooLarge = true;
        return 0; // less than given: the library ends the transfer
    }
    body->bytes.append(data, bytes);
    return bytes;
}

// Called while the connection's TLS context is set up: the root the transfer asked for becomes the one trusted
// certificate of the context's store. A text that does not read as a certificate adds nothing (the chain then leads
// nowhere and the server is refused).
CURLcode AddTrustedCertificate(CURL*, void* context, void* user) {
    const auto* pem = static_cast<const std::string*>(user);
    BIO* bio = BIO_new_mem_buf(pem->data(), int(pem->size()));
    if (bio == nullptr)
        return CURLE_OK;
    if (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context)), certificate);
        X509_free(certificate);
    }
    BIO_free(bio);
    return CURLE_OK;
}

cByteString EncodedUtf8(const cWString& text) {
    const cByteString utf8 = cByteString::FromWide(text, true);
    return cWebRequest::PercentEncode(utf8.Text(), utf8.Length());
}

// The proxy address: the encoded host and, with a port, ":" and the port; empty when there is no usable host.
std::string ProxyAddress(const cProxyWeb& proxy) {
    if (proxy.GetHost().IsEmpty())
        return std::string();
    const cByteString host = EncodedUtf8(proxy.GetHost());
    if (host.IsEmpty())
        return std::string();
    std::string address(host.View());
    if (proxy.GetPort() != 0)
        address += ":" + std::to_string(proxy.GetPort());
    return address;
}

// "user:password", each encoded; empty when both are empty or either cannot be encoded.
std::string ProxyCredentials(const cProxyWeb& proxy) {
    if (proxy.GetUser().IsEmpty() && proxy.GetPassword().IsEmpty())
        return std::string();
    const cByteString user = EncodedUtf8(proxy.GetUser());
    const cByteString password = EncodedUtf8(proxy.GetPassword());
    if ((user.IsEmpty() && !proxy.GetUser().IsEmpty()) || (password.IsEmpty() && !proxy.GetPassword().IsEmpty()))
        return std::string();
    return std::string(user.View()) + ":" + std::string(password.View());
}

// One transfer's options, each refusal as (option << 16) + the library's code.
class cTransferSetUp {
public:
    explicit cTransferSetUp(CURL* handle) : mHandle(handle) {}
    template <typename tValue> bool Set(CURLoption option, tValue value) {
        if (mFailure != 0)
            return false;
        const CURLcode code = curl_easy_setopt(mHandle, option, value);
        if (code != CURLE_OK)
            mFailure = (int32_t(option) << 16) + int32_t(code);
        return mFailure == 0;
    }
    int32_t Failure() const { return mFailure; }

private:
    CURL* mHandle;
    int32_t mFailure = 0;
};

// The proxy options from the live settings, with the texts they point at kept for the transfer.
void SetProxyOptions(cTransferSetUp& setUp, std::string* address, std::string* credentials) {
    const cProxyWeb proxy = cProxyWeb::CopyLive();
    if (!proxy.IsActive()) {
        setUp.Set(CURLOPT_PROXY, ""); // no proxy at all, whatever the environment names
        return;
    }
    *address = ProxyAddress(proxy);
    if (address->empty())
        return;
    setUp.Set(CURLOPT_PROXY, address->c_str());
    setUp.Set(CURLOPT_PROXYTYPE, long(cProxyWeb::SchemeToProxyType(proxy.GetScheme())));
    *credentials = ProxyCredentials(proxy);
    if (!credentials->empty())
        setUp.Set(CURLOPT_PROXYUSERPWD, credentials->c_str());
    if (proxy.GetAuth() != 0)
        setUp.Set(CURLOPT_PROXYAUTH, static_cast<unsigned long>(proxy.GetAuth()));
}

} // namespace

cCurlWebTransport::cCurlWebTransport(int32_t timeoutSeconds) : mTimeoutSeconds(timeoutSeconds) {}

void cCurlWebTransport::SetTrustedCertificate(int32_t id, std::string pem) {
    std::lock_guard<std::mutex> hold(mLock);
    if (pem.empty())
        mTrusted.erase(id);
    else
        mTrusted[id] = std::move(pem);
}

std::string cCurlWebTransport::TrustedCertificate(int32_t id) {
    std::lock_guard<std::mutex> hold(mLock);
    const auto found = mTrusted.find(id);
    return found == mTrusted.end() ? std::string() : found->second;
}

int32_t cCurlWebTransport::Transfer(const cWebTransfer& transfer, int32_t* status, cByteString* response) {
    InitialiseWebLibrary();
    CURL* handle = curl_easy_init();
    if (handle == nullptr)
        return (int32_t(CURLOPT_ERRORBUFFER) << 16) + int32_t(CURLE_FAILED_INIT);
    char errorText[CURL_ERROR_SIZE] = {};
    const std::string address(transfer.address.View());
    const std::string postFields(transfer.postFields.View());
    const std::string userAgent(transfer.userAgent.View());
    const std::string trusted = transfer.certificateId != 0 ? TrustedCertificate(transfer.certificateId) : "";
    std::string proxyAddress;
    std::string proxyCredentials;
    cReplyBody body;

    cTransferSetUp setUp(handle);
    setUp.Set(CURLOPT_ERRORBUFFER, errorText);
    setUp.Set(CURLOPT_URL, address.c_str());
    // Only the web's own schemes, for the address and for every redirect.
    setUp.Set(CURLOPT_PROTOCOLS_STR, "http,https");
    if (transfer.method == 1) {
        setUp.Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postFields.size()));
        setUp.Set(CURLOPT_POSTFIELDS, postFields.c_str());
    }
    setUp.Set(CURLOPT_SSL_VERIFYHOST, 2L);
    setUp.Set(CURLOPT_SSL_VERIFYPEER, 1L);
    if (!trusted.empty()) {
        // The named root alone: the system's roots are not consulted.
        setUp.Set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
        setUp.Set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        setUp.Set(CURLOPT_SSLCERTTYPE, "PEM");
        setUp.Set(CURLOPT_SSL_CTX_FUNCTION, &AddTrustedCertificate);
        setUp.Set(CURLOPT_SSL_CTX_DATA, &trusted);
    }
    // A request made over https stays on it: its redirects may not lead to plain http.
    const bool secure = address.size() >= 6 && std::equal(address.begin(), address.begin() + 6, "https:",
                                                            [](char a, char b) { return std::tolower(uint8_t(a)) == b; });
    setUp.Set(CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    setUp.Set(CURLOPT_MAXREDIRS, long(kWebMaxRedirects));
    setUp.Set(CURLOPT_TIMEOUT, long(mTimeoutSeconds));
    setUp.Set(CURLOPT_FOLLOWLOCATION, 1L);
    setUp.Set(CURLOPT_USERAGENT, userAgent.c_str());
    // The check runs on a thread of its own: no signals for the name look-up's time-out.
    setUp.Set(CURLOPT_NOSIGNAL, 1L);
    setUp.Set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxWebResponseBytes));
    SetProxyOptions(setUp, &proxyAddress, &proxyCredentials);
    setUp.Set(CURLOPT_WRITEFUNCTION, &AppendResponseData);
    setUp.Set(CURLOPT_WRITEDATA, &body);

    int32_t result = setUp.Failure();
    if (result == 0) {
        const CURLcode performed = curl_easy_perform(handle);
        if (body.tooLarge || performed == CURLE_FILESIZE_EXCEEDED) {
            result = kWebTooLarge;
        } else if (performed != CURLE_OK) {
            result = kWebTransferFailed | int32_t(performed);
        } else {
            long code = 0;
            const CURLcode read = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
            if (read != CURLE_OK) {
                result = kWebStatusUnreadable | int32_t(read);
            } else {
                *status = int32_t(code);
                response->Concat(response->Text(), response->Length(), body.bytes.data(), int32_t(body.bytes.size()));
            }
        }
    }
    curl_easy_cleanup(handle);
    return result;
}
