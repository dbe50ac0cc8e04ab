/*
 * Queues work for a processor's universe and settles a future when the object that carries the
 * work is destroyed, whether the work ran or was dropped.
 */
#include "luatest/errand.h"

#include "core/processor/lua_work.h"

namespace qf::luatest {
namespace {

struct Errand {
    ~Errand() {
        // Goes first, so that whoever the future wakes finds the hold already given up.
        processor.reset();
        outcome.set_value(ran);
        if (whenOver) whenOver();
    }

    StrongProcessor processor;
    std::function<void(lua_State*)> work;
    std::function<void()> whenOver;
    std::promise<bool> outcome;
    bool ran = false;
};

}  // namespace

std::future<bool> runOn(const StrongProcessor& processor, std::function<void(lua_State*)> work,
                        std::function<void()> whenOver) {
    std::unique_ptr<Errand> owned(new Errand{processor, std::move(work), std::move(whenOver)});
    std::future<bool> outcome = owned->outcome.get_future();
    scheduleInLuaState(processor.get(), [errand = std::move(owned)](lua_State* L) {
        // Set before the work starts, so that work which raises still counts as run.
        errand->ran = true;
        errand->work(L);
    });
    return outcome;
}

}  // namespace qf::luatest
