#pragma once

#include <map>

#include "rtmfp/core/crypto_adapter.h"
#include "rtmfp/core/types.h"
#include "rtmfp/util/sockaddr.h"

namespace qf::rtmfp {

/// Holds an instance's sessions by ID, and finds them by tag, endpoint discriminator (EPD) and address. A session takes
/// itself out of these indexes before it gives up its ID; a removal only counts while the entry names that session.
class SessionTable {
public:
    SessionTable();
    ~SessionTable();

    const List<Ref<Session>>& all() const { return sessions_; }
    SessionID add(Ref<Session> session);
    void remove(SessionID id);
    Session* sessionForID(SessionID id) const;

    /// Gives an opening session a random tag that no other has.
    std::optional<Data> newTag(Session& session, ICryptoAdapter& crypto);
    void removeTag(const Session& session, const Data& tag);
    Session* sessionForTag(Bytes tag) const;
    /// The session whose handshake is trying that address.
    Session* findOpeningSessionTo(const Sockaddr& address) const;

    void setOpeningSessionForEPD(const Data& epd, Session& session) { openingByEPD_[epd] = &session; }
    void removeOpeningSessionForEPD(const Data& epd, const Session& session);
    Session* openingSessionForEPD(const Data& epd) const;

    /// The rest are about open sessions.
    void addSessionForEPD(const Data& epd, Session& session) { byEPD_.emplace(epd, &session); }
    void removeSessionForEPD(const Data& epd, const Session& session);
    /// The oldest, where there are several.
    Session* sessionForEPD(const Data& epd) const;

    void setSessionForAddress(const Sockaddr& address, Session& session) { byAddress_[address] = &session; }
    void removeSessionForAddress(const Sockaddr& address, const Session& session);
    Session* sessionForAddress(const Sockaddr& address) const;

    /// By EPD when there is one, else by the first address that has a session.
    Session* findSession(const std::optional<Data>& epd, std::span<const Sockaddr> addresses) const;
    /// Of those that wait for no answer, the one that has been silent longest.
    Session* findIdlestSession() const;

private:
    List<Ref<Session>> sessions_;
    std::map<Data, Session*> byTag_;
    std::map<Data, Session*> openingByEPD_;
    std::multimap<Data, Session*> byEPD_;
    std::map<Sockaddr, Session*> byAddress_;
};

}  // namespace qf::rtmfp
