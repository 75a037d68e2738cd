#!/usr/bin/env bash
# Installs what the build and the tests need (when run as root) and unpacks the
# XML parser's Debian source into .deps/. Safe to run again: it only adds what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsndfile1-dev libebur128-dev libfreetype-dev libfftw3-dev fonts-liberation libx11-dev libxtst-dev
  libcairo2-dev fonts-roboto fonts-roboto-unhinted
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
  zlib1g-dev libz-mingw-w64-dev
  xvfb xauth amsynth ardour wine wine64 wine32:i386 wine32-preloader:i386
  clang-14 libclang-rt-14-dev zynaddsubfx-vst
  lv2-dev liblilv-dev lilv-utils sordi
)

# 32-bit Wine comes from the i386 architecture.
foreign_i386=1
dpkg --print-foreign-architectures | grep -qx i386 || foreign_i386=0

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

need_src=0
[ -f .deps/tinyxml2/tinyxml2.cpp ] || need_src=1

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
  if [ "$foreign_i386" = 0 ]; then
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
