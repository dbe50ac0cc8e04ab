#pragma once

#include <cstdint>
#include <span>

#include "platform/random.h"

namespace qf::rtmfp {

class IRandomProvider {
public:
    virtual ~IRandomProvider() = default;
    virtual bool getRandomBytes(std::span<uint8_t> out) = 0;
};

/// The system's cryptographic source. Safe on any thread.
class SystemRandomProvider final : public IRandomProvider {
public:
    static SystemRandomProvider& shared() {
        static auto& provider = *new SystemRandomProvider;
        return provider;
    }

    bool getRandomBytes(std::span<uint8_t> out) override { return !platform::randomBytes(out); }
};

/// The Park-Miller minimal standard generator: repeatable, and no good for secrets.
class JunkyRandomSource final : public IRandomProvider {
public:
    static constexpr uint32_t maxValue() { return 0x7fffffff; }

    /// Multiples of `maxValue`, 0 among them, give nothing but zeros.
    explicit JunkyRandomSource(uint32_t seed) : state_(seed) {}

    void setSeed(uint32_t seed) { state_ = seed; }
    uint32_t next() { return state_ = static_cast<uint32_t>(uint64_t{state_} * 16807 % maxValue()); }

    bool getRandomBytes(std::span<uint8_t> out) override {
        for (uint8_t& byte : out) byte = static_cast<uint8_t>(next());
        return true;
    }

private:
    uint32_t state_;
};

}  // namespace qf::rtmfp
