#include "net/wsocket.h"

#include <sys/socket.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <charconv>

#include "net/socketerror.h"

namespace Net {

// Outlives the socket while one of its handlers runs: a handler that destroys the socket
// leaves alive = false behind, and the running slot stops touching members.
struct TWSocket::Life {
    bool alive = true;  // false once the TWSocket is destroyed
    int depth = 0;      // slots of m_socket running right now
};

namespace {

// Qt's socket keeps its own write buffer; we hand it chunks only while it holds less than
// this, so the chunk list stays the place where unsent bytes wait.
constexpr qint64 kQtWriteWindow = 64 * 1024;
constexpr int kDiscardPerPass = 1024;  // bytes read and dropped when nobody reads

bool parsePort(const std::string& text, quint16& port) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value > 65535)
        return false;
    port = static_cast<quint16>(value);
    return true;
}

}  // namespace

bool isDottedAddress(const std::string& host) {
    int parts = 0;
    std::size_t pos = 0;
    while (pos <= host.size()) {
        std::size_t dot = host.find('.', pos);
        if (dot == std::string::npos)
            dot = host.size();
        const std::string part = host.substr(pos, dot - pos);
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || part.size() > 3 || ec != std::errc() ||
            ptr != part.data() + part.size() || value > 255)
            return false;
        ++parts;
        pos = dot + 1;
    }
    return parts == 4;
}

TWSocket::TWSocket() : m_socket(new QTcpSocket), m_life(std::make_shared<Life>()) {
    wireSocket();
}

TWSocket::~TWSocket() {
    m_life->alive = false;
    m_socket->disconnect();
    m_socket->abort();
    // Deleting a QObject inside one of its own signals is not allowed; let Qt do it later.
    if (m_life->depth > 0)
        m_socket->deleteLater();
    else
        delete m_socket;
}

void TWSocket::wireSocket() {
    QObject::connect(m_socket, &QTcpSocket::connected, m_socket, [this] { onConnected(); });
    QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] { onReadyRead(); });
    QObject::connect(m_socket, &QTcpSocket::bytesWritten, m_socket, [this] { onBytesWritten(); });
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, m_socket,
                     [this](QAbstractSocket::SocketError e) { onSocketError(e); });
    QObject::connect(m_socket, &QTcpSocket::disconnected, m_socket, [this] { onDisconnected(); });
}

// Raises an event through a copy, so a handler may destroy the socket (and the original
// std::function with it). Returns false when the socket is gone.
bool TWSocket::raise(const TSocketEvent& event, int error) {
    if (!event)
        return true;
    const std::shared_ptr<Life> life = m_life;
    TSocketEvent handler = event;
    handler(static_cast<std::uint16_t>(error));
    return life->alive;
}

template <typename F>
void TWSocket::guarded(F&& body) {
    const std::shared_ptr<Life> life = m_life;
    ++life->depth;
    try {
        body();
    } catch (const std::exception& e) {
        if (life->alive) {
            qWarning("TWSocket: event handler failed: %s", e.what());
            try {
                closeWith(10053);
            } catch (...) {
            }
        }
    } catch (...) {
        if (life->alive) {
            qWarning("TWSocket: event handler failed");
            try {
                closeWith(10053);
            } catch (...) {
            }
        }
    }
    --life->depth;
}

// ---- name lookup

void TWSocket::DnsLookup(const std::string& host) {
    if (host.empty()) {
        m_lastError = 10022;
        throw ESocketException("DNS lookup: invalid host name.", 10022);
    }
    CancelDnsLookup();
    m_dnsResult.clear();
    m_dnsResultList.clear();
    if (isDottedAddress(host)) {
        m_dnsResult = host;
        m_dnsResultList.push_back(host);
        raise(OnDnsLookupDone, 0);
        return;
    }
    const unsigned lookup = ++m_lookup;
    // The answer is delivered in the application's context, not the socket's: Qt drops
    // without freeing the callback of a lookup whose context object died first, and the
    // weak life handle already ignores answers for a destroyed socket.
    QObject* context = QCoreApplication::instance();
    QHostInfo::lookupHost(
        QString::fromLatin1(host.data(), static_cast<qsizetype>(host.size())),
        context ? context : static_cast<QObject*>(m_socket),
        [this, life = std::weak_ptr<Life>(m_life), lookup](const QHostInfo& info) {
            const std::shared_ptr<Life> l = life.lock();
            if (l && l->alive)
                onLookupDone(lookup, info);
        });
}

// Qt's abortHostLookup() leaks the pending callback, so a cancelled lookup runs to its end
// and its answer is dropped here by number.
void TWSocket::CancelDnsLookup() {
    ++m_lookup;
}

