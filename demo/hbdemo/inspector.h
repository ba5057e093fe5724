// SPDX-License-Identifier: MIT
#pragma once

// A window onto the running demo for its end-to-end tests: with HBDEMO_INSPECT naming a
// file, the program keeps that file replaced by a JSON description of its visible windows
// and their named controls (screen rectangles in pixels, texts, list items, check states),
// rewritten shortly after anything on the screen changed. Without the variable nothing
// happens, so the shipped program behaves the same.

class QString;
class QJsonObject;

namespace hbdemo {

void StartInspectorFromEnvironment();

// The state as the inspector writes it.
QJsonObject DescribeScreen();

} // namespace hbdemo
