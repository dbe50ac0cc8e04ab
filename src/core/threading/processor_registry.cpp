#include "core/threading/processor_registry.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

using namespace qf;

namespace {

struct Registry {
    std::vector<QFMessaging_HandlerFactory> factories;
    std::unordered_map<Selector*, WeakProcessor> processors;

    OwnedHandler makeHandler(const Selector& id) const {
        for (const QFMessaging_HandlerFactory factory : factories) {
            if (QFMessaging_Handler* handler = factory(id.text.c_str())) return OwnedHandler(handler);
        }
        return nullptr;
    }

    StrongProcessor findOrCreate(Selector* id) {
        const auto entry = processors.find(id);
        WeakProcessor previous = entry == processors.end() ? nullptr : entry->second;
        if (auto running = strongRef(previous.get())) return running;

        auto created = Processor::create(id->text, makeHandler(*id), id, std::move(previous));
        if (created) processors[id] = WeakProcessor(created.get());
        return created;
    }
};

Registry& registry() {
    static auto& instance = *new Registry;
    return instance;
}

void onFactoryQueue(Task task) {
    static DispatchQueue& queue = DispatchQueue::createProcessWide("com.vexor.quendal.messageProcessorFactory");
    queue.syncDo(std::move(task));
}

}  // namespace

StrongProcessor qf::processorForId(std::string_view id) {
    StrongProcessor processor;
    onFactoryQueue([&, idSelector = selector(id)] { processor = registry().findOrCreate(idSelector); });
    return processor;
}

void qf::broadcastExternalMessage(Selector* selector, const Ref<Data>& data, Placement placement) {
    onFactoryQueue([&] {
        for (const auto& [id, processor] : registry().processors) {
            processor->enqueueExternalMessage(selector, data, placement);
        }
    });
}

void qf::unregisterProcessor(Selector* id, const Processor* processor) {
    onFactoryQueue([=] {
        auto& processors = registry().processors;
        const auto entry = processors.find(id);
        if (entry != processors.end() && entry->second.get() == processor) processors.erase(entry);
    });
}

void QFMessaging_addHandlerFactory(QFMessaging_HandlerFactory factory) {
    if (factory) onFactoryQueue([=] { registry().factories.push_back(factory); });
}

void QFMessaging_DEBUG_listActiveProcessors() {
    onFactoryQueue([] {
        for (const auto& [id, processor] : registry().processors) {
            std::fprintf(stderr, "Message processor ID %s\n", id->text.c_str());
        }
    });
}
