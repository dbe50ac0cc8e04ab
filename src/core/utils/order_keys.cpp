#include "quendal/order_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace qf {
namespace {

using Encoding = QFSortOrderStringsEncoding;
using Result = QFSortOrderStringsResult;

constexpr size_t kFewestDigits = 2;
constexpr size_t kMostDigits = 255;

/// The low and high modes count in this many places, so that a long run of appended keys stays short.
constexpr size_t kStepPlaces = 4;

bool tablesAgree(std::string_view alphabet, const uint8_t* charToDigit) {
    for (size_t digit = 0; digit < alphabet.size(); ++digit) {
        const auto byte = static_cast<uint8_t>(alphabet[digit]);
        if (byte == 0 || charToDigit[byte] != digit) return false;
    }
    for (unsigned byte = 1; byte <= UINT8_MAX; ++byte) {
        const size_t digit = charToDigit[byte];
        if (digit != 0 && digit < alphabet.size() && static_cast<uint8_t>(alphabet[digit]) != byte) return false;
    }
    return charToDigit[0] == 0;
}

/// Makes one key, place by place. It always stands at the place after those that it has made.
class KeyMaker {
public:
    KeyMaker(const Encoding& encoding, QFSortOrderStringsMode mode, size_t bufferSize)
        : encoding_(encoding), maxDigit_(static_cast<unsigned>(encoding.maxDigit)), mode_(mode), size_(bufferSize) {}

    Result between(std::string_view left, std::string_view right) {
        while (place() < std::max(left.size(), right.size())) {
            if (room() == 0) return QFSortOrderStringsResult_tooLong;
            const unsigned low = digitOf(left), high = digitOf(right);
            if (std::max(low, high) > maxDigit_) return QFSortOrderStringsResult_invalidCharacter;
            if (high < low) return QFSortOrderStringsResult_outOfOrder;
            if (high > low + 1) return finishBetween(low, high);
            append(low);
            if (high > low) return after(left);
        }
        return QFSortOrderStringsResult_match;
    }

    Result after(std::string_view left) {
        for (;; append(maxDigit_)) {
            const unsigned digit = digitOf(left);
            if (digit > maxDigit_) return QFSortOrderStringsResult_invalidCharacter;
            if (room() == 0) return QFSortOrderStringsResult_tooLong;
            if (mode_ == QFSortOrderStringsMode_low) {
                if (!atTwoMaxDigits(left)) return step(left, Direction::up);
            } else if (digit < maxDigit_) {
                return finishBetween(digit, maxDigit_ + 1);
            }
        }
    }

    Result before(std::string_view right) {
        if (mode_ != QFSortOrderStringsMode_high) return between("", right);
        if (size_ == 0) return QFSortOrderStringsResult_invalidArguments;
        while (room() > 0 && atTwoMaxDigits(right)) append(maxDigit_);
        const Result result = step(right, Direction::down);
        // Below 0001 there is no step left to take, but there are longer keys.
        return result == QFSortOrderStringsResult_match && room() >= kStepPlaces ? between("", right) : result;
    }

    /// Passes `result` on, and hands the key over if it was made.
    Result deliver(Result result, char* out) const {
        if (result == QFSortOrderStringsResult_success) std::memcpy(out, key_.c_str(), key_.size() + 1);
        return result;
    }

private:
    enum class Direction { up, down };

    size_t place() const { return key_.size(); }
    size_t room() const { return size_ == 0 ? 0 : size_ - 1 - place(); }
    void append(unsigned digit) { key_ += encoding_.alphabet[digit]; }

    unsigned digitOf(std::string_view key, size_t ahead = 0) const {
        return place() + ahead < key.size() ? encoding_.charToDigit[static_cast<uint8_t>(key[place() + ahead])] : 0;
    }

    bool atTwoMaxDigits(std::string_view key) const {
        return digitOf(key) == maxDigit_ && digitOf(key, 1) == maxDigit_;
    }

    Result finishBetween(unsigned low, unsigned high) {
        switch (mode_) {
            case QFSortOrderStringsMode_low: append(low + 1); break;
            case QFSortOrderStringsMode_high: append(high - 1); break;
            default: append(low + (high - low) / 2);
        }
        return QFSortOrderStringsResult_success;
    }

    /// Reads the next few places of `bound` as a number, and ends the key with its nearest neighbour that does not end
    /// in a zero.
    Result step(std::string_view bound, Direction direction) {
        const int64_t base = maxDigit_ + 1;
        int64_t number = 0, limit = 1;
        for (size_t ahead = 0; ahead < std::min(kStepPlaces, room()); ++ahead, limit *= base) {
            const unsigned digit = digitOf(bound, ahead);
            if (digit > maxDigit_) return QFSortOrderStringsResult_invalidCharacter;
            number = number * base + digit;
        }
        do {
            number += direction == Direction::up ? 1 : -1;
        } while (number % base == 0);
        if (number < 0) return QFSortOrderStringsResult_match;
        if (number >= limit) return QFSortOrderStringsResult_tooLong;
        for (int64_t unit = limit / base; unit > 0; unit /= base) append(static_cast<unsigned>(number / unit % base));
        return QFSortOrderStringsResult_success;
    }

    const Encoding& encoding_;
    const unsigned maxDigit_;
    const QFSortOrderStringsMode mode_;
    const size_t size_;
    std::string key_;
};

}  // namespace
}  // namespace qf

using namespace qf;

Encoding* QFSortOrderStrings_makeEncoding(size_t count, const uint8_t charToDigit[256], const char* alphabet) {
    if (count < kFewestDigits || count > kMostDigits || !charToDigit || !alphabet) {
        std::fputs("QFSortOrderStrings_makeEncoding: invalid arguments", stderr);
        return nullptr;
    }
    if (!tablesAgree({alphabet, count}, charToDigit)) {
        std::fputs("QFSortOrderStrings_makeEncoding: invalid mapping", stderr);
        return nullptr;
    }
    auto* encoding = static_cast<Encoding*>(std::calloc(1, sizeof(Encoding)));
    if (!encoding) return nullptr;
    encoding->maxDigit = count - 1;
    std::memcpy(encoding->charToDigit, charToDigit, sizeof encoding->charToDigit);
    std::memcpy(encoding->alphabet, alphabet, count);
    return encoding;
}

Result QFSortOrderStrings_insertBetween(const char* left, const char* right, char* out, size_t outSize,
                                        const Encoding* encoding, QFSortOrderStringsMode mode) {
    if (!left || !right || !out || !encoding) return QFSortOrderStringsResult_invalidArguments;
    KeyMaker maker(*encoding, mode, outSize);
    return maker.deliver(maker.between(left, right), out);
}

Result QFSortOrderStrings_insertAfter(const char* left, char* out, size_t outSize, const Encoding* encoding,
                                      QFSortOrderStringsMode mode) {
    if (!left || !out || !encoding) return QFSortOrderStringsResult_invalidArguments;
    KeyMaker maker(*encoding, mode, outSize);
    return maker.deliver(maker.after(left), out);
}

Result QFSortOrderStrings_insertBefore(const char* right, char* out, size_t outSize, const Encoding* encoding,
                                       QFSortOrderStringsMode mode) {
    if (!right || !out || !encoding) return QFSortOrderStringsResult_invalidArguments;
    KeyMaker maker(*encoding, mode, outSize);
    return maker.deliver(maker.before(right), out);
}
