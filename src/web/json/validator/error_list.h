// The errors of one validation, each once.

#pragma once

#include <string>
#include <vector>

#include "web/json/validator/validator.h"

namespace qf::json {

/// The errors in the order they were first found. One that the list holds already, with the same path and
/// description, is not added again: a check that several ways lead to finds its errors again for each way, and a
/// schema of a kilobyte can have millions of ways.
class ErrorList {
public:
    void add(std::string path, std::string description);

    std::vector<QFJsonValidationError> take() && { return std::move(errors_); }

private:
    /// An error's number in the list, from 1, and the hash of its description. Number 0 marks a free slot.
    struct Slot {
        size_t hash = 0;
        size_t number = 0;
    };

    void grow();

    std::vector<QFJsonValidationError> errors_;
    /// Open addressing, at most half full. The standard set, a node for each error, cost more than the errors did.
    std::vector<Slot> slots_;
};

}  // namespace qf::json
