/*
 * Writes and reads the join and membership messages, both made of option lists. A join is one
 * list, which may simply stop with the message. A membership message has a header list that must
 * end in a marker, then records, each with an EPD, an age and a marked list of its own. Options of
 * unknown type are skipped, and a membership message that breaks off keeps its sound part, with
 * `extent` telling how far that goes.
 */
#include "rtmfp/group/main_messages.h"

#include "rtmfp/group/messages.h"

namespace qf::rtmfp {
namespace {

enum JoinOption : uint64_t { kGroupID = 0, kProof = 1, kAddressee = 3 };
enum MembershipOption : uint64_t { kWantsReply = 0, kAddresses = 10, kReportedAddress = 13, kOverConnected = 15 };

constexpr uint8_t kEndOfOptions = 0;

/// fe80::/10, which means nothing to a member on another link.
bool isLinkLocal(const Sockaddr& address) {
    const Bytes bytes = address.addressBytes();
    // Ten bits decide: the whole first byte and the top two of the second, so fe80 to febf match.
    return address.family() == AddressFamily::ipv6 && bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80;
}

void appendAddresses(Data& out, uint64_t option, std::span<const Sockaddr> addresses) {
    Data value;
    for (const Sockaddr& address : addresses) address.encode(value);
    // An empty list still writes its option, so the reader can tell "no addresses" from "nothing
    // said".
    appendOption(out, option, value);
}

// Addresses before a malformed one stay in the vector, so the caller decides whether they count.
bool readAddresses(Bytes value, std::vector<Sockaddr>& addresses) {
    for (ByteReader in(value); !in.atEnd();) {
        const auto address = Sockaddr::decode(in);
        if (!address) return false;
        addresses.push_back(*address);
    }
    return true;
}

bool readHeaderOption(MembershipMessage& message, uint64_t type, Bytes value) {
    switch (type) {
        case kWantsReply: message.wantsReply = true; break;
        case kOverConnected: message.overConnected = true; break;
        case kAddresses:
            // Created even for an empty value. If the option comes again, its addresses are added
            // to the earlier ones, whereas a repeated reported address replaces the last.
            if (!message.senderAddresses) message.senderAddresses.emplace();
            return readAddresses(value, *message.senderAddresses);
        case kReportedAddress: {
            ByteReader in(value);
            const auto address = Sockaddr::decode(in);
            if (!address) return false;
            message.reportedAddress = address;
        }
    }
    return true;
}

std::optional<MembershipMessage::Record> readRecord(ByteReader& in) {
    const auto epd = parseField(in);
    const auto age = epd ? parseVLU32(in) : std::nullopt;
    if (!age) return std::nullopt;

    MembershipMessage::Record record{*epd, *age};
    const auto end = readOptions(
        in, [&](uint64_t type, Bytes value) { return type != kAddresses || readAddresses(value, record.addresses); });
    // Running out of bytes isn't enough here, as it is for a join: without its marker a record may
    // have been cut short, and it is dropped whole.
    if (end != OptionListEnd::marker) return std::nullopt;
    std::erase_if(record.addresses, isLinkLocal);
    return record;
}

// Taken by value, since the link-local addresses are erased from it before it is written.
void appendRecord(Data& out, MembershipMessage::Record record) {
    appendField(out, record.epd);
    appendVLU(out, record.age);
    std::erase_if(record.addresses, isLinkLocal);
    appendAddresses(out, kAddresses, record.addresses);
    out.push_back(kEndOfOptions);
}

}  // namespace

std::optional<JoinMessage> JoinMessage::parse(Bytes message) {
    ByteReader in(message);
    if (readMessageType<MainMessage>(in) != MainMessage::join) return std::nullopt;

    JoinMessage join;
    bool namesGroup = false;
    const auto end = readOptions(in, [&](uint64_t type, Bytes value) {
        // Presence is noted apart from the value, because an empty group ID would otherwise look
        // like a missing one.
        namesGroup |= type == kGroupID;
        if (type == kGroupID) join.groupID = value;
        if (type == kProof) join.proof = value;
        if (type == kAddressee) join.addressee = value;
        return true;
    });
    if (end == OptionListEnd::malformed || !namesGroup) return std::nullopt;
    return join;
}

Data JoinMessage::encode() const {
    Data out = makeMessage(MainMessage::join);
    appendOption(out, kGroupID, groupID);
    if (proof) appendOption(out, kProof, *proof);
    if (addressee) appendOption(out, kAddressee, *addressee);
    return out;
}

MembershipMessage MembershipMessage::parse(Bytes payload) {
    ByteReader in(payload);
    MembershipMessage message{.extent = Extent::partOfHeader};
    const auto end =
        readOptions(in, [&](uint64_t type, Bytes value) { return readHeaderOption(message, type, value); });
    // A header that ends without its marker stays `partOfHeader`, even if each of its options was
    // well formed.
    if (end != OptionListEnd::marker) return message;

    message.extent = Extent::header;
    while (!in.atEnd()) {
        auto record = readRecord(in);
        // If the third record is faulty, the first two are returned with extent `header`. Nothing
        // after the fault is tried, as there is no telling where the next record begins.
        if (!record) return message;
        message.records.push_back(std::move(*record));
    }
    message.extent = Extent::whole;
    return message;
}

Data MembershipMessage::encode() const {
    Data out = makeMessage(MainMessage::membership);
    if (wantsReply) appendOption(out, kWantsReply, {});
    if (overConnected) appendOption(out, kOverConnected, {});
    if (reportedAddress) appendAddresses(out, kReportedAddress, {&*reportedAddress, 1});
    if (senderAddresses) appendAddresses(out, kAddresses, *senderAddresses);
    // Needed even when no option was written, since it divides the header from the records.
    out.push_back(kEndOfOptions);
    for (const Record& record : records) appendRecord(out, record);
    return out;
}

}  // namespace qf::rtmfp
