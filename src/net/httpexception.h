#pragma once
// EHttpException: a failed THttpCli call. Raised at once by a request that cannot start
// (1 "HTTP component is busy", 2 "HTTP component has nothing to post") and by the waiting
// calls Get()/Post() when the answer's status is 400 or more (message = ReasonPhrase,
// code = StatusCode).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Net {

class EHttpException : public std::runtime_error {
public:
    EHttpException(const std::string& message, std::uint16_t errorCode)
        : std::runtime_error(message), ErrorCode(errorCode) {}
    std::uint16_t ErrorCode;  // 1 busy, 2 nothing to post, 4 line too long, or a status
};

}  // namespace Net
