// The responder's side of the handshake. It keeps no state until a cookie has proved the initiator's address.

#include "rtmfp/core/instance.h"
#include "rtmfp/core/session.h"

namespace qf::rtmfp {
namespace {

/// A cookie is good for the period in which it was made and for the next.
constexpr uint32_t kCookiePeriodSeconds = 75;

}  // namespace

Data Instance::hashWithSecret(Data bytes) const {
    // With the secret mixed in, a cookie can be computed again when it comes back and needn't be
    // stored.
    appendBytes(bytes, cookieSecret_);
    return crypto_.hash(bytes);
}

// The hash covers the period, the address and the port, but not the interface. The age counts
// periods backwards: a cookie made at second 149 belongs to period 1, still matches with age 1 at
// second 224 (period 2), and no longer matches at 225 (period 3).
Data Instance::makeCookie(const Sockaddr& address, uint32_t age) const {
    Data subject;
    appendLittleEndian32(subject, secondsCounter_ / kCookiePeriodSeconds - age);
    appendBytes(subject, address.addressBytes());
    appendLittleEndian32(subject, address.port());

    Data cookie = hashWithSecret(std::move(subject));
    appendBytes(cookie, cookieTail_);
    return cookie;
}

// The tail stands outside the hash, so it marks a cookie as this instance's even when the period
// or the address no longer fits. It says nothing about the sender's address. The length is
// compared first because last() needs that many bytes.
bool Instance::isOwnCookie(Bytes cookie) const {
    return cookie.size() == crypto_.hashLength() + cookieTail_.size() &&
           bytesEqual(cookie.last(cookieTail_.size()), cookieTail_);
}

bool Instance::onIHello(const IHello& hello, const Path& source) {
    if (shuttingDown_) return false;
    if (!crypto_.isEPDForSelf(hello.epd)) {
        api_.onUnmatchedIHello(hello.epd, hello.tag, source.address, source.interface);
    } else if (!std::exchange(datagramGotRHello_, true)) {
        // The source may be forged: a datagram full of hellos must not become a flood aimed at it.
        sendRHello(hello.tag, source);
    }
    return true;
}

bool Instance::onForwardedIHello(const ForwardedIHello& forwarded) {
    if (shuttingDown_) return false;
    // A hello for someone else is dropped without a report, but the chunks after it are still
    // read.
    if (!crypto_.isEPDForSelf(forwarded.hello.epd)) return true;

    // The forwarded hello doesn't tell which interface reaches the initiator, so the reply is
    // queued on every one.
    const Path initiator{forwarded.replyAddress, kEveryInterface};
    switch (settings.forwardedHelloMode) {
        case ForwardedHelloMode::answer: sendRHello(forwarded.hello.tag, initiator); break;
        case ForwardedHelloMode::redirect: sendRedirect(forwarded.hello.tag, initiator); break;
        case ForwardedHelloMode::ignore: break;
    }
    return true;
}

void Instance::sendRHello(Bytes tag, const Path& destination) {
    queueChunk({ChunkType::rHello,
                RHello{tag, makeCookie(destination.address, 0), crypto_.getOwnCertificate()}.encode(), destination});
}

void Instance::sendRedirect(Bytes tag, const Path& destination) {
    queueChunk({ChunkType::redirect, Redirect{tag}.encode(), destination});
}

// Accepts the cookies of the current and the previous period. An outdated one, or one made for
// another address, is answered with a fresh cookie, but the keying is still refused: it has to
// come again with the new cookie. A foreign cookie gets no answer.
bool Instance::checkCookie(const IIKeying& keying, const Path& source) {
    const Data current = makeCookie(source.address, 0);
    if (bytesEqual(keying.cookie, current) || bytesEqual(keying.cookie, makeCookie(source.address, 1))) return true;
    if (isOwnCookie(keying.cookie)) {
        // The item carries no session, so the chunk goes in a startup packet under the default
        // key, addressed to the initiator's session ID.
        queueChunk({ChunkType::cookieChange, CookieChange{keying.cookie, current}.encode(), source,
                    keying.initiatorSessionID});
    }
    return false;
}

bool Instance::onIIKeying(Bytes payload, const Path& source) {
    const auto keying = IIKeying::parse(payload);
    // The cookie comes before the certificate, so that no work on certificates or keys is done for
    // an unproved address.
    if (!keying || shuttingDown_ || !checkCookie(*keying, source)) return false;
    const auto certificate = crypto_.importCertificate(keying->certificate);
    // Zero means that the peer shows this instance's own identity, as when it has reached itself.
    if (!certificate || crypto_.compareIdentities(*certificate) == 0) return false;

    if (Session* existing = sessions_.sessionForAddress(source.address)) {
        if (existing->answerRepeatedIIKeying(*keying, *certificate)) return true;
        if (!existing->hasFarCertificate(*certificate)) return false;
    }
    // Bytes is only a view, so the queued work takes its own copy of the chunk and parses it
    // again. The signature check and the key making wait until then.
    postWork([this, chunk = toData(payload), peer = *certificate, source] { admitInitiator(chunk, peer, source); });
    return true;
}

std::optional<Keying> Instance::makeResponderKey(Bytes payload, const IIKeying& keying,
                                                 const Certificate& certificate) {
    // The signature ends the chunk and covers all that precedes it: with 300 bytes and a signature
    // of 64, the first 236 are signed.
    const Bytes signedPart = payload.first(payload.size() - keying.signature.size());
    if (!crypto_.acceptKeying(certificate) || !crypto_.acceptCertificate(signedPart, keying.signature, certificate)) {
        return std::nullopt;
    }
    return crypto_.createResponderKey(certificate, keying.component);
}

// Runs some time after onIIKeying, so shutdown and existing sessions are looked at again. Two
// copies of one chunk may both have been queued before the first made its session. The parse can't
// fail, as the same bytes have passed it before.
void Instance::admitInitiator(Bytes payload, const Certificate& certificate, const Path& source) {
    const IIKeying keying = *IIKeying::parse(payload);
    auto ownKeying = makeResponderKey(payload, keying, certificate);
    if (!ownKeying || shuttingDown_) return;

    if (Session* existing = sessions_.sessionForAddress(source.address)) {
        if (existing->answerRepeatedIIKeying(keying, certificate) || !existing->hasFarCertificate(certificate)) return;
        if (existing->mayStillGetRivalKeying()) return;
        // The peer has started over.
        existing->close(CloseReason::abort);
    }

    // When both ends open at once, their identities decide which handshake goes on.
    const Ref<Session> rival(sessions_.findOpeningSessionTo(source.address));
    // The two ends see opposite signs, so one gives way and the other carries on. With
    // NullCryptoAdapter and hashes of 5 here and 9 at the peer, this end gets 4 and admits the
    // peer, while the peer gets -4 and refuses this end's keying.
    if (rival && crypto_.compareIdentities(certificate) < 1) return;
    const bool replacesRival =
        rival && rival->state() == Session::State::keying && rival->hasFarCertificate(certificate);

    Session* session = newSession();
    if (!session) return;
    session->acceptIIKeying(keying, certificate, std::move(*ownKeying), source);
    // The rival goes last: if no new session could be made, the own handshake is still there.
    if (replacesRival) rival->close(CloseReason::abort);
}

}  // namespace qf::rtmfp
