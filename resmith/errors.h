// SPDX-License-Identifier: MIT
#pragma once

// Failures of the resource maker that do not come from the storage component. They are
// reported like storage failures ("Error in line n", then number, blank, text, full
// stop), so their numbers and texts stay as they are here:
//
// | Number | Text                     | Cause                                                  |
// |--------|--------------------------|--------------------------------------------------------|
// |      6 | "Overflow"               | a Pause count beyond 32 seconds (either sign)          |
// |      7 | "Out of memory"          | memory ran out while a line was read or performed      |
// |     51 | "Internal error"         | any other unexpected failure                           |
// |     53 | "File not found"         | ImportBitmapFile: the source is missing or no file     |
// |     75 | "Path/File access error" | the script exists but cannot be opened or read         |
// |    380 | (says what does not fit) | a sprite import whose frames do not fit the file       |
// |    481 | "Invalid picture"        | an import whose source holds no loadable picture       |

namespace resmith::errors {

inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int Internal = 51;
inline constexpr int FileNotFound = 53;
inline constexpr int FileAccess = 75;
inline constexpr int InvalidImport = 380;
inline constexpr int InvalidPicture = 481;

inline constexpr auto OverflowText = "Overflow";
inline constexpr auto OutOfMemoryText = "Out of memory";
inline constexpr auto InternalText = "Internal error";
inline constexpr auto FileNotFoundText = "File not found";
inline constexpr auto FileAccessText = "Path/File access error";
inline constexpr auto InvalidPictureText = "Invalid picture";

} // namespace resmith::errors