void TWSocket::onLookupDone(unsigned lookup, const QHostInfo& info) {
    if (lookup != m_lookup)
        return;  // cancelled or replaced
    int error = 0;
    if (info.error() != QHostInfo::NoError)
        error = info.error() == QHostInfo::HostNotFound ? 11001 : 11003;
    // IPv4 first, as a WinSock 1.1 caller expects; IPv6 after, for hosts that have only that.
    for (int pass = 0; pass < 2 && error == 0; ++pass)
        for (const QHostAddress& a : info.addresses())
            if ((a.protocol() == QAbstractSocket::IPv4Protocol) == (pass == 0))
                m_dnsResultList.push_back(a.toString().toStdString());
    if (error == 0 && m_dnsResultList.empty())
        error = 11004;
    if (!m_dnsResultList.empty())
        m_dnsResult = m_dnsResultList.front();
    if (error)
        m_lastError = error;
    guarded([&] { raise(OnDnsLookupDone, error); });
}

// ---- connection

void TWSocket::Connect() {
    if (m_state != wsClosed)
        throw ESocketException("Connect: Socket already in use", 0);
    if (Port.empty())
        throw ESocketException("Connect: No Port Specified", 0);
    if (Addr.empty())
        throw ESocketException("Connect: No IP Address Specified", 0);
    if (Proto.empty())
        throw ESocketException("Connect: No Protocol Specified", 0);
    if (Proto != "tcp" && Proto != "TCP")
        return socketError(10043, "Connect");
    quint16 port = 0;
    if (!parsePort(Port, port))
        return socketError(10022, "Connect");
    if (port == 0)
        return socketError(10049, "Connect");

    ++m_connection;
    m_closedRaised = false;
    m_closeError = 0;
    m_lastError = 0;
    m_readCount = 0;
    m_waitingSent = false;
    m_sendBuffer.clear();
    setState(wsConnecting);
    m_inConnect = true;
    const QString addr = QString::fromLatin1(Addr.data(), static_cast<qsizetype>(Addr.size()));
    QHostAddress address;
    if (address.setAddress(addr))
        m_socket->connectToHost(address, port);
    else
        m_socket->connectToHost(addr, port);  // a name: Qt resolves it without blocking
    m_inConnect = false;
    applyOptions();
}

void TWSocket::applyOptions() {
    if (m_state != wsConnecting && m_state != wsConnected)
        return;
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const qintptr fd = m_socket->socketDescriptor();
    if (fd < 0 || LingerOnOff == wsLingerNoSet)
        return;
    linger option{};
    option.l_onoff = LingerOnOff == wsLingerOn ? 1 : 0;
    option.l_linger = LingerTimeout;
    ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &option, sizeof option);
}

void TWSocket::onConnected() {
    if (m_state != wsConnecting)
        return;
    if (m_inConnect) {  // connected inside Connect(): report it from the loop, as always
        const unsigned connection = m_connection;
        post([this, connection] {
            if (connection == m_connection)
                onConnected();
        });
        return;
    }
    guarded([&] {
        applyOptions();
        setState(wsConnected);
        if (!raise(OnSessionConnected, 0) || m_state != wsConnected)
            return;
        // Bytes or a close may have come while the report above was pending.
        if (m_socket->bytesAvailable() > 0 && !deliverData())
            return;
        if (m_state == wsConnected && m_socket->state() == QAbstractSocket::UnconnectedState)
            closeWith(m_closeError);
    });
}

void TWSocket::onSocketError(int qtError) {
    const int code = socketErrorFromQt(static_cast<QAbstractSocket::SocketError>(qtError));
    if (m_state == wsConnecting) {
        // 0 is a remote close right after a connect whose report is still pending: that
        // report notices the close itself.
        if (code == 0)
            return;
        if (m_inConnect) {
            const unsigned connection = m_connection;
            post([this, connection, qtError] {
                if (connection == m_connection)
                    onSocketError(qtError);
            });
            return;
        }
        m_lastError = code;
        guarded([&] {
            setState(wsConnected);
            if (!raise(OnSessionConnected, code))
                return;
            closeWith(code);
        });
        return;
    }
    if (m_state != wsConnected)
        return;
    if (code)
        m_lastError = m_closeError = code;
    // Qt follows a remote close with disconnected(); other errors may leave it unconnected.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        onDisconnected();
}

void TWSocket::onDisconnected() {
    if (m_state != wsConnected)
        return;
    guarded([&] {
        // Every byte that arrived goes to the reader before the close is reported.
        if (!deliverData())
            return;
        if (m_state == wsConnected)
            closeWith(m_closeError);
    });
}

