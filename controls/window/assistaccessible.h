// SPDX-License-Identifier: MIT
#pragma once

// The assistant window as assistive tools see it: a window named by its title band.

namespace hbctl::a11y {

// Registers the assistant window's accessible interface with Qt, once per process.
void InstallAssistant();

} // namespace hbctl::a11y
