/*
 * Converts results and discovery events into tables for Lua and sends them through observables.
 * Both first become an AnyMap, which toTransitCargo() turns into a Cargo field by field,
 * descending into nested maps. An operation's result ends its observable through sendResult(),
 * while the delegate only ever sends data, so one observable can carry a long run of events.
 */
#include "zeroconf/bonjour/lua/rx_delegate.h"

namespace qf::zeroconf::bonjour::lua {
namespace {

using qf::lua::Cargo;
using vexor::AnyMap;

// The cast to signed restores the sign of the system's error, so 18446744073709551615 becomes -1
// again. A successful publication with id 5 gives success = true, code = 0, platform_code = 0 and
// data = 5.
AnyMap propertiesOf(const ResultValue& result) {
    AnyMap properties{{"success", result.code == ResultCode::success},
                      {"code", static_cast<long long>(result.code)},
                      {"platform_code", static_cast<long long>(result.platform_code)}};
    if (result.value.has_value()) properties["data"] = result.value;
    return properties;
}

// any_cast matches exact types, so a value must be stored as one of these five; an int or a
// uint16_t would not be recognised. The pointer casts give null on a mismatch, and the last cast
// throws.
Cargo cargoOf(const vexor::any& value) {
    if (const auto* map = std::any_cast<AnyMap>(&value)) return toTransitCargo(*map);
    if (const auto* text = std::any_cast<std::string>(&value)) return Cargo::of(*text);
    if (const auto* number = std::any_cast<double>(&value)) return Cargo::of(*number);
    if (const auto* integer = std::any_cast<long long>(&value)) return Cargo::of(*integer);
    return Cargo::of(vexor::any_cast<bool>(value));
}

class QFBonjourRxDelegate final : public Delegate {
public:
    explicit QFBonjourRxDelegate(Ref<Observable> observable) : observable_(std::move(observable)) {}

    void QFBonjourWillStart() override { send("QFBonjourWillStart"); }
    void QFBonjourDidStart() override { send("QFBonjourDidStart"); }
    void QFBonjourDidNotStart(const ResultValue& result) override {
        send("QFBonjourDidNotStart", propertiesOf(result));
    }
    void QFBonjourWillStop() override { send("QFBonjourWillStop"); }
    void QFBonjourDidStop() override { send("QFBonjourDidStop"); }
    void QFBonjourDidNotStop(const ResultValue& result) override { send("QFBonjourDidNotStop", propertiesOf(result)); }

    void QFBonjourDidPublishService(uint64_t id, const std::string& fullName) override {
        send("QFBonjourDidPublishService", id, {{"name", fullName}});
    }

    void QFBonjourDidStopPublishService(uint64_t id, const ResultValue& result) override {
        send("QFBonjourDidStopPublishService", id, propertiesOf(result));
    }

    void QFBonjourBrowserDidAddService(uint64_t id, const std::string& name, const std::string& type,
                                       const std::string& domain, bool more) override {
        send("QFBonjourBrowserDidAddService", id, {{"name", name}, {"type", type}, {"domain", domain}, {"more", more}});
    }

    void QFBonjourBrowserDidRemoveService(uint64_t id, const std::string& name, const std::string& type,
                                          const std::string& domain, bool more) override {
        send("QFBonjourBrowserDidRemoveService", id,
             {{"name", name}, {"type", type}, {"domain", domain}, {"more", more}});
    }

    void QFBonjourDidResolveService(uint64_t id, const std::string& ip, bool isIPv6, uint16_t port,
                                    const TxtMap& txt) override {
        // The port is widened to long long and the TXT map rebuilt as an AnyMap because cargoOf()
        // knows neither original type.
        send("QFBonjourDidResolveService", id,
             {{"ip", ip},
              {"isIPv6", isIPv6},
              {"port", static_cast<long long>(port)},
              {"txt", AnyMap(txt.begin(), txt.end())}});
    }

private:
    void send(const char* event, AnyMap properties = {}) {
        // Stored as std::string, since cargoOf() does not accept a const char pointer. Set last,
        // the event name replaces any property of the same key.
        properties["event"] = std::string(event);
        observable_->sendData(toTransitCargo(properties));
    }

    // Adds the id, then goes on to the overload above: id 5 and a name give a table with event, id
    // and name.
    void send(const char* event, uint64_t id, AnyMap properties) {
        properties["id"] = static_cast<long long>(id);
        send(event, std::move(properties));
    }

    const Ref<Observable> observable_;
};

}  // namespace

Cargo toTransitCargo(const AnyMap& properties) {
    Cargo cargo;
    cargo.table(static_cast<int>(properties.size()));
    for (const auto& [key, value] : properties) cargo.field(key, cargoOf(value));
    return cargo;
}

void sendResult(Observable& observable, const ResultValue& result) {
    // Returning here keeps "done" from following an error. A success without a value, such as that
    // of sleep, sends "done" alone.
    if (result.code != ResultCode::success) return observable.sendError(toTransitCargo(propertiesOf(result)));
    if (result.value.has_value()) observable.sendData(toTransitCargo(propertiesOf(result)));
    observable.sendDone();
}

// The caller must keep the returned pointer, because a handler that it is added to holds it only
// weakly.
std::shared_ptr<Delegate> makeRxDelegate(Ref<Observable> observable) {
    return std::make_shared<QFBonjourRxDelegate>(std::move(observable));
}

}  // namespace qf::zeroconf::bonjour::lua
