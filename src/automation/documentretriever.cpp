/*
 * Runs one waiting HTTP request into an in-memory buffer, with the form data as its send stream.
 * While the request runs, the client is held in m_http, so abort() can reach it and a second
 * retrieve() is refused. The data callback adds up body bytes, reports progress and aborts the
 * client once the limit is passed.
 */
#include "automation/documentretriever.h"

#include <QBuffer>

#include "automation/automationerror.h"
#include "net/httpcli.h"
#include "store/treg.h"

namespace Automation {

DocumentRetriever::DocumentRetriever(Store::TReg& reg) : m_reg(reg) {}

DocumentRetriever::~DocumentRetriever() = default;

std::string DocumentRetriever::retrieve(const std::string& url, const std::string& formData,
                                        bool useGet, const Progress& progress) {
    // A second call made while the event loop waits finds m_http set and fails, leaving the
    // running download untouched.
    if (m_http)
        throw AutomationError("HTTP component is busy");
    QByteArray received;
    QBuffer rcvd(&received);
    rcvd.open(QIODevice::WriteOnly);
    QByteArray toSend = QByteArray::fromStdString(formData);
    QBuffer send(&toSend);
    send.open(QIODevice::ReadOnly);

    Net::THttpCli http;
    if (m_reg.riUseProxy.asBoolean()) {
        http.Proxy = m_reg.riProxyServerName.Text();
        http.ProxyPort = m_reg.riProxyPort.Text();
        http.ProxyUsername = m_reg.riProxyUsername.Text();
        http.ProxyPassword = m_reg.riProxyPassword.Text();
    }
    http.NoCache = false;
    http.MultiThreaded = false;
    http.RcvdStream = &rcvd;
    http.SendStream = &send;
    http.URL = url;
    std::int64_t done = 0;
    http.OnDocData = [&](const char*, int length) {
        done += length;
        // m_tooLarge lets the catch below tell this abort apart from a Cancel, and it stops later
        // pieces from calling Abort again.
        if (done > kMaxDocumentBytes && !m_tooLarge) {
            m_tooLarge = true;
            http.Abort();
            return;
        }
        if (progress)
            progress(done, http.ContentLength());
    };

    m_http = &http;
    m_tooLarge = false;
    try {
        if (useGet || formData.empty())
            http.Get();
        else
            http.Post();
    } catch (const std::exception& e) {
        // m_http is cleared on both the failing and the normal path, so running() is false once
        // retrieve returns.
        m_http = nullptr;
        if (m_tooLarge)
            throw AutomationError("The document is larger than 32 MiB");
        throw AutomationError(e.what());
    }
    m_http = nullptr;
    return received.toStdString();
}

void DocumentRetriever::abort() {
    if (m_http)
        m_http->Abort();
}

}  // namespace Automation
