#pragma once
// TWSocket: one asynchronous TCP client connection with its host-name lookup, raising its
// events on the main thread's event loop. THttpCli owns one per request; nothing else in
// the program talks to sockets directly.
//
// Contract:
// - Every event runs from Qt's event loop on the thread that created the socket, except
//   OnDnsLookupDone for a dotted address and OnSessionClosed for a user Close(), which run
//   inside DnsLookup() and Close(). OnSessionConnected and OnDataSent always arrive later.
// - Event order for one connection: OnSessionConnected, then OnDataAvailable / OnDataSent,
//   and OnSessionClosed last, exactly once, after every byte that arrived was offered to
//   OnDataAvailable.
// - Socket errors keep the WinSock numbers (socketerror.h). A failed call raises
//   ESocketException ("Error 10057 in function Send" ...), or, when OnError is set, calls it
//   and returns. Precondition failures of Connect and DnsLookup always raise.
// - The socket may be destroyed inside any of its event handlers but OnChangeState.
// - An exception thrown by an event handler never reaches Qt's event loop: it is logged and
//   the connection is closed (OnSessionClosed with 10053).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/sendbuffer.h"

class QTcpSocket;
class QHostInfo;

namespace Net {

enum TSocketState {
    wsInvalidState,
    wsOpened,
    wsBound,
    wsConnecting,
    wsConnected,
    wsAccepting,
    wsListening,
    wsClosed,
};

enum TSocketSendFlags {
    wsSendNormal,
    wsSendUrgent,
};

enum TSocketLingerOnOff {
    wsLingerOff,
    wsLingerOn,
    wsLingerNoSet,
};

using TSocketEvent = std::function<void(std::uint16_t error)>;

class TWSocket {
public:
    TWSocket();
    ~TWSocket();
    TWSocket(const TWSocket&) = delete;
    TWSocket& operator=(const TWSocket&) = delete;

    // Properties, set before Connect().
    std::string Addr;                             // address to connect to, dotted (or a host name)
    std::string Port;                             // port number in decimal
    std::string Proto = "tcp";                    // only "tcp" is supported
    bool MultiThreaded = false;                   // kept for callers; events always use Qt's loop
    int FlushTimeout = 60;                        // seconds; kept for callers
    TSocketSendFlags SendFlags = wsSendNormal;    // urgent data is not supported
    TSocketLingerOnOff LingerOnOff = wsLingerOn;  // SO_LINGER on connect, unless NoSet
    int LingerTimeout = 0;                        // seconds; on + 0 makes Close() a hard reset

    // Events (each but OnChangeState and OnError carries a WinSock error, 0 for success).
    TSocketEvent OnDnsLookupDone;
    TSocketEvent OnSessionConnected;
    TSocketEvent OnDataAvailable;  // raised while bytes wait; the handler calls Receive()
    TSocketEvent OnDataSent;       // everything given to Send() has gone out
    TSocketEvent OnSessionClosed;
    std::function<void(TSocketState oldState, TSocketState newState)> OnChangeState;
    std::function<void(int error, const std::string& report)> OnError;  // replaces raising

    // Starts resolving host; the answer arrives in OnDnsLookupDone with DnsResult filled.
    // A dotted IPv4 address answers inside the call. An empty host raises
    // "DNS lookup: invalid host name.". A running lookup is cancelled first.
    void DnsLookup(const std::string& host);
    // Drops a running lookup; its answer is never raised.
    void CancelDnsLookup();
    // Opens a connection to Addr:Port without blocking; OnSessionConnected tells the outcome.
    void Connect();
    // Queues bytes; returns the count queued, or -1 (error 10057) when not connected.
    int Send(const void* data, int length);
    // Reads up to size bytes that have arrived; -1 with LastError when there are none.
    int Receive(void* buffer, int size);
    // Closes the connection; raises OnSessionClosed once per connection.
    void Close();

    const std::string& DnsResult() const { return m_dnsResult; }
    const std::vector<std::string>& DnsResultList() const { return m_dnsResultList; }
    TSocketState State() const { return m_state; }
    int LastError() const { return m_lastError; }
    std::int64_t RcvdCount() const;                         // bytes arrived and not read yet
    std::int64_t ReadCount() const { return m_readCount; }  // bytes read on this connection

private:
    struct Life;  // shared with running handlers, so they notice a destroyed socket

    void wireSocket();
    void onConnected();
    void onReadyRead();
    void onBytesWritten();
    void onSocketError(int qtError);
    void onDisconnected();
    void onLookupDone(unsigned lookup, const QHostInfo& info);
    bool deliverData();
    void pumpSendBuffer();
    void postDataSent();
    void post(std::function<void()> step);
    void applyOptions();
    void setState(TSocketState state);
    void closeWith(int error);
    void socketError(int code, const std::string& operation);
    bool raise(const TSocketEvent& event, int error);
    template <typename F>
    void guarded(F&& body);

    QTcpSocket* m_socket;                      // owned; reused for every connection
    std::shared_ptr<Life> m_life;              // see Life
    TSocketState m_state = wsClosed;           // state of the current connection
    int m_lastError = 0;                       // last WinSock error
    int m_closeError = 0;                      // error to report with the coming close
    bool m_closedRaised = true;                // OnSessionClosed raised for this connection
    bool m_inConnect = false;                  // inside Connect(): defer outcome events
    bool m_waitingSent = false;                // a Send() still waits for its OnDataSent
    unsigned m_connection = 0;                 // counts connections; stale posts compare it
    unsigned m_lookup = 0;                     // counts lookups; stale answers compare it
    std::int64_t m_readCount = 0;              // bytes read on this connection
    SendBuffer m_sendBuffer;                   // bytes accepted by Send() not yet handed on
    std::string m_dnsResult;                   // first address of the last lookup
    std::vector<std::string> m_dnsResultList;  // all addresses of the last lookup
};

// True for a dotted IPv4 address: four decimal parts from 0 to 255.
bool isDottedAddress(const std::string& host);

}  // namespace Net
