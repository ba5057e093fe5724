// SPDX-License-Identifier: MIT
#pragma once

// Chains: a stream's units (sectors or mini sectors) as the allocation table links them,
// kept as runs of neighbouring units so that reading a stream takes one system call per
// run, not per sector.

#include "allocationtable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cfb {

struct Run {
    std::uint32_t first;
    std::uint32_t count;
};

// Exactly `length` units from `start`. A chain that ends early, leaves the table or
// uses a unit twice (a loop, or two places sharing a unit) is corrupt.
std::vector<Run> FollowChain(const AllocationTable& table, std::uint32_t start, std::uint64_t length,
                             const std::string& what);

// Units from `start` up to ENDOFCHAIN, for structures whose length only the chain gives
// (the directory). At most table.Limit() links are followed.
std::vector<Run> FollowChainToEnd(const AllocationTable& table, std::uint32_t start, const std::string& what);

// Offsets inside a chain, mapped onto its runs.
class Chain {
public:
    Chain() = default;
    Chain(std::vector<Run> runs, std::uint32_t unitShift);

    std::uint64_t Bytes() const { return units_ << shift_; }
    const std::vector<Run>& Runs() const { return runs_; }

    // Calls f(unit, offsetInUnit, n) for each contiguous piece of [offset, offset + n);
    // the caller keeps the range inside Bytes().
    template <class F>
    void ForEachPiece(std::uint64_t offset, std::uint64_t n, F&& f) const;

private:
    std::vector<Run> runs_;
    std::vector<std::uint64_t> startUnit_; // units before each run
    std::uint64_t units_ = 0;
    std::uint32_t shift_ = 0;
};

template <class F>
void Chain::ForEachPiece(std::uint64_t offset, std::uint64_t n, F&& f) const
{
    const std::uint64_t mask = (std::uint64_t{1} << shift_) - 1;
    while (n > 0) {
        const std::uint64_t unit = offset >> shift_;
        std::size_t r = 0, hi = startUnit_.size();
        while (hi - r > 1) { // last run that starts at or before `unit`
            const std::size_t mid = (r + hi) / 2;
            if (startUnit_[mid] <= unit)
                r = mid;
            else
                hi = mid;
        }
        const std::uint64_t inRun = unit - startUnit_[r];
        const std::uint64_t within = offset & mask;
        const std::uint64_t left = ((runs_[r].count - inRun) << shift_) - within;
        const std::uint64_t take = n < left ? n : left;
        f(static_cast<std::uint32_t>(runs_[r].first + inRun), within, take);
        offset += take;
        n -= take;
    }
}

} // namespace cfb
