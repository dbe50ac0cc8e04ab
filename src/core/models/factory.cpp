#include "core/models/factory.h"

using namespace qf::models;

namespace {

// Releasing is the clean-up of the last piece of work, not the work itself, so that it also happens when a thread takes
// that work on and ends without running it.

struct ClientSideRelease {
    Owned<QFModels_Executor> executor;
    Owned<QFModels_Lock> lock;
};

struct ServerRelease {
    void run(QFModels_Server&) {}

    Owned<QFModels_Server> server;
};

}  // namespace

QFModels_Factory::QFModels_Factory(QFModels_Executor* executor, QFModels_Server* server)
    : executor_(executor), server_(server), lock_(executor->operations->makeLock(executor)) {}

QFModels_Factory::~QFModels_Factory() {
    auto* clientSide = new ClientSideRelease{Owned<QFModels_Executor>(executor_), Owned<QFModels_Lock>(lock_)};
    const auto doNothing = [](QFModels_Executor*, void*) {};
    runOnClient(nullptr, doNothing, clientSide, deleteAs<ClientSideRelease, void>);
    runOnServer(std::make_unique<ServerRelease>(ServerRelease{Owned<QFModels_Server>(server_)}), false);
}
