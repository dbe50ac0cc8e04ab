#include "rtmfp/core/session_table.h"

#include "rtmfp/core/session.h"

namespace qf::rtmfp {
namespace {

constexpr size_t kTagLength = 16;

Session* findIn(const auto& index, const auto& key) {
    const auto [first, beyond] = index.equal_range(key);
    return first == beyond ? nullptr : first->second;
}

void removeFrom(auto& index, const auto& key, const Session& session) {
    for (auto [entry, beyond] = index.equal_range(key); entry != beyond; ++entry) {
        if (entry->second == &session) {
            index.erase(entry);
            return;
        }
    }
}

}  // namespace

SessionTable::SessionTable() = default;
SessionTable::~SessionTable() = default;

SessionID SessionTable::add(Ref<Session> session) {
    return sessions_.appendObject(std::move(session));
}

void SessionTable::remove(SessionID id) {
    sessions_.removeObject(id);
}

Session* SessionTable::sessionForID(SessionID id) const {
    const Ref<Session>* entry = sessions_.objectAtNode(id);
    return entry ? entry->get() : nullptr;
}

std::optional<Data> SessionTable::newTag(Session& session, ICryptoAdapter& crypto) {
    Data tag(kTagLength);
    if (!crypto.randomBytes(tag) || !byTag_.emplace(tag, &session).second) return std::nullopt;
    return tag;
}

void SessionTable::removeTag(const Session& session, const Data& tag) {
    removeFrom(byTag_, tag, session);
}

Session* SessionTable::sessionForTag(Bytes tag) const {
    return findIn(byTag_, toData(tag));
}

Session* SessionTable::findOpeningSessionTo(const Sockaddr& address) const {
    for (const auto& [tag, session] : byTag_) {
        const bool isKeying = session->state() == Session::State::keying;
        if (isKeying ? session->peerAddress() == address : session->hasCandidateAddress(address)) return session;
    }
    return nullptr;
}

void SessionTable::removeOpeningSessionForEPD(const Data& epd, const Session& session) {
    removeFrom(openingByEPD_, epd, session);
}

Session* SessionTable::openingSessionForEPD(const Data& epd) const {
    return findIn(openingByEPD_, epd);
}

void SessionTable::removeSessionForEPD(const Data& epd, const Session& session) {
    removeFrom(byEPD_, epd, session);
}

Session* SessionTable::sessionForEPD(const Data& epd) const {
    return findIn(byEPD_, epd);
}

void SessionTable::removeSessionForAddress(const Sockaddr& address, const Session& session) {
    removeFrom(byAddress_, address, session);
}

Session* SessionTable::sessionForAddress(const Sockaddr& address) const {
    return findIn(byAddress_, address);
}

Session* SessionTable::findSession(const std::optional<Data>& epd, std::span<const Sockaddr> addresses) const {
    if (epd) return sessionForEPD(*epd);
    for (const Sockaddr& address : addresses) {
        if (Session* session = sessionForAddress(address)) return session;
    }
    return nullptr;
}

Session* SessionTable::findIdlestSession() const {
    Session* idlest = nullptr;
    for (const auto& [address, session] : byAddress_) {
        if (session->awaitsAnswer()) continue;
        if (!idlest || timeIsBefore(session->lastActivity(), idlest->lastActivity())) idlest = session;
    }
    return idlest;
}

}  // namespace qf::rtmfp
