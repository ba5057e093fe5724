#pragma once

// What the program does before its window exists: reading the command line and choosing
// a window system that cannot fail.

#include <QString>

namespace resmith {

// The whole argument text: the arguments after the program's name joined by single
// spaces, decoded as file names are.
QString CommandLineFromArguments(int argc, char** argv);

// Keeps memory that was freed for the next file instead of handing it back to the system
// after each one: every file imported reads, decodes and writes through buffers of a few
// hundred kilobytes, and memory new to the process costs a page fault for every page.
void KeepFreedMemory();

// With no display at all the program still runs, on the offscreen platform, so a build
// that calls it can never hang or fail for want of a screen. Call before the application
// object exists.
void ChooseWindowSystem();

} // namespace resmith
