; The demo's animation resource file "!Demo.anr": Sprout's four animations, their frame
; strips and sounds, and the file's information block. The build runs this script with
; Resmith in the folder that holds the generated files (sprout/) and the target.
Silent
OpenFile !Demo.anr

; Information about the file
MkDir INFO
OpenStream INFO\Version
WriteLine Velmora Hintbox 1.0
CloseStream
OpenStream INFO\Width
WriteLine 128
CloseStream
OpenStream INFO\Height
WriteLine 128
CloseStream
OpenStream INFO\CompanyName
WriteLine Velmora Software
CloseStream
OpenStream INFO\FileDescription
WriteLine Sprout, the demo character of Velmora Hintbox
CloseStream
OpenStream INFO\LegalCopyright
WriteLine Copyright 2026 Velmora Software. Drawn and voiced for this demo.
CloseStream
OpenStream INFO\ProductName
WriteLine Velmora Hintbox Demo
CloseStream
OpenStream INFO\VersionMajor
WriteLine 1
CloseStream
OpenStream INFO\VersionMinor
WriteLine 0
CloseStream
OpenStream INFO\VersionRevision
WriteLine 83
CloseStream
ImportBitmapFile sprout/legal.bmp INFO\LegalBitmap

; Frame strips: 128 x 128 frames side by side
MkDir BITMAPS
ImportBitmapFile sprout/run.bmp BITMAPS\Run
ImportBitmapFile sprout/peng.bmp BITMAPS\Peng
ImportBitmapFile sprout/hokus.bmp BITMAPS\Hokus
ImportBitmapFile sprout/ending.bmp BITMAPS\Ending

; Sounds
MkDir WAVS
ImportWaveFile sprout/pop.wav WAVS\Pop
ImportWaveFile sprout/magic.wav WAVS\Magic
ImportWaveFile sprout/bye.wav WAVS\Bye

; Animations
MkDir ANIMATIONS

; A hop that repeats.
MkDir ANIMATIONS\Run
OpenStream ANIMATIONS\Run\Bitmap
WriteLine Run
CloseStream
OpenStream ANIMATIONS\Run\DefaultTime
WriteLine 90
CloseStream
OpenStream ANIMATIONS\Run\Course
WriteLine 1;120,2,3,4,5,6,7;120,8
CloseStream

; A gum bubble grows and bursts with a pop; ends on a smile.
MkDir ANIMATIONS\Peng
OpenStream ANIMATIONS\Peng\Bitmap
WriteLine Peng
CloseStream
OpenStream ANIMATIONS\Peng\DefaultTime
WriteLine 130
CloseStream
OpenStream ANIMATIONS\Peng\Course
WriteLine 1;200,2,3,4,5,6;250,*Pop,7;90,8;220,9;400,10;0
CloseStream

; The wand trick: two swishes, sparkles with a chime, a star; ends on a grin.
MkDir ANIMATIONS\Hokus
OpenStream ANIMATIONS\Hokus\Bitmap
WriteLine Hokus
CloseStream
OpenStream ANIMATIONS\Hokus\DefaultTime
WriteLine 110
CloseStream
OpenStream ANIMATIONS\Hokus\Course
WriteLine 1,2,3,4,5,6;160,*Magic,7,8,9,10,11;300,12;0
CloseStream

; Waving goodbye with a chime, the hand kept up at the end.
MkDir ANIMATIONS\Ending
OpenStream ANIMATIONS\Ending\Bitmap
WriteLine Ending
CloseStream
OpenStream ANIMATIONS\Ending\DefaultTime
WriteLine 140
CloseStream
OpenStream ANIMATIONS\Ending\Course
WriteLine 1;150,2,*Bye,3,4,5,6,7,8,9;200,10;0
CloseStream

SaveFile
CloseFile
