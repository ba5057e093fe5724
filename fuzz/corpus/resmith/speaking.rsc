Silent
OpenFile speaking.anr
MkDir INFO
OpenStream INFO\Version
WriteLine Velmora Hintbox 1.0
CloseStream
OpenStream INFO\Width
WriteLine 4
CloseStream
OpenStream INFO\Height
WriteLine 4
CloseStream
MkDir BITMAPS
ImportBitmapFile strip.bmp BITMAPS\Walk
MkDir WAVS
ImportWaveFile pop.wav WAVS\Pop
MkDir ANIMATIONS
MkDir ANIMATIONS\Walk
OpenStream ANIMATIONS\Walk\Bitmap
WriteLine Walk
CloseStream
OpenStream ANIMATIONS\Walk\Course
WriteLine 1;200,*Pop,2
CloseStream
MkDir ANIMATIONS\MoveLeft
OpenStream ANIMATIONS\MoveLeft\Bitmap
WriteLine Walk
CloseStream
OpenStream ANIMATIONS\MoveLeft\Course
WriteLine *Pop,1;0,2
CloseStream
MkDir ANIMATIONS\IdleBlink
OpenStream ANIMATIONS\IdleBlink\Bitmap
WriteLine Walk
CloseStream
OpenStream ANIMATIONS\IdleBlink\Course
WriteLine 1;300,2;0
CloseStream
MkDir SPEECH
OpenStream SPEECH\Voice
WriteLine en-us+f3
CloseStream
OpenStream SPEECH\Rate
WriteLine 160
CloseStream
OpenStream SPEECH\Pitch
WriteLine 60
CloseStream
MkDir SPEECH\MOUTH
OpenStream SPEECH\MOUTH\Position
WriteLine 1,1
CloseStream
ImportBitmapFile rest.bmp SPEECH\MOUTH\Rest
ImportBitmapFile ai.bmp SPEECH\MOUTH\AI
MkDir SPEECH\ANIMATIONS
MkDir SPEECH\ANIMATIONS\Walk
OpenStream SPEECH\ANIMATIONS\Walk\Position
WriteLine 0,2
CloseStream
ImportBitmapFile rest.bmp SPEECH\ANIMATIONS\Walk\Rest
SaveFile
CloseFile
