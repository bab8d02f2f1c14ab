#pragma once
// Socket error codes and their reports. The socket layer keeps the classic WinSock numbers
// (10004 to 11004) so that messages and callers read the same on every platform; Qt's error
// kinds are mapped onto them here. TWSocket and THttpCli use these to build their failure
// texts ("Connection refused (Error #10061)").

#include <QAbstractSocket>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Net {

// The description of a socket error code: "No Error" for 0, "Not a WinSock error" for a
// code outside the table.
const char* socketErrorDesc(int code);

// The WinSock code for one of Qt's socket error kinds (0 for a normal remote close).
int socketErrorFromQt(QAbstractSocket::SocketError error);

// "Error <code> in function <operation>" + CR LF + the description of the code.
std::string socketErrorReport(int code, const std::string& operation);

// A failed socket operation: the report above, or a precondition message of Connect
// ("Connect: Socket already in use", ...). ErrorCode is the WinSock code (0 when none).
class ESocketException : public std::runtime_error {
public:
    ESocketException(const std::string& message, int errorCode)
        : std::runtime_error(message), ErrorCode(errorCode) {}
    int ErrorCode;  // WinSock code, 0 for a precondition failure
};

}  // namespace Net
