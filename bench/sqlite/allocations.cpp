// Counts the allocations that the natural order makes.

#include <cstdlib>

#include "sqlite/natural_order.h"
#include "support/report.h"

namespace {

size_t allocations = 0;

}  // namespace

extern "C" void* __libc_malloc(size_t size);

// A definition in the program takes the place of the C library's, so calls from libraries,
// `operator new` among them, are counted too.
extern "C" void* malloc(size_t size) {
    ++allocations;
    return __libc_malloc(size);
}

int main() {
    const std::string_view texts[] = {"Ferien in Zürich, Übersicht 0012.jpg", "FERIEN IN ZÜRICH, übersicht 12.JPG",
                                      "Ferien in Zürich, Übersicht 123456789012345678901234567890 \xFF"};
    // Allocations from before this point, such as those at startup, must not count.
    const size_t before = allocations;
    // Nine comparisons: each text with every text, itself included.
    for (const std::string_view a : texts) {
        for (const std::string_view b : texts) qf::sqlite::compareNaturally(a, b);
    }
    qf::bench::atMost("i18n_collate: allocations in comparisons", static_cast<double>(allocations - before), 0);
}
