// RapidJSON's draft-4 validator, made safe for any schema and any document.

#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "web/json/rapid.h"

namespace qf::json::draft4 {

/// A schema that cannot be compiled. The text says why.
struct InvalidSchema : std::runtime_error {
    explicit InvalidSchema(const std::string& reason) : runtime_error("invalid schema: " + reason) {}
};

/// The first rule that a document breaks.
struct Violation {
    std::string keyword;
    /// The place in the document, as a plain JSON pointer.
    std::string pointer;
};

/// A compiled schema, for one thread at a time. It keeps nothing of its source.
class Schema {
public:
    /// A source that is no object accepts everything. Throws `InvalidSchema`.
    explicit Schema(const Value& source);
    ~Schema();

    /// Throws `std::bad_alloc` when the schema's alternatives nest some thousands deep.
    std::optional<Violation> check(const Value& document) const;

private:
    struct Compiled;

    std::unique_ptr<const Compiled> compiled_;
};

}  // namespace qf::json::draft4
