#include "web/json/draft4/schema.h"

#include "web/json/draft4/flatten.h"
#include "web/json/draft4/repairs.h"
#include "web/json/writing.h"

namespace qf::json::draft4 {
namespace {

using rapidjson::SizeType;

class Validator : public BaseValidator {
public:
    using BaseValidator::BaseValidator;

    bool String(const char* text, SizeType length, bool copy) {
        return BaseValidator::String(PaddedText({text, length}).get(), length, copy);
    }
    bool Key(const char* text, SizeType length, bool copy) {
        return BaseValidator::Key(PaddedText({text, length}).get(), length, copy);
    }
};

}  // namespace

struct Schema::Compiled : SchemaDocument {
    explicit Compiled(const Value& source) : SchemaDocument(flatten(source), nullptr, &heap) {}
};

Schema::Schema(const Value& source) : compiled_(std::make_unique<Compiled>(source)) {}

Schema::~Schema() = default;

std::optional<Violation> Schema::check(const Value& document) const {
    // The validator goes with its memory and is never destroyed: an exception leaves it in no state for that.
    ValidationMemory memory;
    auto& validator = *new (memory.Malloc(sizeof(Validator))) Validator(*compiled_, &memory);
    if (document.Accept(validator)) return std::nullopt;

    TextBuffer pointer;
    validator.GetInvalidDocumentPointer().Stringify(pointer);
    return Violation{validator.GetInvalidSchemaKeyword(), std::string(pointer.text())};
}

}  // namespace qf::json::draft4
