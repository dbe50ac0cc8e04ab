// QFAsyncDigestImp: several digests of a file or a KSData, in one pass on the task pool.

#include <algorithm>
#include <deque>
#include <vector>

#include "base/digest.h"
#include "core/lua/ks_data.h"
#include "core/utils/async_operation.h"
#include "core/utils/modules.h"
#include "platform/file.h"

namespace qf {
namespace {

using Outcome = QFAsyncObservableOperation::Outcome;
using Names = std::vector<std::string>;

// 4 MiB: the size of the file buffer, and the most that is passed to the digests at a time.
constexpr size_t kChunkSize = size_t{4} << 20;

/// One name at least, and then as many as are strings.
Names checkNames(lua_State* L, int first) {
    Names names = {HxLua_checkString(L, first)};
    // Stops at the first argument that is not a string, even a number, and ignores what follows
    // it.
    for (int index = first + 1; lua_type(L, index) == LUA_TSTRING; ++index) names.emplace_back(lua_tostring(L, index));
    return names;
}

Outcome failure(std::string_view text) {
    return {false, lua::Cargo::of(text)};
}

// Used once, in the order `start`, `update` for each piece, `finish`. After a refusal it may hold
// the digests of the names before the bad one, so it is to be dropped.
class ActiveDigests {
public:
    /// Gives the reason if it cannot.
    std::optional<std::string> start(const Names& names) {
        for (const std::string& name : names) {
            const auto algorithm = digestAlgorithmNamed(name);
            if (!algorithm) return "Unsupported digest algorithm \"" + name + "\".";
            digests_.emplace_back(*algorithm);
        }
        return std::nullopt;
    }

    void update(Bytes bytes) {
        for (Digest& digest : digests_) digest.update(bytes);
    }

    // The list follows the order of the names, from position 1, and a name given twice has two
    // entries.
    Outcome finish() {
        lua::Cargo list = lua::Cargo().table(static_cast<int>(digests_.size()));
        int position = 0;
        for (Digest& digest : digests_) list.field(++position, toHex(digest.finish().bytes()));
        return {true, std::move(list)};
    }

private:
    // A deque builds its elements in place and does not move them as it grows, so `Digest` need
    // not be movable.
    std::deque<Digest> digests_;
};

class DigestFileOperation : public OperationOfKind<OperationKind::digestFile> {
public:
    // Runs on the Lua thread, where a bad argument raises an error before anything is dispatched.
    // The strings are copied because `run` has no Lua state to read from.
    explicit DigestFileOperation(lua_State* L) : path_(HxLua_checkString(L, 2)), names_(checkNames(L, 3)) {}

    Outcome run() override {
        ActiveDigests digests;
        // An unsupported name is found only here, so it reaches the observer as an error and is
        // not raised in the caller.
        if (const auto refusal = digests.start(names_)) return failure("QFAsyncDigest.digestFile: " + *refusal);
        auto file = platform::FileReader::open(path_);
        // A true result of `keepWritersOut` counts as failure, with the same text as a file that
        // does not open.
        if (!file || file->keepWritersOut()) return failure("QFAsyncDigest.digestFile: Unable to open file.");

        const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kChunkSize);
        for (;;) {
            const auto count = file->read({buffer.get(), kChunkSize});
            if (!count) return failure("QFAsyncDigest.digestFile: Unable to read file.");
            // Only a count of zero is the end; a short read just makes a smaller piece. An empty
            // file gives the digests of no bytes.
            if (*count == 0) return digests.finish();
            digests.update({buffer.get(), *count});
        }
    }

private:
    const std::string path_;
    const Names names_;
};

class DigestDataOperation : public OperationOfKind<OperationKind::digestData> {
public:
    // The reference holds the data while the pool works. It may be null, which `run` reports.
    explicit DigestDataOperation(lua_State* L) : data_(lua::toData(L, 2)), names_(checkNames(L, 3)) {}

    Outcome run() override {
        ActiveDigests digests;
        if (const auto refusal = digests.start(names_)) return failure("QFAsyncDigest.digestData: " + *refusal);
        if (!data_) return failure("QFAsyncDigest.digestData: No data to digest.");

        // Every digest takes a slice before the next slice is touched: 10 MiB go as 4, 4 and 2.
        // Empty data skips the loop and gives the digests of no bytes.
        for (Bytes rest = data_->bytes(); !rest.empty();) {
            const Bytes slice = rest.first(std::min(rest.size(), kChunkSize));
            digests.update(slice);
            rest = rest.subspan(slice.size());
        }
        return digests.finish();
    }

private:
    const Ref<Data> data_;
    const Names names_;
};

constexpr luaL_Reg kFunctions[] = {
    {"digestFile", kStart<DigestFileOperation>},
    {"digestData", kStart<DigestDataOperation>},
    {},
};

}  // namespace

int openQFAsyncDigestImp_L(lua_State* L) {
    return lua::pushModule(L, kFunctions);
}

}  // namespace qf
