// Ends of statements and connections that the collector comes to while they would wait for ever: in a callback, for a
// cache that this thread or another one cannot let go before the callback returns. The collector cannot raise, so such
// an end is put off and carried out as soon as its files are free.

#pragma once

#include <string>

#include "sqlite/handles.h"

namespace qf::sqlite {

/// Finalizes the statement now, or as soon as it can. `handedOverFile` is the full name of its connection's main file
/// when a hand-over left it behind, and the connection is another thread's; else empty. `closesConnection` tells that
/// the connection is closed and this may be its last statement.
void endStatement(StatementHandle statement, std::string handedOverFile, bool closesConnection) noexcept;

/// Closes the connection now, or as soon as it can. Its callbacks must be removed already.
void endConnection(ConnectionHandle connection) noexcept;

/// Carries out what any thread has put off, before the process exits. What would still wait for ever for a callback of
/// this thread stays.
void carryOutAllPutOffEnds() noexcept;

}  // namespace qf::sqlite
