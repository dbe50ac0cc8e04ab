// The input is a schema, a line end, and a JSON text. Both validators get them.

#include "base/bytes.h"
#include "web/json/draft4/schema.h"
#include "web/json/validator/validator.h"

using namespace qf::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    const std::string_view input = qf::asText({bytes, length});
    const size_t lineEnd = input.find('\n');
    const auto schema = parseDocument(input.substr(0, lineEnd));
    const auto document = parseDocument(input.substr(lineEnd + 1));
    if (!schema || !document) return 0;

    validate(compileSchema(schema.get()).get(), document.get());
    try {
        draft4::Schema(*schema).check(*document);
    } catch (const draft4::InvalidSchema&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
