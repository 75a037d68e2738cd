#!/usr/bin/env bash
# Installs what the build and the tests need (when run as root) and unpacks the XML parser's
# Debian source into .deps/. Safe to run again: it only adds what is missing. The packages and
# the programs they bring are listed in scripts/tools.list.
# Usage: scripts/setup.sh [--test] [--check]
#   (no option)  what building the plug-in and the renderer needs (scripts/demo.sh)
#   --test       and everything scripts/test.sh builds and runs: cross compilers, clang, Wine,
#                peers, Ardour, the virtual display and the tools of the tests
#   --check      installs nothing: checks that every listed program of those stages is
#                present and stops at the first missing one, naming its package
#   --installed  installs nothing, prints nothing: exit 0 when every package of the stages is installed
set -euo pipefail
cd "$(dirname "$0")/.."

stages=" base demo "
mode=install
for arg in "$@"; do
  case "$arg" in
    --test) stages=" base demo test " ;;
    --check) mode=check ;;
    --installed) mode=installed ;;
    *) echo "usage: $0 [--test] [--check|--installed]" >&2; exit 2 ;;
  esac
done

# The entries of the chosen stages: "command package" pairs, and the packages to install.
entries=()
packages=()
while read -r command package stage _; do
  case "$command" in ''|'#'*) continue ;; esac
  case "$stages" in *" $stage "*) ;; *) continue ;; esac
  entries+=("$command $package")
  [ "$stage" = base ] && continue
  case " ${packages[*]} " in *" $package "*) ;; *) packages+=("$package") ;; esac
done < scripts/tools.list

if [ "$mode" = check ]; then
  hint="scripts/setup.sh"
  case "$stages" in *" test "*) hint="scripts/setup.sh --test" ;; esac
  for entry in "${entries[@]}"; do
    command=${entry% *} package=${entry#* }
    case "$command" in
      -) continue ;;
      /*) [ -e "$command" ] && continue ;;
      *) command -v "$command" >/dev/null 2>&1 && continue ;;
    esac
    echo "setup: $command is missing: install the Debian package $package (as root: $hint)" >&2
    exit 1
  done
  # The libraries and headers: their packages must be installed.
  libs=()
  for entry in "${entries[@]}"; do [ "${entry% *}" = - ] && libs+=("${entry#* }"); done
  for p in "${libs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
    echo "setup: the Debian package $p is not installed (as root: $hint)" >&2
    exit 1
  done
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "$mode" = installed ]; then
  [ "${#missing[@]}" = 0 ]
  exit
fi

need_src=0
[ -f .deps/tinyxml2/tinyxml2.cpp ] || need_src=1
# 32-bit Wine comes from the i386 architecture.
need_i386=0
case "${packages[*]}" in *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1 ;; esac

if [ "$(id -u)" = 0 ]; then
  # The XML parser is compiled from Debian's source package: make sure deb-src is known.
  if [ "$need_src" = 1 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    cat > /etc/apt/sources.list.d/quorvelan-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  if [ "$need_i386" = 1 ]; then
    dpkg --add-architecture i386
    echo "setup: i386 packages enabled (for 32-bit Wine)" >&2
  fi
  if [ "${#missing[@]}" -gt 0 ] || [ "$need_src" = 1 ]; then
    echo "setup: installing ${missing[*]:-(source packages only)}" >&2
    apt-get update -qq
    [ "${#missing[@]}" -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
elif [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: missing packages (run as root to install): ${missing[*]}" >&2
fi

if [ "$need_src" = 1 ]; then
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source -qq --download-only tinyxml2 >/dev/null 2>&1 && dpkg-source -x --no-check ./*.dsc src >/dev/null)
  mkdir -p .deps
  rm -rf .deps/tinyxml2
  mv "$tmp/src" .deps/tinyxml2
  rm -rf "$tmp"
  echo "setup: TinyXML-2 source unpacked into .deps/tinyxml2" >&2
fi

# Some kernels refuse i386 programs ("Exec format error"), Wine's 32-bit loader included. There
# they run through qemu-i386, registered with binfmt_misc with the F flag (the interpreter is
# opened once at registration, so it works in every mount namespace).
if [ -x /usr/lib/wine/wine ] && ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: 32-bit Wine does not start on this kernel; run as root to register qemu-i386" >&2
  else
    if [ ! -x /usr/bin/qemu-i386 ]; then
      echo "setup: installing qemu-user (32-bit Wine runs through qemu-i386 here)" >&2
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends qemu-user >/dev/null
    fi
    binfmt=/proc/sys/fs/binfmt_misc
    [ -f "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
    if [ ! -f "$binfmt/qemu-i386" ]; then
      # ELF, 32-bit, little-endian, executable or shared object, machine 3 (i386).
      printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' \
        > "$binfmt/register"
      echo "setup: qemu-i386 registered with binfmt_misc for 32-bit programs" >&2
    fi
    /usr/lib/wine/wine --version >/dev/null 2>&1 || echo "setup: 32-bit Wine still does not start" >&2
  fi
fi
