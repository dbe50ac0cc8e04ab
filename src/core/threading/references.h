// The kinds of reference to processors and requests, which refer to each other.

#pragma once

#include "base/ref.h"
#include "quendal/messaging.h"

namespace qf {

using Processor = QFMessaging_Processor;
using Request = QFMessaging_Request;

struct StrongReference {
    static void retain(Processor* processor);
    static void release(Processor* processor);
};

struct WeakReference {
    static void retain(Processor* processor);
    static void release(Processor* processor);
};

struct ClientReference {
    static void retain(Request* request);
    static void release(Request* request);
};

struct WorkerReference {
    static void retain(Request* request);
    static void release(Request* request);
};

/// Keeps a processor running. Copy one, or get one from `strongRef`: a bare pointer may be past saving.
using StrongProcessor = Ref<Processor, StrongReference>;
/// Keeps the pointer valid, but lets the processor terminate.
using WeakProcessor = Ref<Processor, WeakReference>;

/// The client's hold on a request. When the last one goes, the request is cancelled.
using ClientRequest = Ref<Request, ClientReference>;
/// The worker's hold on a request. When the last one goes before a final response, the request is orphaned.
using WorkerRequest = Ref<Request, WorkerReference>;

/// Empty for no processor, and for one whose last strong reference has gone.
StrongProcessor strongRef(Processor* processor);

}  // namespace qf
