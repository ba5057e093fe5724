// SPDX-License-Identifier: MIT
#include "chain.h"

#include "constants.h"
#include "failure.h"

#include <algorithm>

namespace cfb {

namespace {

// Grows the last run when `unit` directly follows it, and otherwise starts a new run; for example,
// units 5, 6, 7, 10 give the runs {5,3} and {10,1}.
void Append(std::vector<Run>& runs, std::uint32_t unit)
{
    if (!runs.empty() && runs.back().first + runs.back().count == unit)
        ++runs.back().count;
    else
        runs.push_back({unit, 1});
}

// A unit that appears twice means a loop or two chains sharing storage.
void CheckNoOverlap(std::vector<Run> runs, const std::string& what)
{
    // A single run holds consecutive, distinct units, so it cannot repeat one.
    if (runs.size() < 2)
        return;
    // `runs` is a copy, so this sort leaves the caller's chain order alone; once the runs are
    // sorted by first unit, any overlap shows as a run starting before the end of the run before
    // it.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < runs.size(); ++i) {
        // The sum is taken in 64 bits, so first + count cannot wrap around.
        const std::uint64_t end = static_cast<std::uint64_t>(runs[i - 1].first) + runs[i - 1].count;
        if (runs[i].first < end)
            throw CorruptFile(what + ": expected every unit once, found unit " + std::to_string(runs[i].first) +
                              " twice (the chain loops)");
    }
}

} // namespace

std::vector<Run> FollowChain(const AllocationTable& table, std::uint32_t start, std::uint64_t length,
                             const std::string& what)
{
    std::vector<Run> runs;
    if (length == 0)
        return runs;
    // Every unit lies below Limit() and appears only once, so a length above Limit() would have to
    // repeat a unit.
    if (length > table.Limit())
        throw CorruptFile(what + ": expected at most " + std::to_string(table.Limit()) + " units, found a size needing " +
                          std::to_string(length));
    if (start >= table.Limit())
        throw CorruptFile(what + ": start: expected a unit below " + std::to_string(table.Limit()) + ", found " +
                          SectorText(start));
    std::uint32_t unit = start;
    // The loop stops once `length` units are collected, before reading the last unit's link, so
    // the chain need not end in ENDOFCHAIN.
    for (std::uint64_t i = 0;; ++i) {
        Append(runs, unit);
        if (i + 1 == length)
            break;
        unit = table.Next(unit, what);
        if (unit == kEndOfChain)
            throw CorruptFile(what + ": expected " + std::to_string(length) + " units, found ENDOFCHAIN after " +
                              std::to_string(i + 1));
    }
    CheckNoOverlap(runs, what);
    return runs;
}

std::vector<Run> FollowChainToEnd(const AllocationTable& table, std::uint32_t start, const std::string& what)
{
    std::vector<Run> runs;
    if (start == kEndOfChain)
        return runs;
    if (start >= table.Limit())
        throw CorruptFile(what + ": start: expected a unit below " + std::to_string(table.Limit()) + ", found " +
                          SectorText(start));
    // Brent's loop detection: compare with a unit saved at doubling distances, so a loop
    // is seen within a few rounds of it, with no memory per unit.
    std::uint32_t unit = start;
    std::uint32_t saved = start;
    std::uint64_t power = 1, lambda = 0;
    for (std::uint64_t steps = 0;; ++steps) {
        // A chain without a loop has at most Limit() distinct units, so this bound also ends any
        // loop that the saved-unit check has not met yet.
        if (steps >= table.Limit())
            throw CorruptFile(what + ": expected ENDOFCHAIN within " + std::to_string(table.Limit()) +
                              " links, found none (the chain loops)");
        Append(runs, unit);
        const std::uint32_t next = table.Next(unit, what);
        if (next == kEndOfChain)
            break;
        if (next == saved)
            throw CorruptFile(what + ": expected ENDOFCHAIN, found unit " + std::to_string(next) +
                              " again (the chain loops)");
        // The saved unit moves forward each time the distance reaches the next power of two (1, 2,
        // 4, …), so any loop soon fits inside one such window.
        if (++lambda == power) {
            saved = next;
            power *= 2;
            lambda = 0;
        }
        unit = next;
    }
    CheckNoOverlap(runs, what);
    return runs;
}

Chain::Chain(std::vector<Run> runs, std::uint32_t unitShift) : runs_(std::move(runs)), shift_(unitShift)
{
    startUnit_.reserve(runs_.size());
    // `startUnit_` holds running totals: the runs {5,3} and {10,1} give {0,3} and units_ = 4, and
    // ForEachPiece searches these totals to find a run.
    for (const Run& r : runs_) {
        startUnit_.push_back(units_);
        units_ += r.count;
    }
}

} // namespace cfb
