[ "$(tail -c 8 -- "~.png" 2>/dev/null)" = "$(printf 'IEND\256B`\202')" ] || { povray -D -V -GD -GR -GS +I~.POV +O~.part.png +W320 +H240 +FN && mv -f -- "~.part.png" "~.png"; }