void TWSocket::Close() {
    closeWith(0);
}

void TWSocket::closeWith(int error) {
    const bool open = m_state != wsClosed;
    m_sendBuffer.clear();
    m_waitingSent = false;
    // Closed before Qt's abort(), whose disconnected() would otherwise report a second close.
    setState(wsClosed);
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        if (!(LingerOnOff == wsLingerOn && LingerTimeout == 0))
            m_socket->flush();
        m_socket->abort();
    }
    if (!open || m_closedRaised)
        return;
    m_closedRaised = true;
    raise(OnSessionClosed, error);
}

void TWSocket::setState(TSocketState state) {
    if (state == m_state)
        return;
    const TSocketState old = m_state;
    m_state = state;
    if (!OnChangeState)
        return;
    auto handler = OnChangeState;
    handler(old, state);
}

// ---- reading

void TWSocket::onReadyRead() {
    if (m_state != wsConnected)
        return;
    guarded([&] { deliverData(); });
}

// Offers the waiting bytes until none are left, the reader stops taking them, or the
// connection is gone. Returns false when the socket was destroyed by a handler.
bool TWSocket::deliverData() {
    const std::shared_ptr<Life> life = m_life;
    while (m_state == wsConnected) {
        const qint64 waiting = m_socket->bytesAvailable();
        if (waiting <= 0)
            break;
        if (OnDataAvailable) {
            if (!raise(OnDataAvailable, 0))
                return false;
        } else {
            char scratch[kDiscardPerPass];
            m_readCount += std::max<qint64>(0, m_socket->read(scratch, sizeof scratch));
        }
        if (m_state == wsConnected && m_socket->bytesAvailable() >= waiting)
            break;
    }
    return true;
}

int TWSocket::Receive(void* buffer, int size) {
    if (m_state != wsConnected) {
        m_lastError = 10057;
        return -1;
    }
    if (size <= 0)
        return 0;
    const qint64 n = m_socket->read(static_cast<char*>(buffer), size);
    if (n < 0) {
        m_lastError = 10054;
        return -1;
    }
    if (n == 0) {
        m_lastError = 10035;
        return -1;
    }
    m_readCount += n;
    return static_cast<int>(n);
}

std::int64_t TWSocket::RcvdCount() const {
    return m_state == wsConnected ? m_socket->bytesAvailable() : 0;
}

// ---- sending

int TWSocket::Send(const void* data, int length) {
    if (m_state != wsConnected) {
        socketError(10057, "Send");
        return -1;
    }
    if (length <= 0)
        return 0;
    m_sendBuffer.append(std::string_view(static_cast<const char*>(data), length));
    m_waitingSent = true;
    pumpSendBuffer();
    if (m_state == wsConnected)
        m_socket->flush();
    if (m_waitingSent && m_sendBuffer.empty() && m_socket->bytesToWrite() == 0)
        postDataSent();
    return length;
}

void TWSocket::pumpSendBuffer() {
    while (!m_sendBuffer.empty() && m_socket->bytesToWrite() < kQtWriteWindow) {
        const std::string_view chunk = m_sendBuffer.front();
        const qint64 n = m_socket->write(chunk.data(), static_cast<qint64>(chunk.size()));
        if (n <= 0)
            break;
        m_sendBuffer.consume(static_cast<std::size_t>(n));
    }
}

void TWSocket::onBytesWritten() {
    if (m_state != wsConnected)
        return;
    pumpSendBuffer();
    if (m_waitingSent && m_sendBuffer.empty() && m_socket->bytesToWrite() == 0)
        postDataSent();
}

// OnDataSent always comes from the loop, after the Send() that caused it has returned.
void TWSocket::postDataSent() {
    m_waitingSent = false;
    const unsigned connection = m_connection;
    post([this, connection] {
        if (connection != m_connection || m_state != wsConnected)
            return;
        guarded([&] { raise(OnDataSent, 0); });
    });
}

// A call from the event loop, dropped when the socket is destroyed first (m_socket may
// outlive us through deleteLater()).
void TWSocket::post(std::function<void()> step) {
    QMetaObject::invokeMethod(
        m_socket,
        [life = std::weak_ptr<Life>(m_life), step = std::move(step)] {
            const std::shared_ptr<Life> l = life.lock();
            if (l && l->alive)
                step();
        },
        Qt::QueuedConnection);
}

void TWSocket::socketError(int code, const std::string& operation) {
    m_lastError = code;
    if (code == 10054 || code == 10057)
        closeWith(code);
    const std::string report = socketErrorReport(code, operation);
    if (!OnError)
        throw ESocketException(report, code);
    auto handler = OnError;
    handler(code, report);
}

}  // namespace Net
