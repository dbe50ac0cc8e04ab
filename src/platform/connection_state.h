#pragma once

namespace qf::platform {

enum class ConnectionState { offline, modem, lan };

/// How the machine reaches other networks: through the working interfaces that have a default route. A modem counts
/// before a LAN. Sends nothing.
ConnectionState connectionState();

}  // namespace qf::platform
