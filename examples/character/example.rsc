; SPDX-License-Identifier: MIT
; The example host's character: a two-frame GIF that waves, and a greeting sound.
; Built by hbctl_add_character in examples/CMakeLists.txt; see docs/characters.md.
Silent
OpenFile Example.anr

MkDir INFO
OpenStream INFO\Version
WriteLine Velmora Hintbox 1.0
CloseStream
OpenStream INFO\ProductName
WriteLine hbctl example character
CloseStream

MkDir WAVS
ImportWaveFile hello.wav WAVS\Hello

; Frames, course and frame size come from the GIF.
ImportGifAnimation wave.gif Wave

; A second animation: the same strip once, then the greeting.
MkDir ANIMATIONS\Greet
OpenStream ANIMATIONS\Greet\Bitmap
WriteLine Wave
CloseStream
OpenStream ANIMATIONS\Greet\Course
WriteLine 1;300,2;300,*Hello,1;0
CloseStream

SaveFile
CloseFile
