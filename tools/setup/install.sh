# Murvek's installing plumbing, sourced by ./dev: what each command needs,
# as Debian packages, and the steps apt alone does not take (the Russian
# locale, far2l from backports, 32-bit programs for Wine). Each setup_COMMAND
# installs what COMMAND needs and is missing, asking for root (or sudo) only
# then. Uses ./dev's say.

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then echo sudo; else
      echo "dev: installing packages needs root" >&2; exit 1; fi
  fi
}

# What each command needs, as Debian packages; each adds to "missing" only
# what is not there yet. install_missing installs them in one go, asking for
# root (or sudo) only when something is missing.
missing=()
wants_i386=false

# The native build: CMake, Ninja and the compiler.
need_native() {
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v g++ >/dev/null || missing+=(g++)
}

# GoogleTest's sources: every preset that builds the tests configures them.
need_gtest() {
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
}

# Google Benchmark: the optimised preset (linux) builds the benchmarks.
need_benchmark() {
  [ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
}

# The Windows builds: the posix-thread cross compiler (the win32 preset) and
# the win32-thread one (the shipped DLL, no thread library, loads on XP).
need_cross() {
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686-posix)
  command -v i686-w64-mingw32-g++-win32 >/dev/null || missing+=(g++-mingw-w64-i686-win32)
}

# The distributions: the zip and the Debian package (dpkg-shlibdeps names
# the libraries it depends on).
need_packers() {
  command -v zip >/dev/null || missing+=(zip)
  command -v dpkg-deb >/dev/null || missing+=(dpkg)
  command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
}

# The win32 tests: Wine with its 32-bit half (the i386 architecture).
need_wine() {
  if ! command -v wine >/dev/null || ! dpkg -s wine32:i386 >/dev/null 2>&1; then
    wants_i386=true
    missing+=(wine wine32:i386)
  fi
}

# What the test suites use besides: locales (the Russian locale), script
# and tmux (the terminal tests), zip and unzip (the package test), lintian
# (Debian's checks of the .deb).
need_test_tools() {
  command -v locale-gen >/dev/null || missing+=(locales)
  command -v script >/dev/null || missing+=(bsdutils)
  command -v tmux >/dev/null || missing+=(tmux)
  command -v zip >/dev/null || missing+=(zip)
  command -v unzip >/dev/null || missing+=(unzip)
  command -v lintian >/dev/null || missing+=(lintian)
}

# The GUI road: a virtual X server, keys sent to a window, the X clipboard
# read, screenshots (ImageMagick's import).
need_gui_tools() {
  command -v Xvfb >/dev/null || missing+=(xvfb)
  command -v xdotool >/dev/null || missing+=(xdotool)
  command -v xclip >/dev/null || missing+=(xclip)
  command -v import >/dev/null || missing+=(imagemagick)
}

# The fuzzer: clang with its run-time libraries (libFuzzer, sanitizers).
need_fuzzer() {
  command -v clang++ >/dev/null || missing+=(clang)
  compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
    missing+=(libclang-rt-14-dev)
}

# The style check: clang-format, the version the tree was formatted with.
need_formatter() {
  command -v clang-format >/dev/null || missing+=(clang-format)
}

