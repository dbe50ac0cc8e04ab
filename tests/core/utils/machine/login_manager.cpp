// Plays logind on the system bus. It prints "ready" with its id, then a line for each inhibitor that is taken or
// released.

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The method takes four strings and gives back one file descriptor (h).
constexpr const char* kInterface = R"(<node><interface name="org.freedesktop.login1.Manager"><method name="Inhibit">
    <arg type="s"/><arg type="s"/><arg type="s"/><arg type="s"/><arg type="h" direction="out"/>
</method></interface></node>)";

// Runs once the last write end of an inhibitor's pipe is closed, by a call or by the end of the
// process that held it. G_SOURCE_REMOVE drops the watch along with its descriptor.
gboolean reportRelease(int descriptor, GIOCondition, void* what) {
    std::printf("released %s\n", static_cast<const char*>(what));
    close(descriptor);
    return G_SOURCE_REMOVE;
}

void inhibit(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* arguments,
             GDBusMethodInvocation* call, void*) {
    const char* what = nullptr;
    const char* who = nullptr;
    const char* mode = nullptr;
    // The strings are borrowed from the arguments, not copied; the null skips the third one.
    g_variant_get(arguments, "(&s&s&s&s)", &what, &who, nullptr, &mode);
    std::printf("%s %s for %s\n", mode, what, who);

    int ends[2];
    if (pipe(ends) != 0) _exit(1);
    // The watch outlives this call and its arguments, so it gets an interned copy of the string,
    // which is never freed.
    g_unix_fd_add(ends[0], G_IO_HUP, reportRelease, const_cast<char*>(g_intern_string(what)));
    // The list takes over the write end and closes it when it is freed, so no copy stays here to
    // hold back the hang-up. The 0 in the reply is an index into this list, not a descriptor.
    g_autoptr(GUnixFDList) descriptors = g_unix_fd_list_new_from_array(&ends[1], 1);
    g_dbus_method_invocation_return_value_with_unix_fd_list(call, g_variant_new("(h)", 0), descriptors);
}

void announce(GDBusConnection*, const char*, void*) {
    std::printf("ready %d\n", getpid());
}

}  // namespace

int main() {
    // Line buffering lets a reader at the other end of a pipe see each line at once.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (!bus) return 1;
    const GDBusInterfaceVTable methods = {.method_call = inhibit};
    GDBusInterfaceInfo* interface = g_dbus_node_info_new_for_xml(kInterface, nullptr)->interfaces[0];
    // The object is registered before the name is requested, so whoever sees the name or the
    // "ready" line can already call Inhibit.
    g_dbus_connection_register_object(bus, "/org/freedesktop/login1", interface, &methods, nullptr, nullptr, nullptr);
    g_bus_own_name_on_connection(bus, "org.freedesktop.login1", G_BUS_NAME_OWNER_FLAGS_NONE, announce, nullptr, nullptr,
                                 nullptr);
    g_main_loop_run(g_main_loop_new(nullptr, false));
}
