# Writes the manifest of a generated tape for mktdr.
#   awk -v dirs=D -v files=F -v fanout=K [-v tape=N] -f tape-manifest.awk
# D directories besides the root, each directory holding up to K
# subdirectories (directory i lies in directory (i-1)/K, 0 being the root),
# and F files dealt to directories 1..D in turn (to the root when D is 0),
# a description on every tenth file. With a tape number N (0 to 999) every
# name carries it, so that the tapes of a library share no names; D and F
# stay below 10,000 then.
function named(letter, i) {
  return tape == "" ? sprintf("%s%07d", letter, i) : sprintf("%s%03d%04d", letter, tape, i)
}
BEGIN {
  print "tape format=4 length=65535 used=30000"
  for (i = 1; i <= dirs; i++) {
    parent = int((i - 1) / fanout)
    path[i] = (parent == 0 ? "" : path[parent] "\\") named("D", i)
    printf "dir %s 0 2001-02-03 04:05:06 0x10\n", path[i]
  }
  for (j = 0; j < files; j++) {
    d = dirs > 0 ? 1 + j % dirs : 0
    line = sprintf("file %s%s.DAT %d 2002-03-04 05:06:08 0x20", d == 0 ? "" : path[d] "\\", named("F", j), (j * 7919) % 1000000)
    if (j % 10 == 0) line = line sprintf(" \"Description of file number %d\"", j)
    print line
  }
}
