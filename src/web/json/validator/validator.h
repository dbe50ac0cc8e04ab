// The library's own JSON-schema validator: the keywords of draft 4, and a list of all the errors in a document.
//
// Documents and schemas are released with their owners. A compiled schema never changes, so threads may share one.

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/json/rapid.h"
#include "web/json/validator/schema_node.h"

namespace qf::json {

struct QFJsonValidationError {
    /// Member names and zero-based indexes, joined by dots; empty for the document itself.
    std::string path;
    std::string description;
};

/// The errors of one validation, each once, in the order they were first found, and a position among them.
class QFJsonValidationResult {
public:
    explicit QFJsonValidationResult(std::vector<QFJsonValidationError> errors) : errors_(std::move(errors)) {}

    bool isValid() const { return errors_.empty(); }

    /// Moves to the first error, or from then on to the next one. False when there is none.
    bool nextError() { return ++moves_ <= errors_.size(); }

    /// Of the error that `nextError` has moved to.
    const std::string& errorPath() const { return errors_.at(moves_ - 1).path; }
    const std::string& errorDescription() const { return errors_.at(moves_ - 1).description; }

private:
    std::vector<QFJsonValidationError> errors_;
    size_t moves_ = 0;
};

/// What `text` holds up to its first zero byte, or null when it does not parse.
std::unique_ptr<Value> parseDocument(std::string_view text);

/// Null when the schema is invalid; no document gives the empty schema. The result keeps nothing of `document`.
std::unique_ptr<QFJsonSchemaNode> compileSchema(const Value* document);

/// Nothing when either argument is null.
std::optional<QFJsonValidationResult> validate(const QFJsonSchemaNode* schema, const Value* document);

inline bool isValid(const std::optional<QFJsonValidationResult>& result) {
    return result && result->isValid();
}

}  // namespace qf::json
