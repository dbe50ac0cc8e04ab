/*
 * Turns a failed RapidJSON assertion into an exception quoting the expression.
 */
#include "web/json/rapid.h"

#include <string>

namespace qf::json {

void throwFailedAssertion(const char* expression) {
    throw FailedAssertion(std::string("JSON assertion failed: ") + expression);
}

}  // namespace qf::json
