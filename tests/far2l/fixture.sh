# The far2l tests' world, made at test time: far2l_fixture HOME BIN SOURCE
#   HOME/TAPES   ALPHA, BETA, RUS (CP866 names) and CD1 (a CD) catalogues,
#                the command tool's log, and STORE with ALPHA's files
#   HOME/CD      the CD's real files       HOME/RESTORE  empty destination
#   HOME/SOURCE  a real folder with NEW.TXT, for copies into a tape
far2l_fixture() {
  local home=$1 bin=$2 source=$3 tapes=$3/tests/far2l/tapes
  rm -rf "$home"
  mkdir -p "$home/TAPES/STORE/ALPHA/DOCS" "$home/RESTORE" "$home/SOURCE" "$home/CD/DOCS"
  "$bin/mktdr" --manifest "$tapes/ALPHA.manifest" "$home/TAPES/ALPHA.TDR" >/dev/null
  "$bin/mktdr" --manifest "$tapes/BETA.manifest" "$home/TAPES/BETA.TDR" >/dev/null
  iconv -f UTF-8 -t CP866 "$tapes/RUS.manifest" | "$bin/mktdr" --manifest - "$home/TAPES/RUS.TDR" >/dev/null
  printf 'README from the store\n' >"$home/TAPES/STORE/ALPHA/DOCS/README.TXT"
  printf 'REPORT95 from the store\n' >"$home/TAPES/STORE/ALPHA/DOCS/REPORT95.TXT"
  printf 'Earlier run of the command tool: all done\n' >"$home/TAPES/AVCOMSTR.LOG"
  printf 'A new file\n' >"$home/SOURCE/NEW.TXT"
  printf 'The CD read me\n' >"$home/CD/README.TXT"
  printf 'A document on the CD\n' >"$home/CD/DOCS/PAPER.TXT"
  "$bin/mktdr" --cd --folder "$home/CD" "$home/TAPES/CD1.TDR" >/dev/null
}

# A library of 1,000 tapes for a long search: far2l_library HOME BIN SOURCE
#   HOME/LIBRARY  T0001.TDR ... T1000.TDR, links to one catalogue of 60,000
#                 files under 1,000 names (F0000000.DAT ...), each name once
# A search for one name walks every tape: seconds even in an optimised build.
far2l_library() {
  local home=$1 bin=$2 source=$3 i
  mkdir -p "$home/LIBRARY"
  awk -v dirs=1799 -v files=59999 -v fanout=8 -f "$source/bench/tape-manifest.awk" |
    "$bin/mktdr" --manifest - "$home/TAPE.TDR" >/dev/null || return 1
  for i in $(seq 1 1000); do ln "$home/TAPE.TDR" "$(printf '%s/LIBRARY/T%04d.TDR' "$home" "$i")" || return 1; done
}
