# Writes the manifest of a generated tape for mktdr.
#   awk -v dirs=D -v files=F -v fanout=K -f tape-manifest.awk
# D directories besides the root, each directory holding up to K
# subdirectories (directory i lies in directory (i-1)/K, 0 being the root),
# and F files dealt to directories 1..D in turn (to the root when D is 0),
# a description on every tenth file.
BEGIN {
  print "tape format=4 length=65535 used=30000"
  for (i = 1; i <= dirs; i++) {
    parent = int((i - 1) / fanout)
    path[i] = (parent == 0 ? "" : path[parent] "\\") sprintf("D%07d", i)
    printf "dir %s 0 2001-02-03 04:05:06 0x10\n", path[i]
  }
  for (j = 0; j < files; j++) {
    d = dirs > 0 ? 1 + j % dirs : 0
    line = sprintf("file %sF%07d.DAT %d 2002-03-04 05:06:08 0x20", d == 0 ? "" : path[d] "\\", j, (j * 7919) % 1000000)
    if (j % 10 == 0) line = line sprintf(" \"Description of file number %d\"", j)
    print line
  }
}
