/*
 * Registers SQL functions and collations as C callbacks on a connection. Those with state get a
 * `shared_ptr` allocated on the heap as their user data: the callback reads through it, and
 * `dropShare` frees it when SQLite drops the registration. Adding stops at the first failure and
 * leaves in place what was added before.
 */
#include "sqlite/sql_functions.h"

#include "sqlite/natural_order.h"
#include "sqlite/word_match.h"

namespace qf::sqlite {
namespace {

constexpr int kAnyCount = -1;
constexpr int kUpToNul = -1;

// Deletes the heap-held pointer; the object behind it lives on while another share exists. `T`
// must match the registered type, `const` included, because the cast from `void*` checks nothing.
template <class T>
void dropShare(void* share) {
    delete static_cast<std::shared_ptr<T>*>(share);
}

template <class T>
T& sharedBy(void* share) {
    return **static_cast<std::shared_ptr<T>*>(share);
}

template <WordEdges edges>
void containsWordFunction(sqlite3_context* context, int count, sqlite3_value** arguments) {
    // Registered for any number of arguments, so a wrong count arrives here and gets this message.
    if (count != 2)
        return sqlite3_result_error(context, "contains_word funcs must be called with 2 arguments", kUpToNul);
    // The types are read before the text, since `sqlite3_value_text` may convert a value and so
    // disturb its type. A NULL wins over a wrong type: NULL with 5 gives 0, not an error.
    const int textType = sqlite3_value_type(arguments[0]);
    const int wordType = sqlite3_value_type(arguments[1]);
    if (textType == SQLITE_NULL || wordType == SQLITE_NULL) return sqlite3_result_int(context, 0);
    if (textType != SQLITE_TEXT || wordType != SQLITE_TEXT) {
        return sqlite3_result_error(context, "contains_word funcs must be called with 2 string arguments", kUpToNul);
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const auto* word = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
    // For a value known to be TEXT, null means that memory ran out.
    if (!text || !word) return sqlite3_result_error_nomem(context);
    sqlite3_result_int(context, containsWord(text, word, edges));
}

void incrementChangeCounter(sqlite3_context* context, int, sqlite3_value**) {
    auto& counter = sharedBy<ChangeCounter>(sqlite3_user_data(context));
    if (counter == 0) return sqlite3_result_error(context, "changeCounter wasn't initialized", kUpToNul);
    // Gives the value before the increment: a counter at 41 returns 41 and is left at 42.
    sqlite3_result_int64(context, counter++);
}

void failWithIoError(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_error(context, "testing transient I/O error", kUpToNul);
    // Must follow `sqlite3_result_error`, which sets the code to SQLITE_ERROR; the message stays.
    sqlite3_result_error_code(context, SQLITE_IOERR);
}

void failWithCorruption(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_error(context, "testing corrupt db error", kUpToNul);
    sqlite3_result_error_code(context, SQLITE_CORRUPT);
}

struct StatelessFunction {
    const char* name;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

constexpr StatelessFunction kStatelessFunctions[] = {
    {"test_transient_io_error", failWithIoError},
    {"test_corrupt_db_error", failWithCorruption},
    {"contains_word_starting_with", containsWordFunction<WordEdges::start>},
    {"contains_word_ending_with", containsWordFunction<WordEdges::end>},
    {"contains_word", containsWordFunction<WordEdges::both>},
};

// SQLite passes a collation lengths in bytes, and text that need not end in NUL.
std::string_view operand(const void* text, int length) {
    return {static_cast<const char*>(text), static_cast<size_t>(length)};
}

int collateNaturally(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return compareNaturally(operand(a, lengthA), operand(b, lengthB));
}

int collateByList(void* share, int lengthA, const void* a, int lengthB, const void* b) {
    return sharedBy<const ListOrder>(share).compare(operand(a, lengthA), operand(b, lengthB));
}

}  // namespace

int addSqlFunctions(sqlite3* connection, std::shared_ptr<ChangeCounter> counter) {
    for (const auto& [name, function] : kStatelessFunctions) {
        const int code =
            sqlite3_create_function(connection, name, kAnyCount, SQLITE_UTF8, nullptr, function, nullptr, nullptr);
        if (code != SQLITE_OK) return code;
    }
    // When this fails, SQLite has already run `dropShare`, so the pointer must not be deleted
    // here.
    const int code =
        sqlite3_create_function_v2(connection, "incrementChangeCounter", 0, SQLITE_UTF8, new auto(std::move(counter)),
                                   incrementChangeCounter, nullptr, nullptr, dropShare<ChangeCounter>);
    if (code != SQLITE_OK) return code;
    return sqlite3_create_collation(connection, "i18n_collate", SQLITE_UTF8, nullptr, collateNaturally);
}

int addListCollation(sqlite3* connection, std::shared_ptr<const ListOrder> order) {
    auto* share = new auto(std::move(order));
    const int code = sqlite3_create_collation_v2(connection, "custom_string_order", SQLITE_UTF8, share, collateByList,
                                                 dropShare<const ListOrder>);
    // Unlike SQLite's other registrations, this one does not destroy its data when it fails.
    if (code != SQLITE_OK) delete share;
    return code;
}

}  // namespace qf::sqlite
