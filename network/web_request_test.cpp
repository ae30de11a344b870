#include "network/web_request.h"

#include <gtest/gtest.h>

#include <string>

#include "network/testing/stand_in_web_server.h"

TEST(WebRequestTest, BuildsThePercentEncodedQueryParameterByParameter) {
    cWebRequest request(u"agent");
    EXPECT_EQ(request.AddParameter(cWString(u"a b"), cWString(u"x~y")), 0);
    EXPECT_EQ(std::string(request.Query().View()), "a%20b=x%7Ey");
    EXPECT_EQ(request.AddParameter("language", "fr-CA_1.0"), 0);
    EXPECT_EQ(request.AddParameter(cWString(u"n"), cWString(u"\u00e9/&=")), 0);
    EXPECT_EQ(std::string(request.Query().View()), "a%20b=x%7Ey&language=fr-CA_1.0&n=%C3%A9%2F%26%3D");

    // A high surrogate with nothing after it has no UTF-8 form; it is tried as the key and then as
    // the value.
    const char16_t lone[] = {u'k', char16_t(0xD800), 0};
    EXPECT_EQ(request.AddParameter(cWString(lone), cWString(u"v")), kWebEscapeFailed);
    EXPECT_EQ(request.AddParameter(cWString(u"k"), cWString(lone)), kWebEscapeFailed);
    EXPECT_EQ(std::string(request.Query().View()), "a%20b=x%7Ey&language=fr-CA_1.0&n=%C3%A9%2F%26%3D")
        << "a refused parameter leaves the query as it was";
}

TEST(WebRequestTest, AGetCarriesTheQueryAfterTheAddressAndAPostInItsBody) {
    nWebTesting::cStandInWebServer server;
    cWebRequest request(u"Corvana (test)");
    request.SetURL(cByteString("https://update.example/changelog"));
    // No Answer call is needed here, because a new server replies with status 200 and an empty
    // body.
    EXPECT_EQ(request.Perform(0, 1), 0);
    EXPECT_EQ(std::string(server.Transfers().back().address.View()), "https://update.example/changelog")
        << "an empty query leaves the address unchanged";
    request.AddParameter("platform", "kLinux");
    EXPECT_EQ(request.Perform(0, 1), 0);
    EXPECT_EQ(std::string(server.Transfers().back().address.View()),
              "https://update.example/changelog?platform=kLinux");
    EXPECT_EQ(server.Transfers().back().certificateId, 1);
    EXPECT_EQ(std::string(server.Transfers().back().userAgent.View()), "Corvana (test)");
    // The same request now goes out as a POST: the query built earlier is still there and moves
    // from the address to the post fields.
    EXPECT_EQ(request.Perform(1, 0), 0);
    EXPECT_EQ(std::string(server.Transfers().back().address.View()), "https://update.example/changelog");
    EXPECT_EQ(std::string(server.Transfers().back().postFields.View()), "platform=kLinux");
}

TEST(WebRequestTest, ReportsStatusesOtherThan200AndFailedTransfers) {
    nWebTesting::cStandInWebServer server;
    struct cCase {
        int32_t status;
        int32_t failure;
        const char* body;
        int32_t result;
        const char* response;
    };
    // The 404 row shows that the body is kept although Perform fails. In the last row the status
    // is unused, since a failing transfer returns before writing one.
    const cCase cases[] = {
        {200, 0, "<root/>", 0, "<root/>"},
        {200, 0, "", 0, ""},
        {404, 0, "not here", int32_t(0x72710000 | 404), "not here"},
        {0, kWebCannotConnect, "", kWebCannotConnect, ""},
    };
    for (const cCase& c : cases) {
        if (c.failure != 0)
            server.Fail(c.failure);
        else
            server.Answer(c.status, c.body);
        // Each case needs a new request, because responses add up within one.
        cWebRequest request(u"agent");
        request.SetURL(cByteString("https://update.example/"));
        EXPECT_EQ(request.Perform(0, 1), c.result) << c.status;
        EXPECT_EQ(std::string(request.Response().View()), c.response) << c.status;
    }
}

TEST(WebRequestTest, WithoutAClientNoServerCanBeReached) {
    // No transport installed and no stand-in named by the environment: this build has no HTTPS client.
    ASSERT_EQ(std::getenv(kStandInWebServerVariable), nullptr);
    cWebRequest request(u"agent");
    request.SetURL(cByteString("https://update.example/"));
    EXPECT_EQ(request.Perform(0, 1), kWebNoClient);
    EXPECT_TRUE(request.Response().IsEmpty());
}