# Installs what the need_* calls found missing, without questions.
install_missing() {
  [ ${#missing[@]} -gt 0 ] || return 0
  local sudo; sudo=$(need_root)
  if $wants_i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
    say "enabling the i386 architecture"
    $sudo dpkg --add-architecture i386
  fi
  # One name once, in the order found.
  local unique=() name
  for name in "${missing[@]}"; do
    [[ " ${unique[*]} " == *" $name "* ]] || unique+=("$name")
  done
  say "installing: ${unique[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${unique[@]}" >/dev/null
  missing=()
}

# The Russian locale of the language tests.
ensure_locale() {
  locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$' && return 0
  local sudo; sudo=$(need_root)
  say "generating the ru_RU.UTF-8 locale"
  $sudo sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
}

# The release's code name (bookworm, trixie, ...), from os-release.
release_codename() {
  (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

# The address of this machine's own Debian source: the first active "deb"
# entry of its apt configuration that serves the release's main suite, in
# apt's order (sources.list, then sources.list.d/*.list and *.sources, the
# one-line and the deb822 forms). Nothing when there is none.
debian_source_uri() {
  local suite=$1 file
  {
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$file" ] || continue
      # deb [options] URI SUITE COMPONENTS...
      awk -v suite="$suite" '$1 == "deb" {
          i = 2
          if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
          if ($(i + 1) == suite) print $i
        }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] || continue
      # Stanzas of "Key: value" lines, separated by blank lines.
      awk -v suite="$suite" '
        function flush() {
          if (types ~ /(^| )deb( |$)/ && suites ~ ("(^| )" suite "( |$)") && enabled != "no") {
            split(uris, u, " "); print u[1]
          }
          types = ""; uris = ""; suites = ""; enabled = ""
        }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        {
          key = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
          gsub(/^[ \t]+|[ \t]+$/, "", value)
          if (key == "types") types = value
          else if (key == "uris") uris = value
          else if (key == "suites") suites = value
          else if (key == "enabled") enabled = tolower(value)
        }
        END { flush() }' "$file"
    done
  } | head -1
}

# Adds the release's backports suite (bookworm-backports on Debian 12) to
# apt's sources when no active entry has it, from the same address as the
# machine's own Debian source; the project names no mirror of its own.
# Takes the sudo prefix ("" as root). Fails when no source can be found.
add_backports_suite() {
  local sudo=$1 codename uri
  codename=$(release_codename)
  [ -n "$codename" ] || { echo "dev: cannot tell this system's release (no VERSION_CODENAME in /etc/os-release)" >&2; return 1; }
  local backports=$codename-backports
  if cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -q "^[^#]*[[:space:]]$backports\([[:space:]]\|$\)"; then
    return 0
  fi
  uri=$(debian_source_uri "$codename")
  [ -n "$uri" ] || { echo "dev: no Debian source for $codename in the apt configuration to add $backports from" >&2; return 1; }
  say "adding $backports from $uri"
  echo "deb $uri $backports main" | $sudo tee /etc/apt/sources.list.d/murvek-backports.list >/dev/null
}

# far2l, the real host on Linux (the demo and the far2l tests): Debian 12
# has it in its backports suite, later releases in main.
ensure_far2l() {
  command -v far2l >/dev/null && return 0
  install_far2l_package far2l
}

# far2l's GUI backend (the GUI road), of the same suite as far2l.
ensure_far2l_gui() {
  dpkg -s far2l-wx >/dev/null 2>&1 && return 0
  install_far2l_package far2l-wx
}

install_far2l_package() {
  local sudo; sudo=$(need_root)
  say "installing $1"
  if [ "$(release_codename)" = bookworm ]; then
    add_backports_suite "$sudo" || exit 1
    $sudo apt-get update -qq
    # Only the package itself from backports: "-t" would also take newer
    # libraries from there (libwebp7), whose 32-bit twins Wine then cannot
    # match.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "$1/bookworm-backports" >/dev/null
  else
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$1" >/dev/null
  fi
}

# Wine's 32-bit loader must run. Where the kernel refuses 32-bit programs, a
# user-mode emulator registered for i386 programs runs them. It must be qemu 8.1
# or later: older ones ignore MAP_FIXED_NOREPLACE, so Wine's address-space
# reservation crawls (a minute per process) and then fails at random.
ensure_i386() {
  i386_runs_well && return 0
  local sudo; sudo=$(need_root)
  say "32-bit programs do not run natively here: registering a recent qemu-user for them"
  if ! qemu_version_ok $(qemu_version "$(qemu_binary)"); then
    # The release's own qemu is older than 8.1 on Debian 12: take the one of
    # its backports suite.
    add_backports_suite "$sudo" || exit 1
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      -t "$(release_codename)-backports" qemu-user-static >/dev/null
  fi
  local misc=/proc/sys/fs/binfmt_misc
  [ -e $misc/register ] || $sudo mount -t binfmt_misc binfmt_misc $misc
  # A registration holds its interpreter open ("F"): replace it so that the
  # recent binary is the one that runs.
  if [ -e $misc/qemu-i386 ]; then echo -1 | $sudo tee $misc/qemu-i386 >/dev/null; fi
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$(qemu_binary)"':F' |
    $sudo tee $misc/register >/dev/null
  i386_runs_well || { echo "dev: cannot run 32-bit programs for Wine" >&2; exit 1; }
}

qemu_binary() { readlink -f "$(command -v qemu-i386-static || command -v qemu-i386 || echo /nonexistent)"; }

# "MAJOR MINOR" from a qemu version line on standard input.
major_minor() { sed -n '1s/^qemu-i386 version \([0-9]*\)\.\([0-9]*\).*/\1 \2/p'; }

# "MAJOR MINOR" of a qemu binary, nothing when there is none.
qemu_version() { [ -x "$1" ] && "$1" --version | major_minor; }

qemu_version_ok() { [ "${1:-0}" -gt 8 ] || { [ "${1:-0}" -eq 8 ] && [ "${2:-0}" -ge 1 ]; }; }

# True when 32-bit programs run natively, or through a recent qemu. Under qemu,
# QEMU_VERSION makes the emulator that is really registered name itself.
i386_runs_well() {
  local line; line=$(QEMU_VERSION=1 /lib/ld-linux.so.2 --version 2>/dev/null | head -1) || return 1
  case "$line" in
    ld.so*) return 0 ;;
    qemu-i386\ version*) qemu_version_ok $(echo "$line" | major_minor) ;;
    *) return 1 ;;
  esac
}

# What each command needs; ./dev help says the same in words.

# The sanitized native build and the tests that need neither Wine nor far2l.
setup_check() {
  need_native; need_gtest
  install_missing
}

# Everything ./dev test uses.
setup_test() {
  need_native; need_gtest; need_benchmark; need_cross; need_packers; need_wine; need_test_tools; need_gui_tools
  need_fuzzer; need_formatter
  install_missing
  ensure_i386
  ensure_locale
  ensure_far2l
  ensure_far2l_gui
}

# The optimised build of the far2l module and the stand-ins, tmux for the
# demo's tour without a terminal, far2l.
setup_demo() {
  need_native; need_gtest; need_benchmark
  command -v tmux >/dev/null || missing+=(tmux)
  install_missing
  ensure_far2l
}

# The distributions are built without the tests: no GoogleTest.
setup_package() {
  need_native; need_cross; need_packers
  install_missing
}

# The shipped DLL's figures are taken under Wine in the Russian locale.
setup_bench() {
  need_native; need_gtest; need_benchmark; need_cross; need_wine
  command -v locale-gen >/dev/null || missing+=(locales)
  install_missing
  ensure_i386
  ensure_locale
}

setup_fuzz() {
  need_native; need_gtest; need_fuzzer
  install_missing
}
