// QFAsyncFileUtilsImp: file operations on the task pool.

#include "core/lua/ks_data.h"
#include "core/utils/async_operation.h"
#include "core/utils/file_workers.h"
#include "core/utils/modules.h"
#include "platform/folder.h"

namespace qf {
namespace {

using lua::Cargo;
using Outcome = QFAsyncObservableOperation::Outcome;

/// The field of an error table that says which kind of work failed.
struct ErrorField {
    const char* key;
    const char* text;
};

constexpr ErrorField kCopyError = {"copyError", kUnableToCopy};
constexpr ErrorField kMoveError = {"moveError", kUnableToMove};
constexpr ErrorField kSaveError = {"saveError", "Unable to save file."};

// Success sends the text alone. Failure sends a table with two fields: for a save, `saveError`
// with the fixed text and `platformError` with the text of the outcome. An exception in `run` does
// not come through here, so an observer can also get a plain string as its error.
Outcome report(const FileOutcome& outcome, const ErrorField& error) {
    if (outcome.succeeded) return {true, Cargo::of(outcome.text)};
    return {false, Cargo().table(2).field(error.key, error.text).field("platformError", outcome.text)};
}

// Base of the operations on one path. It is at index 2 because the observer's callback is at 1. As
// in the bases below, the constructor copies what it needs from the Lua stack, since `run` works
// on another thread.
template <OperationKind code>
class PathOperation : public OperationOfKind<code> {
public:
    explicit PathOperation(lua_State* L) : path_(HxLua_checkString(L, 2)) {}

protected:
    const std::string path_;
};

// Base of the operations with a source at index 2 and a destination at index 3.
template <OperationKind code>
class TransferOperation : public OperationOfKind<code> {
public:
    explicit TransferOperation(lua_State* L)
        : source_(HxLua_checkString(L, 2)), destination_(HxLua_checkString(L, 3)) {}

protected:
    const std::string source_;
    const std::string destination_;
};

// Base of the operations that write data. Here the data comes first, at index 2, and the path
// second, at index 3.
template <OperationKind code>
class SaveOperation : public OperationOfKind<code> {
public:
    explicit SaveOperation(lua_State* L) : data_(lua::toData(L, 2)), path_(HxLua_checkString(L, 3)) {}

protected:
    // Shares the data instead of copying its bytes, and keeps it alive until the operation is
    // destroyed.
    const Ref<Data> data_;
    const std::string path_;
};

class CopyToUniquelyNamedFileOperation : public TransferOperation<OperationKind::copyToUniquelyNamedFile> {
public:
    // Index 4 is the last one that `pushObservable` fills up with nil. An argument beyond it needs
    // a larger `kFixedArguments`, or the observable could be read in its place when it is left
    // out.
    explicit CopyToUniquelyNamedFileOperation(lua_State* L)
        : TransferOperation(L), hardLink_(HxLua_optBoolean(L, 4, false)) {}

    Outcome run() override {
        return report(QFFileUtilsWin_copyToUniquelyNamedFile(source_, destination_, hardLink_), kCopyError);
    }

private:
    const bool hardLink_;
};

struct MoveFileOperation : TransferOperation<OperationKind::moveFile> {
    using TransferOperation::TransferOperation;

    Outcome run() override { return report(QFFileUtilsWin_moveFile(source_, destination_), kMoveError); }
};

struct MoveToUniquelyNamedFileOperation : TransferOperation<OperationKind::moveToUniquelyNamedFile> {
    using TransferOperation::TransferOperation;

    Outcome run() override { return report(QFFileUtilsWin_moveToUniquelyNamedFile(source_, destination_), kMoveError); }
};

struct CalculatePathSizeOperation : PathOperation<OperationKind::calculatePathSize> {
    using PathOperation::PathOperation;

    // There is no failure to report here: whatever size comes back is sent as a success, and only
    // an exception becomes an error.
    Outcome run() override { return {true, Cargo::of(platform::treeSize(path_))}; }
};

struct ReadFileOperation : PathOperation<OperationKind::readFile> {
    using PathOperation::PathOperation;

    // What the mapping call gives is passed on without a look at it, so this operation sends no
    // error table of its own.
    Outcome run() override { return {true, lua::dataCargo(KSDataImp_createByMappingFile(path_))}; }
};

struct SaveFileOperation : SaveOperation<OperationKind::saveFile> {
    using SaveOperation::SaveOperation;

    Outcome run() override {
        const FileOutcome saved = QFFileUtilsWin_saveToFile(data_.get(), path_);
        // Success sends `true` and not the text of the outcome, unlike the other operations that
        // go through `report`. Only the failure takes that way.
        return saved.succeeded ? Outcome{true, Cargo::of(true)} : report(saved, kSaveError);
    }
};

struct SaveToUniquelyNamedFileOperation : SaveOperation<OperationKind::saveToUniquelyNamedFile> {
    using SaveOperation::SaveOperation;

    // Success sends the text of the outcome, so a caller cannot treat the results of the two save
    // operations alike.
    Outcome run() override { return report(QFFileUtilsWin_saveToUniquelyNamedFile(data_.get(), path_), kSaveError); }
};

// The keys are what Lua calls. `saveToFile` is the one that differs from its `OperationKind`,
// which is `saveFile`. The empty entry ends the list and must stay last.
constexpr luaL_Reg kFunctions[] = {
    {"copyToUniquelyNamedFile", kStart<CopyToUniquelyNamedFileOperation>},
    {"moveToUniquelyNamedFile", kStart<MoveToUniquelyNamedFileOperation>},
    {"moveFile", kStart<MoveFileOperation>},
    {"calculatePathSize", kStart<CalculatePathSizeOperation>},
    {"readFile", kStart<ReadFileOperation>},
    {"saveToFile", kStart<SaveFileOperation>},
    {"saveToUniquelyNamedFile", kStart<SaveToUniquelyNamedFileOperation>},
    {},
};

}  // namespace

int openQFAsyncFileUtilsImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
