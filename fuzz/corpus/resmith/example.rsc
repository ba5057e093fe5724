OpenFile demo.anr
MkDir INFO
OpenStream INFO\Version
WriteLine Velmora Hintbox 1.0
CloseStream
SaveFile
CloseFile
