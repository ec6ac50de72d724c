povray -D -V -GD -GR -GS +I~.POV +O~.png +W320 +H240 +FN
