/*
 * Turns handshake payloads into structs and back. Parsing copies no field bytes: the structs hold
 * views, so the payload must outlive them. Most chunks go through one pair of helpers, which keeps
 * the field order of parse and encode alike. Chunks that carry addresses walk the bytes
 * themselves, and a payload that breaks off early gives no chunk at all.
 */
#include "rtmfp/core/handshake_chunks.h"

namespace qf::rtmfp {
namespace {

/// Most of these payloads are some length-prefixed fields, and then one that takes the rest.
Data withFields(Data payload, std::initializer_list<Bytes> fields, Bytes rest) {
    for (const Bytes field : fields) appendField(payload, field);
    // The last field carries no length, so nothing can follow it. A 3-byte epd and a 16-byte tag
    // become a length, 3 bytes, and then 16 bare bytes.
    appendBytes(payload, rest);
    return payload;
}

// Fields before a missing one have already been written when this returns false, so the caller
// must drop its chunk. An empty rest is accepted. The reader is a copy, so the caller's own does
// not advance.
bool parseFields(ByteReader in, std::initializer_list<Bytes*> fields, Bytes& rest) {
    for (Bytes* field : fields) {
        const auto bytes = parseField(in);
        if (!bytes) return false;
        *field = *bytes;
    }
    rest = in.rest();
    return true;
}

Data encodeSessionID(SessionID id) {
    Data bytes;
    appendLittleEndian32(bytes, id);
    return bytes;
}

void appendDestination(Data& out, Sockaddr address) {
    // The address is a copy, so the caller's keeps its origin. On the wire each destination is
    // marked as observed.
    address.setOrigin(AddressOrigin::observed);
    address.encode(out);
}

std::optional<Sockaddr> parseDestination(ByteReader& in) {
    auto address = Sockaddr::decode(in);
    // Whatever origin the sender wrote is discarded; the receiver cannot tell how the address was
    // learned.
    if (address) address->setOrigin(AddressOrigin::unknown);
    return address;
}

}  // namespace

std::optional<IHello> IHello::parse(Bytes payload) {
    IHello chunk;
    if (!parseFields(ByteReader(payload), {&chunk.epd}, chunk.tag)) return std::nullopt;
    return chunk;
}

Data IHello::encode() const {
    return withFields({}, {epd}, tag);
}

std::optional<ForwardedIHello> ForwardedIHello::parse(Bytes payload) {
    ByteReader in(payload);
    const auto epd = parseField(in);
    // The address sits between the two fields and has no length prefix of its own, so parseFields
    // does not fit. A missing epd leaves the address empty too, and one check covers both
    // failures.
    const auto address = epd ? parseDestination(in) : std::nullopt;
    if (!address) return std::nullopt;
    return ForwardedIHello{{*epd, in.rest()}, *address};
}

Data ForwardedIHello::encode() const {
    Data payload;
    appendField(payload, hello.epd);
    appendDestination(payload, replyAddress);
    appendBytes(payload, hello.tag);
    return payload;
}

std::optional<RHello> RHello::parse(Bytes payload) {
    RHello chunk;
    if (!parseFields(ByteReader(payload), {&chunk.tag, &chunk.cookie}, chunk.certificate)) return std::nullopt;
    return chunk;
}

Data RHello::encode() const {
    return withFields({}, {tag, cookie}, certificate);
}

std::optional<Redirect> Redirect::parse(Bytes payload) {
    ByteReader in(payload);
    const auto tag = parseField(in);
    if (!tag) return std::nullopt;
    Redirect chunk{*tag};
    // No address at all is valid and leaves the list empty. One malformed address rejects the
    // whole chunk, including those already read.
    while (!in.atEnd()) {
        const auto address = parseDestination(in);
        if (!address) return std::nullopt;
        chunk.destinations.push_back(*address);
    }
    return chunk;
}

Data Redirect::encode() const {
    Data payload;
    appendField(payload, tag);
    for (const Sockaddr& address : destinations) appendDestination(payload, address);
    return payload;
}

std::optional<CookieChange> CookieChange::parse(Bytes payload) {
    CookieChange chunk;
    if (!parseFields(ByteReader(payload), {&chunk.oldCookie}, chunk.newCookie)) return std::nullopt;
    return chunk;
}

Data CookieChange::encode() const {
    return withFields({}, {oldCookie}, newCookie);
}

std::optional<IIKeying> IIKeying::parse(Bytes payload) {
    ByteReader in(payload);
    // A payload too short for an ID and one that names kNoSessionID are refused alike, as that ID
    // leads to the startup handler and not to a session.
    IIKeying chunk{in.littleEndian<uint32_t>().value_or(kNoSessionID)};
    if (chunk.initiatorSessionID == kNoSessionID) return std::nullopt;
    if (!parseFields(in, {&chunk.cookie, &chunk.certificate, &chunk.component}, chunk.signature)) return std::nullopt;
    return chunk;
}

Data IIKeying::encode() const {
    // The order matters beyond parsing: the signature covers the encoded bytes before it, so both
    // ends must see them in the same layout.
    return withFields(encodeSessionID(initiatorSessionID), {cookie, certificate, component}, signature);
}

std::optional<RIKeying> RIKeying::parse(Bytes payload) {
    ByteReader in(payload);
    const auto id = in.littleEndian<uint32_t>();
    if (!id) return std::nullopt;
    RIKeying chunk{*id};
    if (!parseFields(in, {&chunk.component}, chunk.signature)) return std::nullopt;
    return chunk;
}

Data RIKeying::encode() const {
    return withFields(encodeSessionID(responderSessionID), {component}, signature);
}

}  // namespace qf::rtmfp
