// Making send flows, and matching those that are still opening with sessions.

#include "rtmfp/core/instance.h"
#include "rtmfp/core/recv_flow.h"
#include "rtmfp/core/send_flow.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {
namespace {

constexpr size_t kLongestMetadata = 512;
constexpr uint32_t kEPDFlowCapacity = 65536;

}  // namespace

Ref<SendFlow> Instance::openFlow(std::span<const Sockaddr> addresses, std::string_view metadata,
                                 uint32_t bufferCapacity, Priority priority, void* userState) {
    std::optional<Data> anyEndpoint = crypto_.encodeEPD({});
    // An adapter that encodes the empty text as no bytes leaves the flow with no EPD at all, not
    // with an empty one.
    if (anyEndpoint->empty()) anyEndpoint.reset();
    return startOpening(makeFlow(std::move(anyEndpoint), metadata, bufferCapacity, priority, userState), addresses);
}

Ref<SendFlow> Instance::openFlowToEPD(Bytes epd, std::string_view metadata, Priority priority, void* userState) {
    if (epd.empty()) return nullptr;
    return startOpening(makeFlow(toData(epd), metadata, kEPDFlowCapacity, priority, userState), {});
}

Ref<SendFlow> Instance::openReturnFlow(const RecvFlow& incoming, std::string_view metadata, uint32_t bufferCapacity,
                                       Priority priority, void* userState) {
    Session& session = *incoming.session();
    if (&session.instance() != this || !session.isOpen()) return nullptr;
    Ref<SendFlow> flow = makeFlow(std::nullopt, metadata, bufferCapacity, priority, userState);
    if (!flow) return nullptr;
    // A return flow has its session from the start, so it skips startOpening and the list of
    // opening flows.
    flow->bindToSession(session);
    return flow->markAnnounced() ? flow : nullptr;
}

Ref<SendFlow> Instance::makeFlow(std::optional<Data> epd, std::string_view metadata, uint32_t bufferCapacity,
                                 Priority priority, void* userState) {
    // Priorities index Interface::levels_, which has kPriorityCount elements, so a higher one is
    // refused before a flow exists.
    if (shuttingDown_ || priority >= kPriorityCount) return nullptr;
    auto flow = makeRef<SendFlow>(*this, userState, std::move(epd), bufferCapacity, priority);
    return setFlowMetadata(*flow, metadata) ? flow : nullptr;
}

bool Instance::setFlowMetadata(SendFlow& flow, std::string_view text) {
    const auto bytes = metadata_.encodeMetadata(text);
    // The limit counts encoded bytes, not characters: 512 pass, 513 don't. Empty metadata succeeds
    // without adding an option.
    if (!bytes || bytes->size() > kLongestMetadata) return false;
    return bytes->empty() || flow.addOption(flow_option::kMetadata, *bytes);
}

Ref<SendFlow> Instance::startOpening(Ref<SendFlow> flow, std::span<const Sockaddr> addresses) {
    if (!flow) return nullptr;
    // Listed before open runs, so that a session offered or withdrawn in the meantime reaches this
    // flow too.
    openingFlows_.push_back(flow);
    flow->open(addresses, 0);
    return flow->markAnnounced() ? flow : nullptr;
}

void Instance::removeOpeningFlow(const SendFlow& flow) {
    // Flows are matched by address, and one that isn't listed changes nothing. The list gives up
    // its reference here, so a caller that goes on using the flow needs one of its own.
    std::erase(openingFlows_, &flow);
}

void Instance::offerSessionToFlows(Session& session, Session* other) {
    // Holds the other session, if there is one, until the last flow has seen it, even if a flow
    // lets go of it on the way.
    const Ref<Session> keepOther(other);
    safeForEach(openingFlows_, [&](const Ref<SendFlow>& flow) { flow->considerSession(session, other); });
}

void Instance::withdrawSessionFromFlows(Session& session) {
    safeForEach(openingFlows_, [&](const Ref<SendFlow>& flow) { flow->removeCandidateSession(session); });
}

}  // namespace qf::rtmfp
