#pragma once

#include "xmp/core/meta.h"
#include "xmp/core/rdf/expat_adapter.h"
#include "xmp/core/rdf/intake.h"

namespace qf::xmp {

/// The way of one packet: bytes, XML tree, property tree, and that tree put in order.
class PacketParser {
public:
    explicit PacketParser(GenericErrorCallback& notifier) : notifier_(notifier), xml_(notifier) {}

    void feed(std::string_view bytes, bool last);

    /// After the last bytes: fills `meta`, which is empty. A document that holds no metadata leaves it so.
    void readInto(XMPMeta& meta, OptionBits options);

private:
    const XML_Node* chooseRoot(bool requireMetaElement) const;

    GenericErrorCallback& notifier_;
    PacketIntake intake_;
    ExpatAdapter xml_;
    bool started_ = false;
};

}  // namespace qf::xmp
