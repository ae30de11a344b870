#pragma once
// A stand-in web server for tests: installed as the web transport for its lifetime, it answers every transfer with
// a fixed status and body (or a fixed failure) and records what was asked.
#include <cstdint>
#include <string>
#include <vector>

#include "network/web_request.h"

namespace nWebTesting {

class cStandInWebServer : public cWebTransport {
public:
    cStandInWebServer() : mPrevious(SetWebTransport(this)) {}
    ~cStandInWebServer() override { SetWebTransport(mPrevious); }
    cStandInWebServer(const cStandInWebServer&) = delete;
    cStandInWebServer& operator=(const cStandInWebServer&) = delete;

    void Answer(int32_t status, std::string body) {
        mStatus = status;
        mBody = std::move(body);
        mFailure = 0;
    }
    void Fail(int32_t code) { mFailure = code; }

    int32_t Transfer(const cWebTransfer& transfer, int32_t* status, cByteString* response) override {
        mTransfers.push_back(transfer);
        if (mFailure != 0)
            return mFailure;
        *status = mStatus;
        *response += cByteString(mBody.data(), int32_t(mBody.size()));
        return 0;
    }

    const std::vector<cWebTransfer>& Transfers() const { return mTransfers; }

private:
    cWebTransport* mPrevious;
    int32_t mStatus = 200;
    std::string mBody;
    int32_t mFailure = 0;
    std::vector<cWebTransfer> mTransfers;
};

} // namespace nWebTesting
