// A session's part in the handshake. Steps that need keys run as deferred work, outside the packet that caused them.

#include "rtmfp/core/instance.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {
namespace {

constexpr Duration kOpenTimeout = 95'000;
/// The pause after each try is this much longer than the one before.
constexpr Duration kRetryStep = 1500;
constexpr size_t kMostRedirectCandidates = 24;
constexpr size_t kMostKeptPackets = 12;

}  // namespace

bool Session::hasFarCertificate(const Certificate& certificate) const {
    return farCertificate_ && instance_.cryptoAdapter().certificatesEqual(*farCertificate_, certificate);
}

bool Session::certificateMatchesEPD(Bytes epd) const {
    return farCertificate_ && instance_.cryptoAdapter().certificateMatchesEPD(epd, *farCertificate_);
}

bool Session::startOpening(std::optional<Data> epd) {
    auto tag = instance_.sessions().newTag(*this, instance_.cryptoAdapter());
    if (!tag) {
        close(CloseReason::abort);
        return false;
    }
    state_ = State::opening;
    isInitiator_ = true;
    tag_ = std::move(*tag);
    epd_ = std::move(epd);
    if (epd_) instance_.sessions().setOpeningSessionForEPD(*epd_, *this);
    openTimer_ = instance_.scheduleMethod(this, &Session::onOpenTimeout, kOpenTimeout);
    return true;
}

void Session::onOpenTimeout(Time) {
    close(CloseReason::abort);
}

ScopedTimer Session::repeatStartupChunk(ChunkType type, Data payload, const Path& destination, Duration firstDelay) {
    const NoSessionItem item{type, std::move(payload), destination};
    return instance_.scheduleCallbackTimer(firstDelay, 0, [this, item, tries = 0u](Timer& timer, Time now) mutable {
        instance_.queueChunk(item);
        timer.setNextFireTime(now + ++tries * kRetryStep);
    });
}

void Session::addCandidateAddress(const Sockaddr& address, Duration firstDelay) {
    if (state_ != State::opening || hasCandidateAddress(address)) return;
    const IHello hello{epd_ ? Bytes(*epd_) : Bytes(), tag_};
    helloTimers_[address] =
        repeatStartupChunk(ChunkType::iHello, hello.encode(), {address, kEveryInterface}, firstDelay);
}

bool Session::onRedirect(const Redirect& redirect, const Sockaddr& source) {
    if (state_ != State::opening) return false;
    for (const Sockaddr& address : redirect.destinations.empty() ? std::vector{source} : redirect.destinations) {
        if (helloTimers_.size() < kMostRedirectCandidates) addCandidateAddress(address, 0);
    }
    return true;
}

bool Session::onRHello(const RHello& hello, const Path& source) {
    if (state_ != State::opening) return false;
    ICryptoAdapter& crypto = instance_.cryptoAdapter();
    const auto certificate = crypto.importCertificate(hello.certificate);
    if (!certificate) return false;
    if (epd_ && crypto.certificateBytes(*certificate) != *epd_) {
        if (!crypto.certificateMatchesEPD(*epd_, *certificate)) return false;
        epdReplaceable_ = true;
    }
    instance_.postWork([self = Ref<Session>(this), cookie = toData(hello.cookie), peer = *certificate, source] {
        self->adoptResponder(cookie, peer, source);
    });
    return true;
}

void Session::adoptResponder(const Data& cookie, const Certificate& certificate, const Path& source) {
    ICryptoAdapter& crypto = instance_.cryptoAdapter();
    if (state_ != State::opening || !crypto.acceptKeying(certificate)) return;
    auto keying = crypto.createInitiatorKey(certificate);
    if (!keying) return;

    key_ = std::move(keying->key);
    ownComponent_ = std::move(keying->component);
    cookie_ = cookie;
    farCertificate_ = certificate;
    peer_ = source;
    if (!epd_ || epdReplaceable_) identifyResponder();
    if (state_ != State::opening) return;

    state_ = State::keying;
    helloTimers_.clear();
    startIIKeyingRetries();
}

/// Now that the peer has a name, flows may find that they belong here, or on a session that is already open to it.
void Session::identifyResponder() {
    SessionTable& sessions = instance_.sessions();
    if (epd_) sessions.removeOpeningSessionForEPD(*epd_, *this);
    epd_ = instance_.cryptoAdapter().certificateBytes(*farCertificate_);

    Session* other = sessions.sessionForEPD(*epd_);
    if (!other && !sessions.openingSessionForEPD(*epd_)) sessions.setOpeningSessionForEPD(*epd_, *this);

    // Counted as a flow, so that the session does not end before every flow has chosen.
    flowAdded();
    instance_.offerSessionToFlows(*this, other);
    flowRemoved();
}

