// An inhibitor of logind lasts for as long as the descriptor that it handed out stays open.

#include "platform/sleep_prevention.h"

#include <gio/gunixfdlist.h>

#include "platform/descriptor.h"
#include "platform/posix/glib_handles.h"

namespace qf::platform {
namespace {

constexpr int kAnswerMilliseconds = 5000;

/// A connection of our own: the one that GIO shares would end the process when the bus goes away.
GlibHandle<GDBusConnection> connectToSystemBus() {
    const GlibHandle<char, g_free> address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
    if (!address) return nullptr;
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    return GlibHandle<GDBusConnection>(
        g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, nullptr));
}

Descriptor takeInhibitor(const char* what, const std::string& application) {
    const auto bus = connectToSystemBus();
    if (!bus) return {};
    const GlibHandle<char, g_free> who(g_utf8_make_valid(application.c_str(), -1));
    GUnixFDList* received = nullptr;
    const GlibHandle<GVariant, g_variant_unref> answer(g_dbus_connection_call_with_unix_fd_list_sync(
        bus.get(), "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
        g_variant_new("(ssss)", what, who.get(), "Work is in progress", "block"), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, kAnswerMilliseconds, nullptr, &received, nullptr, nullptr));
    const GlibHandle<GUnixFDList> descriptors(received);
    if (!answer || !descriptors) return {};
    return Descriptor(g_unix_fd_list_get(descriptors.get(), 0, nullptr));
}

}  // namespace

void keepAwake(KeepAwake what, const std::string& application) {
    thread_local Descriptor inhibitor;
    // The new inhibitor is taken before the old one goes, so that sleep finds no gap.
    switch (what) {
        case KeepAwake::nothing: inhibitor = {}; break;
        case KeepAwake::system: inhibitor = takeInhibitor("sleep", application); break;
        case KeepAwake::systemAndDisplay: inhibitor = takeInhibitor("sleep:idle", application); break;
    }
}

}  // namespace qf::platform
