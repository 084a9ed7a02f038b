#pragma once
// Raw storage of the data sets' rows, in blocks of one size that are kept for reuse when a data set
// closes: a report that opens the same large select again does not fault fresh pages in each time.
#include <cstddef>
#include <memory>

namespace jet::detail {

class BlockPool
{
public:
    static constexpr unsigned BlockShift = 20;
    static constexpr size_t BlockSize = size_t(1) << BlockShift; // 1 MiB
    static constexpr size_t MaxKept = 32;                          // blocks kept for reuse, process-wide

    using Block = std::unique_ptr<std::byte[]>;

    // BlockSize bytes, not initialised.
    static Block take();
    // Keeps the block for reuse, or frees it when enough are kept.
    static void give(Block block);
    static size_t kept();
};

} // namespace jet::detail