void Session::startIIKeyingRetries() {
    ICryptoAdapter& crypto = instance_.cryptoAdapter();
    Data payload = IIKeying{sessionID_, cookie_, crypto.getOwnCertificate(), ownComponent_}.encode();
    appendBytes(payload, crypto.getKeyingExtra(payload));
    keyingTimer_ = repeatStartupChunk(ChunkType::iIKeying, std::move(payload), peer_, 0);
}

bool Session::onRHelloCookieChange(Bytes payload) {
    const auto change = CookieChange::parse(payload);
    if (state_ != State::keying || !cookieChangeAllowed_ || !change) return false;
    // Session IDs are easy to guess; only the old cookie shows that the responder sent this.
    if (!bytesEqual(change->oldCookie, cookie_)) return true;

    cookieChangeAllowed_ = false;
    cookie_ = toData(change->newCookie);
    keyingTimer_.cancel();
    instance_.postWork([self = Ref<Session>(this)] {
        if (self->state_ == State::keying) self->startIIKeyingRetries();
    });
    return true;
}

void Session::onUndecodablePacket(Bytes datagram) {
    if (state_ != State::keying) return;
    keptPackets_.push_back(toData(datagram));
    if (keptPackets_.size() > kMostKeptPackets) keptPackets_.pop_front();
}

bool Session::onRIKeying(Bytes payload) {
    if (state_ != State::keying || !RIKeying::parse(payload)) return false;
    cookieChangeAllowed_ = false;
    instance_.postWork([self = Ref<Session>(this), chunk = toData(payload)] { self->completeOpening(chunk); });
    return true;
}

bool Session::checkRIKeying(Bytes payload, const RIKeying& keying) {
    Data signedPart = toData(payload.first(payload.size() - keying.signature.size()));
    appendBytes(signedPart, ownComponent_);
    ICryptoAdapter& crypto = instance_.cryptoAdapter();
    return crypto.acceptCertificate(signedPart, keying.signature, *farCertificate_) &&
           crypto.completeInitiatorKey(*farCertificate_, keying.component, *key_);
}

void Session::completeOpening(Bytes payload) {
    const RIKeying keying = *RIKeying::parse(payload);
    if (state_ != State::keying || !checkRIKeying(payload, keying)) return;

    farSessionID_ = keying.responderSessionID;
    peerComponent_ = toData(keying.component);
    const std::deque<Data> earlyPackets = std::move(keptPackets_);
    endHandshake();
    onOpened();
    for (const Data& datagram : earlyPackets) instance_.onReceivePacket(datagram, peer_.address, peer_.interface);
}

void Session::endHandshake() {
    instance_.sessions().removeTag(*this, std::exchange(tag_, {}));
    if (epd_) instance_.sessions().removeOpeningSessionForEPD(*epd_, *this);
    helloTimers_.clear();
    keyingTimer_.cancel();
    openTimer_.cancel();
    keptPackets_.clear();
}

void Session::acceptIIKeying(const IIKeying& keying, Certificate certificate, Keying ownKeying, const Path& source) {
    farSessionID_ = keying.initiatorSessionID;
    peer_ = source;
    epd_ = instance_.cryptoAdapter().certificateBytes(certificate);
    farCertificate_ = std::move(certificate);
    key_ = std::move(ownKeying.key);
    ownComponent_ = std::move(ownKeying.component);
    peerComponent_ = toData(keying.component);
    sendRIKeying();
    onOpened();
}

bool Session::answerRepeatedIIKeying(const IIKeying& keying, const Certificate& certificate) {
    const bool isSameIIKeying = isOpen() && !isInitiator_ && keying.initiatorSessionID == farSessionID_ &&
                                bytesEqual(keying.component, peerComponent_) && hasFarCertificate(certificate);
    if (isSameIIKeying) sendRIKeying();
    return isSameIIKeying;
}

/// Lasts no longer than the first pause between keyings: a peer that really started over is heard at its next try.
bool Session::mayStillGetRivalKeying() const {
    return isInitiator_ && instance_.getCurrentTime() - openedAt_ < kRetryStep &&
           instance_.cryptoAdapter().compareIdentities(*farCertificate_) < 1;
}

void Session::sendRIKeying() {
    Data payload = RIKeying{sessionID_, ownComponent_}.encode();
    Data signedPart = payload;
    appendBytes(signedPart, peerComponent_);
    appendBytes(payload, instance_.cryptoAdapter().getKeyingExtra(signedPart));
    instance_.queueChunk({ChunkType::rIKeying, std::move(payload), peer_, farSessionID_});
}

void Session::forwardIHello(const ForwardedIHello& forwarded) {
    instance_.queueChunk({ChunkType::forwardedIHello, forwarded.encode(), peer_, farSessionID_, Ref<Session>(this)});
}

bool Session::onForwardedIHello(Bytes payload) {
    if (!isOpen()) return true;
    const auto forwarded = ForwardedIHello::parse(payload);
    return forwarded && instance_.onForwardedIHello(*forwarded);
}

}  // namespace qf::rtmfp
