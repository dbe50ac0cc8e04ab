/*
 * Keeps undelivered fragments by sequence number, beside a second map of runs that sums up which
 * neighbours belong together. Adding a fragment makes a run of one and joins it to both sides, so
 * a whole message shows as a single run without a scan. Taking a run clears it from both maps and
 * from the byte count.
 */
#include "rtmfp/core/reassembly.h"

namespace qf::rtmfp {

Reassembly::Run Reassembly::addFragment(const UserData& data) {
    const uint64_t number = data.sequenceNumber;
    fragments_.emplace_hint(fragments_.end(), number, toData(data.bytes));
    bufferedBytes_ += data.bytes.size();

    const Run alone{.first = number,
                    .last = number,
                    .length = data.bytes.size(),
                    .startsMessage = data.isAbandoned() || !(data.flags & data_flag::kNotFirst),
                    .endsMessage = data.isAbandoned() || !(data.flags & data_flag::kNotLast),
                    .abandoned = data.isAbandoned()};
    const auto run = joinWithPrevious(runs_.emplace_hint(runs_.end(), number, alone));
    // With 5 and 7 stored as parts of one message, 6 first extends run 5 to 5-6, then 7 joins it.
    // The left run survives a join, so `run` stays valid.
    if (const auto next = std::next(run); next != runs_.end()) joinWithPrevious(next);
    return run->second;
}

Reassembly::Runs::iterator Reassembly::joinWithPrevious(Runs::iterator right) {
    if (right == runs_.begin()) return right;
    const auto left = std::prev(right);
    Run& head = left->second;
    const Run& tail = right->second;
    if (head.last + 1 != tail.first || head.endsMessage || tail.startsMessage) return right;

    head.last = tail.last;
    head.length += tail.length;
    head.endsMessage = tail.endsMessage;
    runs_.erase(right);
    return left;
}

std::optional<Reassembly::Run> Reassembly::firstRun() const {
    return runs_.empty() ? std::nullopt : std::optional(runs_.begin()->second);
}

std::optional<Reassembly::Run> Reassembly::runAt(uint64_t first) const {
    const auto run = runs_.find(first);
    return run == runs_.end() ? std::nullopt : std::optional(run->second);
}

// `run` must describe a run as it is stored now: its first number finds the fragment, and its
// length is taken off the count.
Data Reassembly::take(const Run& run) {
    auto fragment = fragments_.find(run.first);
    Data bytes = std::move(fragment->second);
    bytes.reserve(run.length);
    for (fragment = fragments_.erase(fragment); fragment != fragments_.end() && fragment->first <= run.last;
         fragment = fragments_.erase(fragment)) {
        appendBytes(bytes, fragment->second);
    }
    bufferedBytes_ -= run.length;
    runs_.erase(run.first);
    return bytes;
}

}  // namespace qf::rtmfp
