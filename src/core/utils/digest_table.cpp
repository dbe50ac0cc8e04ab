// The digest table's C face on `Digest` and `Hmac`. A context block starts with a pointer to one of those.

#include "core/utils/digest_table.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "base/digest.h"
#include "core/lua/binding/values.h"

namespace qf {
namespace {

// Callers owe the block no alignment.
template <class T>
T* pointerIn(const void* block) {
    T* pointer = nullptr;
    std::memcpy(&pointer, block, sizeof(void*));
    return pointer;
}

void setPointerIn(void* block, const void* pointer) {
    std::memcpy(block, &pointer, sizeof pointer);
}

template <class Hash, class... Arguments>
int start(void* block, Arguments... arguments) {
    // Null goes in first, so that a constructor that throws leaves a block which `finish` and
    // `cleanup` can still read. The exception itself ends here as a 0.
    setPointerIn(block, nullptr);
    try {
        setPointerIn(block, new Hash(arguments...));
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

template <DigestAlgorithm algorithm>
int plainInit(void* block) {
    return start<Digest>(block, algorithm);
}

template <class Hash>
int update(void* block, const void* bytes, size_t length) {
    // A block without a hash takes no bytes and gives 0.
    Hash* hash = pointerIn<Hash>(block);
    if (hash) hash->update(asBytes(bytes, length));
    return hash != nullptr;
}

template <class Hash>
int finish(unsigned char* out, void* block) {
    // `out` needs room for the whole digest, such as 64 bytes for SHA512. Nothing is written when
    // the block holds no hash.
    Hash* hash = pointerIn<Hash>(block);
    if (!hash) return 0;
    const DigestValue value = hash->finish();
    std::copy_n(value.storage.begin(), value.length, out);
    return 1;
}

template <class Hash>
void cleanup(void* block) {
    // Clearing the pointer after the delete means that a second call deletes null, which does
    // nothing, and that `update` and `finish` give 0 from then on.
    delete pointerIn<Hash>(block);
    setPointerIn(block, nullptr);
}

// Expects the block to start with a Lua state that has the algorithm's name at index 1 and the key
// at index 2.
int QFDigest_hmacInit(void* block) {
    lua_State* L = pointerIn<lua_State>(block);
    // The state must be read before this line and cleared before the first return. Otherwise
    // `cleanup` would take the state for an `Hmac` and delete it.
    setPointerIn(block, nullptr);
    // `lua_isstring` is also true for a number, which suits `checkStringOrNumber` below.
    if (!L || !lua_isstring(L, 2)) return 0;
    const auto algorithm = digestAlgorithmNamed(lua::toString(L, 1).value_or(""));
    return algorithm && start<Hmac>(block, *algorithm, asBytes(lua::checkStringOrNumber(L, 2)));
}

void QFDigest_hmacReset(void* block) {
    // `finish` is called for its side effect of starting over with the same key; the value is
    // dropped.
    if (Hmac* hmac = pointerIn<Hmac>(block)) hmac->finish();
}

int QFDigest_hmacSize(void* block) {
    const Hmac* hmac = pointerIn<Hmac>(block);
    return hmac ? static_cast<int>(hmac->length()) : 0;
}

// The functions here use just the first `sizeof(void*)` bytes of the `blockSize` that a row asks
// for. `reset` and `sizeFn` are left out, since the length is fixed.
template <DigestAlgorithm algorithm>
constexpr QFDigestFuncInfo plainRow(const char* name, size_t blockSize, const EVP_MD* (*getter)(), size_t length) {
    return {.name = name,
            .ctxSize = blockSize,
            .init = plainInit<algorithm>,
            .update = update<Digest>,
            .final = finish<Digest>,
            .cleanup = cleanup<Digest>,
            .mdGetter = getter,
            .digestLength = length};
}

}  // namespace

// Loops over the table stop at the empty last row, so a new row goes before it. HMAC leaves
// `digestLength` out, which sends callers to `sizeFn`.
constinit const QFDigestFuncInfo QFDigestFuncInfoTable[] = {
    plainRow<DigestAlgorithm::md5>("MD5", 92, EVP_md5, 16),
    plainRow<DigestAlgorithm::sha1>("SHA1", 96, EVP_sha1, 20),
    plainRow<DigestAlgorithm::sha256>("SHA256", 112, EVP_sha256, 32),
    plainRow<DigestAlgorithm::sha384>("SHA384", 216, EVP_sha384, 48),
    plainRow<DigestAlgorithm::sha512>("SHA512", 216, EVP_sha512, 64),
    {.name = "HMAC",
     .ctxSize = 288,
     .init = QFDigest_hmacInit,
     .update = update<Hmac>,
     .final = finish<Hmac>,
     .reset = QFDigest_hmacReset,
     .cleanup = cleanup<Hmac>,
     .sizeFn = QFDigest_hmacSize},
    {},
};

}  // namespace qf

void QFDigest_getDigestFuncInfo(const char* name, const QFDigestFuncInfo** out) {
    if (!out) return;
    *out = nullptr;
    // A null `name` ends the loop at once and leaves `*out` null, as an unknown name does. Case
    // counts: "SHA1" is found, "sha1" is not.
    for (const QFDigestFuncInfo* row = qf::QFDigestFuncInfoTable; name && row->ctxSize != 0; ++row) {
        if (std::strcmp(row->name, name) == 0) *out = row;
    }
}
