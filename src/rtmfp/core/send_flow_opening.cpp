// How a send flow finds its session. Each candidate is a session in its handshake that counts the flow as one of its
// own.

#include <algorithm>

#include "rtmfp/core/instance.h"
#include "rtmfp/core/send_flow.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {

void SendFlow::open(std::span<const Sockaddr> addresses, Duration firstDelay) {
    if (!isOpening()) return;
    if (Session* session = instance_.sessions().findSession(epd_, addresses)) return bindToSession(*session);

    const auto tryOne = [&](const Sockaddr& address) { return tryAddress(address, firstDelay); };
    const bool started = epd_ ? tryEPD(addresses, firstDelay) : std::all_of(addresses.begin(), addresses.end(), tryOne);
    if (!started && candidateSessions_.empty()) fail();
}

bool SendFlow::tryAddress(const Sockaddr& address, Duration firstDelay) {
    if (address.family() == AddressFamily::none || !candidateAddresses_.insert(address).second) return true;
    Session* session = instance_.sessions().findOpeningSessionTo(address);
    if (!session) session = newOpeningSession();
    if (!session) return false;
    session->addCandidateAddress(address, firstDelay);
    addCandidateSession(*session);
    return true;
}

bool SendFlow::tryEPD(std::span<const Sockaddr> addresses, Duration firstDelay) {
    Session* session = instance_.sessions().openingSessionForEPD(*epd_);
    if (!session) session = newOpeningSession();
    if (!session) return false;
    for (const Sockaddr& address : addresses) {
        if (address.family() != AddressFamily::none) session->addCandidateAddress(address, firstDelay);
    }
    addCandidateSession(*session);
    return true;
}

Session* SendFlow::newOpeningSession() {
    Session* session = instance_.newSession();
    return session && session->startOpening(epd_) ? session : nullptr;
}

bool SendFlow::isCandidate(const Session& session) const {
    return std::find(candidateSessions_.begin(), candidateSessions_.end(), &session) != candidateSessions_.end();
}

bool SendFlow::namesPeerOf(const Session& session) const {
    return epd_ && session.certificateMatchesEPD(*epd_);
}

void SendFlow::addCandidateSession(Session& session) {
    if (isCandidate(session)) return;
    candidateSessions_.emplace_back(&session);
    session.flowAdded();
}

void SendFlow::considerSession(Session& session, Session* other) {
    if (!isOpening()) return;
    const bool wanted = isCandidate(session) || (epd_ && epd_ == session.epd()) || namesPeerOf(session) ||
                        candidateAddresses_.contains(session.peerAddress());
    if (!wanted) return;

    if (session.isOpen()) return bindToSession(session);
    if (other && other->isOpen() && (isCandidate(*other) || namesPeerOf(*other))) return bindToSession(*other);
    addCandidateSession(session);
    dropCandidateSessions(&session);
}

void SendFlow::bindToSession(Session& session) {
    session.flowAdded();
    session_ = Ref<Session>(&session);
    flowID_ = session.addSendFlow(*this);
    stopOpening();
    postWritableNotice();
}

void SendFlow::stopOpening() {
    candidateAddresses_.clear();
    dropCandidateSessions(nullptr);
    instance_.removeOpeningFlow(*this);
}

void SendFlow::dropCandidateSessions(const Session* except) {
    safeForEach(candidateSessions_, [&](const Ref<Session>& session) {
        if (session != except && std::erase(candidateSessions_, session) > 0) session->flowRemoved();
    });
}

void SendFlow::removeCandidateSession(Session& session) {
    if (std::erase(candidateSessions_, &session) > 0 && candidateSessions_.empty()) fail();
}

}  // namespace qf::rtmfp
