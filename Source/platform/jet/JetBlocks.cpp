/*
 * Keeps returned blocks in one process-wide stack under a mutex: give pushes, take pops the newest
 * or allocates.
 */
#include "JetBlocks.h"

#include <mutex>
#include <vector>

namespace jet::detail {

namespace {

std::mutex &poolLock()
{
    static std::mutex lock;
    return lock;
}

// Callers hold poolLock while they use the reference.
std::vector<BlockPool::Block> &pool()
{
    static std::vector<BlockPool::Block> blocks;
    return blocks;
}

} // namespace

BlockPool::Block BlockPool::take()
{
    {
        std::lock_guard<std::mutex> guard(poolLock());
        if (!pool().empty()) {
            Block block = std::move(pool().back());
            pool().pop_back();
            return block;
        }
    }
    // Allocated with the lock already released, so other threads need not wait for it.
    return Block(new std::byte[BlockSize]);
}

void BlockPool::give(Block block)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> guard(poolLock());
    // With 32 kept, a further block is not moved from and is freed with the parameter.
    if (pool().size() < MaxKept)
        pool().push_back(std::move(block));
}

size_t BlockPool::kept()
{
    std::lock_guard<std::mutex> guard(poolLock());
    return pool().size();
}

} // namespace jet::detail
