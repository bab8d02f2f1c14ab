#!/usr/bin/python3
"""A small client of Ornitrax's automation object on the D-Bus session bus.

    kernel_client.py [URL ...]

Sets two options, adds a pattern to the don't-visit list, queues each URL given on the
command line into the current job and prints the job's counters. When Ornitrax is not
running, the first call starts it (after "ornitrax -regserver"). Needs Debian's
python3-dbus.

Every member of the object is a method or a property of the interface zavrik.Ikernel at
/kernel; a property can also be read and written with Get<Name> and Set<Name>. A failed
member answers a D-Bus error whose message is the program's own ("Parameter cannot be
less than 1", "Search engine have not been initialized.  Use the 'New' procedure
before", ...).
"""

import sys

try:
    import dbus
except ImportError:
    sys.stderr.write("kernel_client.py needs python3-dbus (apt install python3-dbus)\n")
    sys.exit(3)

SERVICE = "zavrik.kernel"
PATH = "/kernel"
INTERFACE = "zavrik.Ikernel"


def counters(kernel):
    """The job's figures, or the reason there are none."""
    try:
        return "visited %d, pending %d, e-mails %d" % (
            kernel.GetVisitedCount(), kernel.GetPendingUrlCount(), kernel.GetEmailCount())
    except dbus.DBusException as e:
        return "no job: " + e.get_dbus_message()


def main(urls):
    bus = dbus.SessionBus()
    kernel = dbus.Interface(bus.get_object(SERVICE, PATH), INTERFACE)
    props = dbus.Interface(bus.get_object(SERVICE, PATH), "org.freedesktop.DBus.Properties")

    kernel.SetOptionsMaxThreads(4)
    props.Set(INTERFACE, "OptionsMaxLevel", dbus.Int32(2))
    print("threads %d, max level %d" % (
        kernel.GetOptionsMaxThreads(), props.Get(INTERFACE, "OptionsMaxLevel")))
    try:
        kernel.SetOptionsMaxThreads(0)
    except dbus.DBusException as e:
        print("refused: " + e.get_dbus_message())

    kernel.OptionsDontVisitListAdd("*/logout*")
    print("encoded: " + kernel.EncodePostParameters("name=Ann Lee&page=/x"))

    for url in urls:
        try:
            kernel.AddUrlToPending(url, dbus.Int16(0), dbus.Int16(1), dbus.Int16(0))
            print("queued " + url)
        except dbus.DBusException as e:
            print("not queued %s: %s" % (url, e.get_dbus_message()))
    print(counters(kernel))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
