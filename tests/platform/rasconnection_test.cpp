/*
 * Tests the dial-up helpers. isDialUpType classifies connection type strings. rasAvailableOn and
 * hangUpAllOn take an explicit D-Bus connection, so a bus that cannot be reached can be passed in.
 * RasAvailable and HangUpAll answer for the system itself.
 */
#include "platform/rasconnection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QString>

namespace {

TEST(RasConnection, DialUpTypes) {
    // Matching is exact and case sensitive: "GSM" and the empty string both count as not dial-up.
    const std::pair<const char*, bool> cases[] = {
        {"gsm", true},
        {"cdma", true},
        {"pppoe", true},
        {"bluetooth", true},
        {"802-3-ethernet", false},
        {"802-11-wireless", false},
        {"vpn", false},
        {"", false},
        {"GSM", false},
    };
    for (const auto& [type, dialUp] : cases)
        EXPECT_EQ(Platform::isDialUpType(QString::fromLatin1(type)), dialUp) << type;
}

TEST(RasConnection, NoBusMeansNotAvailable) {
    // The socket path does not exist, so this connection never connects. The name lets it be
    // removed afterwards.
    const QDBusConnection bus =
        QDBusConnection::connectToBus("unix:path=/nonexistent/ornitrax-bus", "ornitrax-nobus");
    EXPECT_FALSE(Platform::rasAvailableOn(bus));
    Platform::hangUpAllOn(bus);  // does nothing, says nothing
    QDBusConnection::disconnectFromBus("ornitrax-nobus");
}

TEST(RasConnection, SystemAnswerIsStable) {
    // Whatever this machine has, the answer is remembered and hanging up never fails.
    const bool first = Platform::RasAvailable();
    // A second call must give the same answer as the first.
    EXPECT_EQ(Platform::RasAvailable(), first);
    if (!first)
        Platform::HangUpAll();
}

}  // namespace
