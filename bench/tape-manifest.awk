# Writes the manifest of a generated tape for mktdr.
#   awk -v dirs=D -v files=F -v fanout=K [-v tape=N] [-v notes=1] -f tape-manifest.awk
# D directories besides the root, each directory holding up to K
# subdirectories (directory i lies in directory (i-1)/K, 0 being the root),
# and F files dealt to directories 1..D in turn (to the root when D is 0),
# a description on every tenth file. With a tape number N (0 to 999) every
# name carries it, so that the tapes of a library share no names; D and F
# stay below 10,000 then. With notes, every odd file and every even folder
# gets a cataloguer's note of 6 to 13 words, Latin and Cyrillic (CP866)
# mixed; the capital Cyrillic word for "concert" is in the note of every
# file whose number ends in 3 (a tenth of the files) and in no other.
function named(letter, i) {
  return tape == "" ? sprintf("%s%07d", letter, i) : sprintf("%s%03d%04d", letter, tape, i)
}
function note(seed, concert,    n, k, text) {
  n = 6 + seed % 8
  text = ""
  for (k = 0; k < n; k++) text = text (k ? " " : "") vocabulary[1 + (seed * 7 + k * 13 + tape * 5) % words]
  if (concert) text = text " \\x8A\\x8E\\x8D\\x96\\x85\\x90\\x92"
  return text
}
BEGIN {
  words = split("family holiday video recorded from the old camera school summer winter copy of disk backup " \
                "photos letters project archive draft final version scan documents " \
                "\\xE1\\xA5\\xAC\\xEC\\xEF \\xAE\\xE2\\xAF\\xE3\\xE1\\xAA \\xA4\\xA0\\xE7\\xA0 \\xAB\\xA5\\xE2\\xAE " \
                "\\xA7\\xA8\\xAC\\xA0 \\xE8\\xAA\\xAE\\xAB\\xA0 \\xE4\\xAE\\xE2\\xAE \\xAF\\xA8\\xE1\\xEC\\xAC\\xA0 " \
                "\\xA0\\xE0\\xE5\\xA8\\xA2 \\xAA\\xAE\\xAF\\xA8\\xEF \\xAF\\xE0\\xAE\\xA5\\xAA\\xE2 \\xA2\\xA8\\xA4\\xA5\\xAE " \
                "\\xE1\\xE2\\xA0\\xE0\\xEB\\xA9 \\xAD\\xAE\\xA2\\xEB\\xA9 \\xA1\\xA0\\xA1\\xE3\\xE8\\xAA\\xA0 " \
                "\\xAF\\xAE\\xA5\\xA7\\xA4\\xAA\\xA0 \\xAC\\xAE\\xE0\\xA5 \\xE0\\xA5\\xAA\\xA0", vocabulary, " ")
  print "tape format=4 length=65535 used=30000"
  for (i = 1; i <= dirs; i++) {
    parent = int((i - 1) / fanout)
    path[i] = (parent == 0 ? "" : path[parent] "\\") named("D", i)
    line = sprintf("dir %s 0 2001-02-03 04:05:06 0x10", path[i])
    if (notes && i % 2 == 0) line = line " \"" note(i, 0) "\""
    print line
  }
  for (j = 0; j < files; j++) {
    d = dirs > 0 ? 1 + j % dirs : 0
    line = sprintf("file %s%s.DAT %d 2002-03-04 05:06:08 0x20", d == 0 ? "" : path[d] "\\", named("F", j), (j * 7919) % 1000000)
    if (j % 10 == 0) line = line sprintf(" \"Description of file number %d\"", j)
    else if (notes && j % 2 == 1) line = line " \"" note(j, j % 10 == 3) "\""
    print line
  }
}
