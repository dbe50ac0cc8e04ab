// The shape that group messages share: a type byte, then numbers, bytes or options.

#pragma once

#include "rtmfp/util/data.h"

namespace qf::rtmfp {

enum class MainMessage : uint8_t {
    join = 1,
    hello = 2,
    membership = 10,
    pruneCheck = 12,
    notParticipating = 14,
    participating = 15,
};

enum class SwarmMessage : uint8_t {
    have = 16,
    haveNoLonger = 17,
    interested = 20,
    notInterested = 21,
    choke = 22,
    unchoke = 23,
    data = 24,
    denied = 25,
    request = 26,
};

enum class MulticastMessage : uint8_t { descriptor = '!', haveMap = '"', pushMap = '#', lowWater = '*', request = '+' };

enum class PostingMessage : uint8_t { announce = '0', giveUp = '9', request = ':', notAvailable = '>' };

template <class Type>
Data makeMessage(Type type, Bytes payload = {}) {
    Data message{static_cast<uint8_t>(type)};
    appendBytes(message, payload);
    return message;
}

template <class Type>
Data makeMessage(Type type, uint64_t number) {
    return makeMessage(type, EncodedVLU(number).bytes());
}

/// An empty message has a type that means nothing.
template <class Type>
Type readMessageType(ByteReader& in) {
    return static_cast<Type>(in.byte().value_or(0));
}

enum class OptionListEnd { marker, endOfBytes, malformed };

/// Hands each option to `visit(type, value)`, which answers false for a malformed value.
template <class Visit>
OptionListEnd readOptions(ByteReader& in, Visit&& visit) {
    while (!in.atEnd()) {
        const auto field = parseField(in);
        if (!field) return OptionListEnd::malformed;
        if (field->empty()) return OptionListEnd::marker;
        ByteReader option(*field);
        const auto type = parseVLU64(option);
        if (!type || !visit(*type, option.rest())) return OptionListEnd::malformed;
    }
    return OptionListEnd::endOfBytes;
}

}  // namespace qf::rtmfp
