// SPDX-License-Identifier: MIT
#pragma once

// The window system's "caption flies from here to there" effect: an outline that moves
// from one rectangle to another in a few steps. It blocks for its duration while events
// are processed, sleeping between steps.

#include "geometry.h"

#include <functional>
#include <vector>

namespace platform {

// The rectangles the effect draws, from (exclusive) to (inclusive): the first step lies
// one step away from `from`, the last one is `to`.
std::vector<RectPx> AnimateRectsSteps(const RectPx& from, const RectPx& to, int steps);

// Draws the moving outline in screen pixels, about durationMs long, and returns when
// it has reached `to`. Without a screen (no GUI application) it returns at once.
void AnimateRects(const RectPx& from, const RectPx& to, int durationMs = 200);

// Tests watch the effect: the observer sees every call's rectangles before it runs.
using AnimateRectsObserver = std::function<void(const RectPx& from, const RectPx& to)>;
void SetAnimateRectsObserver(AnimateRectsObserver observer);

} // namespace platform
