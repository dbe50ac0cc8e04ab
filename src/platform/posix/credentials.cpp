// Credentials are items of the Secret Service, found by their attribute "target".

#include "platform/credentials.h"

#include <libsecret/secret.h>

#include "platform/posix/glib_handles.h"
#include "platform/result.h"

namespace qf::platform {
namespace {

using Attributes = GlibHandle<GHashTable, g_hash_table_unref>;
using Secret = GlibHandle<SecretValue, secret_value_unref>;

const SecretSchema kSchema = {
    .name = "com.vexor.quendal.Credential",
    .flags = SECRET_SCHEMA_NONE,
    .attributes = {{"target", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}},
};

void freeItems(GList* items) {
    g_list_free_full(items, g_object_unref);
}

Attributes attributesOf(const std::string& target) {
    return Attributes(secret_attributes_build(&kSchema, "target", target.c_str(), nullptr));
}

/// A connection for one call. libsecret's shared one keeps a session that a restarted service no longer knows.
Result<GlibHandle<SecretService>> openService() {
    const GlibHandle<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return std::errc::connection_refused;
    // Left to itself, GIO ends the process when the bus goes away.
    g_dbus_connection_set_exit_on_close(bus.get(), false);

    GlibHandle<SecretService> service(
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr));
    if (!service) return std::errc::connection_refused;
    return service;
}

/// Frees the error. There is none when the user has declined to unlock the store.
std::error_code takeError(GError* error) {
    const GlibHandle<GError, g_error_free> owner(error);
    const bool locked = !error || g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED);
    return std::make_error_code(locked ? std::errc::permission_denied : std::errc::io_error);
}

}  // namespace

std::error_code storeCredential(const std::string& target, const std::string& user, std::string_view secret) {
    const auto service = openService();
    if (!service) return service.error();
    const Attributes attributes(
        secret_attributes_build(&kSchema, "target", target.c_str(), "user", user.c_str(), nullptr));
    const Secret value(secret_value_new(secret.empty() ? "" : secret.data(), static_cast<gssize>(secret.size()),
                                        "application/octet-stream"));
    GError* error = nullptr;
    const bool stored = secret_service_store_sync(service->get(), &kSchema, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                  target.c_str(), value.get(), nullptr, &error);
    return stored ? std::error_code() : takeError(error);
}

std::optional<std::string> findCredential(const std::string& target) {
    const auto service = openService();
    if (!service) return std::nullopt;
    const Secret value(
        secret_service_lookup_sync(service->get(), &kSchema, attributesOf(target).get(), nullptr, nullptr));
    if (!value) return std::nullopt;
    gsize length = 0;
    const char* bytes = secret_value_get(value.get(), &length);
    return std::string(bytes, bytes + length);
}

std::error_code removeCredential(const std::string& target) {
    const auto service = openService();
    if (!service) return service.error();

    // libsecret's own clearing call passes over locked items in silence.
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
    GError* error = nullptr;
    const GlibHandle<GList, freeItems> items(
        secret_service_search_sync(service->get(), &kSchema, attributesOf(target).get(), flags, nullptr, &error));
    if (error) return takeError(error);
    for (const GList* item = items.get(); item; item = item->next) {
        if (!secret_item_delete_sync(static_cast<SecretItem*>(item->data), nullptr, &error)) return takeError(error);
    }
    return {};
}

}  // namespace qf::platform
