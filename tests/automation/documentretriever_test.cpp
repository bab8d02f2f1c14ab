// GetUrl's download against loopback servers: the exact bytes, the progress it reports,
// the reason texts of failures, Cancel, the proxy settings and the size limit.

#include <gtest/gtest.h>

#include <memory>

#include "automation/automationerror.h"
#include "automation/documentretriever.h"
#include "store/settingsbackend.h"
#include "store/treg.h"
#include "support/testhttpserver.h"

namespace {

using Automation::AutomationError;
using Automation::DocumentRetriever;
using TestSupport::Reply;

// The settings live only in memory, so tests never touch a user's store. The loopback site starts
// listening before any test runs, and the retriever reads its proxy settings from reg.
class DocumentRetrieverTest : public ::testing::Test {
protected:
    DocumentRetrieverTest()
        : reg(Store::memorySettingsFactory(std::make_shared<Store::MemorySettings>())) {
        TestSupport::qtApp();
        EXPECT_TRUE(site.listen());
    }
    // Returns the AutomationError text, or "(succeeded)" when retrieve returns normally. Passing
    // true with empty form data makes a GET, as FormDataIsSentOnlyByAPost shows.
    std::string failureOf(const std::string& url, const DocumentRetriever::Progress& p = {}) {
        try {
            retriever.retrieve(url, {}, true, p);
        } catch (const AutomationError& e) {
            return e.what();
        }
        return "(succeeded)";
    }

    Store::TReg reg;
    DocumentRetriever retriever{reg};
    TestSupport::TestHttpServer site;
};

TEST_F(DocumentRetrieverTest, ReturnsExactlyTheBodyBytesAndReportsEachPiece) {
    // The explicit length of 9 keeps the embedded NUL, so the test proves no byte is dropped or
    // translated.
    const QByteArray body("first\0\xFF\r\n", 9);
    // The reply sends body and then a second piece, "second", so more than one progress report is
    // made.
    site.on("/doc", Reply::ok(body).then("second", 1));
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    const std::string doc = retriever.retrieve(
        site.url("/doc"), {}, true,
        [&](std::int64_t done, std::int64_t length) { progress.emplace_back(done, length); });
    EXPECT_EQ(doc, body.toStdString() + "second");
    ASSERT_FALSE(progress.empty());
    // The last report's done value equals all received bytes: 9 + 6 = 15.
    EXPECT_EQ(progress.back().first, std::int64_t(doc.size()));
    EXPECT_EQ(progress.back().second, 9);  // the announced length, whatever came after
    EXPECT_FALSE(retriever.running());
}

// An empty body never calls the progress callback.
TEST_F(DocumentRetrieverTest, AnEmptyDocumentGivesAnEmptyStringAndNoPieces) {
    site.on("/empty", Reply::ok(""));
    int pieces = 0;
    EXPECT_EQ(retriever.retrieve(site.url("/empty"), {}, true,
                                 [&](std::int64_t, std::int64_t) { ++pieces; }),
              "");
    EXPECT_EQ(pieces, 0);
}

// A failed status turns its reason phrase into the error text. A refused connection, made against
// a port with no listener, has a fixed text of its own.
TEST_F(DocumentRetrieverTest, FailuresCarryTheClientsReasonText) {
    site.on("/gone", Reply::status(404, "Not Found"));
    site.on("/broken", Reply::status(500, "Server Trouble"));
    EXPECT_EQ(failureOf(site.url("/gone")), "Not Found");
    EXPECT_EQ(failureOf(site.url("/broken")), "Server Trouble");
    EXPECT_EQ(failureOf("http://127.0.0.1:" + std::to_string(TestSupport::closedPort()) + "/"),
              "Connection refused (Error #10061)");
}

// abort is called from inside the progress callback. The endless body then ends with the abort
// text, and the retriever is idle afterwards.
TEST_F(DocumentRetrieverTest, AbortEndsTheDownloadWithTheAbortText) {
    site.on("/endless", Reply::endlessBody("xxxx", 1));
    EXPECT_EQ(
        failureOf(site.url("/endless"), [&](std::int64_t, std::int64_t) { retriever.abort(); }),
        "Connection aborted on request");
    EXPECT_FALSE(retriever.running());
    retriever.abort();  // idle: nothing happens
}

TEST_F(DocumentRetrieverTest, FormDataIsSentOnlyByAPost) {
    site.on("/form", Reply::ok("ok"));
    // The third argument picks the method: true makes a GET that drops the form data, false makes
    // a POST that sends it as the body.
    EXPECT_EQ(retriever.retrieve(site.url("/form"), "q=1", true), "ok");
    EXPECT_EQ(retriever.retrieve(site.url("/form"), "q=2", false), "ok");
    ASSERT_EQ(site.requests().size(), 2u);
    EXPECT_TRUE(site.requests()[0].startsWith("GET /form "));
    EXPECT_FALSE(site.requests()[0].contains("q=1"));
    EXPECT_TRUE(site.requests()[1].startsWith("POST /form "));
    EXPECT_TRUE(site.requests()[1].endsWith("q=2"));
}

// The proxy host and port are set but ignored while UseProxy is off, so example.invalid cannot be
// reached. Once UseProxy is on, the request goes to the loopback site with the absolute URL in its
// request line.
TEST_F(DocumentRetrieverTest, TheProxySettingsApplyWhenUseProxyIsOn) {
    site.on("http://example.invalid/doc", Reply::ok("via proxy"));
    reg.riProxyServerName.setText("127.0.0.1");
    reg.riProxyPort.setAsInteger(site.port());
    EXPECT_NE(failureOf("http://example.invalid/doc"), "(succeeded)");  // no proxy: no host
    reg.riUseProxy.setAsBoolean(true);
    EXPECT_EQ(retriever.retrieve("http://example.invalid/doc", {}, true), "via proxy");
    EXPECT_TRUE(site.requests().back().startsWith("GET http://example.invalid/doc "));
}

TEST_F(DocumentRetrieverTest, ADocumentOverTheLimitIsRefused) {
    // One byte over kMaxDocumentBytes is enough to be refused with the size message.
    site.on("/huge", Reply::ok(QByteArray(Automation::kMaxDocumentBytes + 1, 'x')));
    EXPECT_EQ(failureOf(site.url("/huge")), "The document is larger than 32 MiB");
}

}  // namespace
