#pragma once

#include <array>
#include <optional>
#include <span>

#include "base/bytes.h"
#include "base/ref.h"
#include "ix_client/asset_fields.h"
#include "quendal/ix_client.h"

/// One block of memory: this header, the records, the date samples. Immutable, and safe to share between threads.
struct QFIxAssetInfoArray : qf::RefCounted<QFIxAssetInfoArray> {
    struct Row {
        QFIxAssetInfo asset{};
        std::optional<qf::ix::PackedDate> date;
    };

    /// Throws `std::bad_alloc`, or `std::runtime_error` when the system has no MD5.
    static qf::Ref<QFIxAssetInfoArray> create(std::span<const Row> rows);
    static void operator delete(void* block) { ::operator delete(block); }

    std::span<const QFIxAssetInfo> assets() const;
    qf::Bytes listHash() const { return listHash_; }
    size_t blockBytes() const { return blockBytesFor(count_); }

    /// The date of the last dated asset that shares its sample with the one at `index`, which must be in the array.
    qf::ix::PackedDate approximateDate(size_t index) const { return samples_[sampleOf(index)]; }

private:
    explicit QFIxAssetInfoArray(size_t count);

    static size_t blockBytesFor(size_t count);
    size_t sampleOf(size_t index) const { return index * sampleCount_ / count_; }
    QFIxAssetInfo* records() { return reinterpret_cast<QFIxAssetInfo*>(this + 1); }
    void append(const Row& row);

    uint32_t filled_ = 0;
    int32_t count_;
    std::array<uint8_t, qf::ix::kIdBytes> listHash_{};
    int32_t sampleCount_;
    qf::ix::PackedDate* samples_;
    [[maybe_unused]] const void* reserved_ = nullptr;
};
