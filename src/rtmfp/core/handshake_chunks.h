// The payloads of the handshake chunks. A parsed one points into the bytes that it came from.

#pragma once

#include "rtmfp/core/types.h"
#include "rtmfp/util/sockaddr.h"

namespace qf::rtmfp {

struct IHello {
    static std::optional<IHello> parse(Bytes payload);
    Data encode() const;

    Bytes epd;
    Bytes tag;
};

struct ForwardedIHello {
    static std::optional<ForwardedIHello> parse(Bytes payload);
    Data encode() const;

    IHello hello;
    Sockaddr replyAddress;
};

struct RHello {
    static std::optional<RHello> parse(Bytes payload);
    Data encode() const;

    Bytes tag;
    Bytes cookie;
    Bytes certificate;
};

struct Redirect {
    static std::optional<Redirect> parse(Bytes payload);
    Data encode() const;

    Bytes tag;
    /// None means the sender's own address.
    std::vector<Sockaddr> destinations;
};

struct CookieChange {
    static std::optional<CookieChange> parse(Bytes payload);
    Data encode() const;

    Bytes oldCookie;
    Bytes newCookie;
};

struct IIKeying {
    static std::optional<IIKeying> parse(Bytes payload);
    Data encode() const;

    SessionID initiatorSessionID = kNoSessionID;
    Bytes cookie;
    Bytes certificate;
    Bytes component;
    /// Covers all that comes before it.
    Bytes signature;
};

struct RIKeying {
    static std::optional<RIKeying> parse(Bytes payload);
    Data encode() const;

    SessionID responderSessionID = kNoSessionID;
    Bytes component;
    /// Covers all that comes before it, followed by the initiator's component.
    Bytes signature;
};

}  // namespace qf::rtmfp
