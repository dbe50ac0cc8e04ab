#pragma once

#include "rtmfp/group/group_listener.h"
#include "rtmfp/group/multicast_neighbor.h"
#include "rtmfp/group/rotation.h"

namespace qf::rtmfp {

/// A window of numbered fragments that this member fills from its neighbours and shares with them. Neighbours trade
/// maps of what they hold, request what they lack, and may ask each other to push new fragments unasked.
class MulticastStream : public Object {
public:
    /// A new stream is neither delivered nor offered to anyone until the user says so here.
    struct UserSettings {
        /// Comes back in the listener's calls about the stream.
        void* context = nullptr;
        /// The listener hears of the stream's fragments, messages and end.
        bool delivering = false;
        /// Neighbours that join from now on are offered the stream.
        bool openToNeighbors = false;
        /// Fragments from neighbours are dropped.
        bool refusing = false;
    };

    struct Traffic {
        void add(size_t length) {
            ++fragments;
            bytes += length;
        }

        uint64_t fragments = 0;
        uint64_t bytes = 0;
    };

    struct Counters {
        /// From neighbours, duplicates included.
        Traffic received;
        Traffic pushed;
        Traffic served;
        uint64_t duplicates = 0;
    };

    enum class Arrival { dropped = -1, duplicate, stored };

    ~MulticastStream() override;

    // For the user.

    virtual RecvCast* asRecvCast() { return nullptr; }
    Group& group() const { return *group_; }
    const Data& streamID() const { return descriptor_.streamID; }
    const StreamDescriptor& descriptor() const { return descriptor_; }
    const Counters& counters() const { return counters_; }
    const IndexSet& have() const { return have_; }
    /// All below it has been discarded.
    uint64_t lowWater() const { return lowWater_; }

    /// With `create`, offers the stream to a joined neighbour that has no part in it yet, unless either is closing.
    MulticastNeighbor* neighborFor(Neighbor& neighbor, bool create);
    /// Takes a fragment from a neighbour or, without one, from a local source.
    Arrival onFragment(MulticastNeighbor* from, const FragmentMessage& content);

    /// Stops everything. The group keeps the ID for another 15 minutes.
    void close();
    bool isClosing() const { return closing_; }

    UserSettings user;

    // For the group and the stream's neighbours.

    /// Closes the stream, and takes it out of its group now.
    void finalClose();
    /// As they were received, for relaying.
    Bytes descriptorBytes() const { return descriptorBytes_; }
    void removeNeighbor(const MulticastNeighbor& neighbor);
    virtual void onPeerHaveUpdate(MulticastNeighbor& neighbor, const IndexSet& peerHas);
    bool sendHaveMapTo(MulticastNeighbor& neighbor) { return neighbor.sendHaveMap(have_, version_); }
    void serveFragment(MulticastNeighbor& neighbor, uint64_t sequenceNumber);

protected:
    using Fragments = std::map<uint64_t, MulticastData>;

    MulticastStream(Group& group, StreamDescriptor descriptor, Bytes descriptorBytes);

    /// Hands over whatever has become complete at `nextToDeliver_`.
    virtual void deliver() = 0;
    /// Gives up on whatever is missing below that number.
    virtual void skipTo(uint64_t sequenceNumber) = 0;
    virtual void onClosed() = 0;

    void discardThrough(uint64_t sequenceNumber);
    /// Asks one more neighbour to push one more class, if fragments have come since the last time.
    void subscribeToPush();

    const Ref<Group> group_;
    /// Any call of the listener may empty it.
    Fragments fragments_;
    uint64_t nextToDeliver_ = 1;
    /// When the last new fragment came; at first, when the stream was made.
    Time lastActivity_;

private:
    // multicast_stream.cpp: life and neighbours.
    /// Runs `method` after every `period`, which is first brought within what a timer can do.
    void ensureRepeating(ScopedTimer& timer, void (MulticastStream::*method)(Time), uint64_t period);
    void startCloseTimer();
    void onCloseTimer(Time now);
    void onHaveMapTimer(Time now);
    void pushFragment(const MulticastData& fragment);

    // multicast_stream_window.cpp: fragments coming and going.
    /// Makes none for a number that delivery has passed.
    MulticastData* findOrCreateFragment(uint64_t sequenceNumber, bool create);
    void onNewFragment(const MulticastData& fragment);
    void onRequestTimer(Time now);
    void requestFragment(MulticastData& fragment, Time now);
    void onRequestTimeout(MulticastData& fragment, Time now);
    uint64_t retentionAge() const;
    void onGiveUpTimer(Time now);
    void onRetentionTimer(Time now);

    const StreamDescriptor descriptor_;
    const Data descriptorBytes_;
    bool closing_ = false;
    Counters counters_;

    std::vector<Ref<MulticastNeighbor>> neighbors_;
    Rotation<MulticastNeighbor> requestRotation_;
    Rotation<MulticastNeighbor> haveMapRotation_;
    size_t nextPushClass_;

    IndexSet have_;
    uint64_t lowWater_ = 0;
    uint64_t highest_ = 0;
    /// Counts new fragments.
    uint64_t version_ = 0;
    uint64_t versionAtLastSubscription_ = 0;

    ScopedTimer giveUpTimer_;
    ScopedTimer retentionTimer_;
    ScopedTimer requestTimer_;
    ScopedTimer haveMapTimer_;
    ScopedTimer closeTimer_;
};

}  // namespace qf::rtmfp
