#pragma once
// Dial-up connections, through NetworkManager on the system D-Bus. The crawl hangs them up
// at the end of a search when AutoHangup is set; the options dialog offers that setting only
// when the service is there.
//
// Without a system bus or without NetworkManager the service is simply not available: no
// message, and each bus call gives up after a few hundred milliseconds, so start-up is never
// held up. Results and errors of the hang-up calls are ignored.

class QDBusConnection;
class QString;

namespace Platform {

// Whether NetworkManager answers on the system bus; asked once, then remembered.
bool RasAvailable();

// Deactivates every active dial-up connection (modem, PPPoE, Bluetooth) when the service
// is available.
void HangUpAll();

// The same on a given bus, for tests.
bool rasAvailableOn(const QDBusConnection& bus);
void hangUpAllOn(const QDBusConnection& bus);

// True for NetworkManager connection types that dial: "gsm", "cdma", "pppoe", "bluetooth".
bool isDialUpType(const QString& type);

}  // namespace Platform
