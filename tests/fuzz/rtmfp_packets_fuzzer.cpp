// Plain packets for a session. The first byte picks its state; each packet has a pause and its length in front.

#include <cstdlib>

#include "support/rtmfp/target.h"

using namespace qf;
using namespace qf::rtmfp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t objectsBefore = Object::liveCount();
    {
        ByteReader in({data, size});
        sim::Target target(static_cast<sim::Target::State>(in.byte().value_or(0) % sim::Target::kStateCount));
        while (const auto pause = in.byte()) {
            const auto packet = parseField(in);
            if (!packet) break;
            target.network.runFor(Duration{*pause} * *pause);
            target.send(*packet);
        }
        target.host.instance().shutdown(CloseReason::local);
        if (!target.network.runUntil([&] { return target.host.shutdownComplete(); }, 91'000)) std::abort();
    }
    if (Object::liveCount() != objectsBefore) std::abort();
    return 0;
}
