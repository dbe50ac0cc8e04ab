/*
 * Compiles a JSON schema once and checks documents against the result. Construction flattens the
 * source, hands the schemas to RapidJSON and records the addresses of the shared ones. Each check
 * gives that set to a run of its own, whose memory also holds the validator.
 */
#include "web/json/draft4/schema.h"

#include "web/json/draft4/flatten.h"
#include "web/json/draft4/repairs.h"
#include "web/json/writing.h"

namespace qf::json::draft4 {

const CompiledSchema typelessSchema(nullptr, CompiledSchema::PointerType(), Value(rapidjson::kObjectType),
                                    Value(rapidjson::kObjectType), nullptr);

struct Schema::Compiled : SchemaDocument {
    // The temporary lives until the delegated constructor returns, so that one may read both its
    // schemas and its indexes.
    explicit Compiled(const Value& source) : Compiled(flatten(source)) {}

    explicit Compiled(const Flattened& flattened) : SchemaDocument(flattened.schemas, nullptr, &heap) {
        using Finder = rapidjson::GenericSchemaValidator<SchemaDocument, SchemaFinder, Heap>;
        // Needs the finished base class, since an index becomes the address of a schema compiled
        // there.
        for (const size_t index : flattened.shared) shared.insert(&Finder::schemaAt(*this, index));
    }

    SharedSchemas shared;
};

Schema::Schema(const Value& source) : compiled_(std::make_unique<Compiled>(source)) {}

Schema::~Schema() = default;

std::optional<Violation> Schema::check(const Value& document) const {
    // The validator goes with its memory and is never destroyed: an exception leaves it in no state for that.
    ValidationRun run(&compiled_->shared);
    auto& validator = *new (run.Malloc(sizeof(BaseValidator))) BaseValidator(*compiled_, &run);
    if (run.deliver(document, validator)) return std::nullopt;

    TextBuffer pointer;
    // Stringified here because the validator's memory goes with `run` on return.
    validator.GetInvalidDocumentPointer().Stringify(pointer);
    return Violation{validator.GetInvalidSchemaKeyword(), std::string(pointer.text())};
}

}  // namespace qf::json::draft4
