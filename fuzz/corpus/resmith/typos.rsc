; typos and odd lines
/* a block
*/
  OpenFile a.anr
Opnefile a.anr
mkdri INFO
OpenFile	a.anr
*/
SetOverWrite yes
Pause 2.5
ImportSpriteSheet s.png A 2 x