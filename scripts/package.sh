#!/usr/bin/env bash
# Builds the release flavour and makes the release files in out/package/ (or QV_PACKAGE_DIR):
#   quorvelan_<version>_amd64.deb          the plug-ins, programs, manual pages and documents
#   quorvelan-dbgsym_<version>_amd64.deb   their debug information (/usr/lib/debug/.build-id)
#   Quorvelan-<version>-windows.zip        the 64-bit and 32-bit plug-ins (VST 2, CLAP, VST 3) and a read-me
#   quorvelan-<version>.tar.gz             the source of the committed tree (git archive HEAD)
# and runs lintian on the packages (errors fail the script).
#
# The Debian package is put together with Debian's own tools rather than CPack: dpkg-shlibdeps
# and dpkg-gencontrol work out Depends and Installed-Size exactly as for any Debian package,
# and the staging tree is ours to finish as Debian policy asks (compressed manual pages and
# changelog, split debug information, permissions, md5sums), which CPack leaves to workarounds.
# What goes into the tree comes from the project's CMake install rules (packaging/CMakeLists.txt),
# so a new format or program needs no change here.
#
# The Windows zip takes the DLLs from build-win32/ and build-win64/, the trees the Windows tests
# check, building only the plug-in target there (a no-op when scripts/test.sh has built them).
# QV_PACKAGE_NO_WINDOWS=1 leaves the zip out.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QV_JOBS:-$(nproc)}
out=${QV_PACKAGE_DIR:-out/package}
mkdir -p "$out"
out=$(cd "$out" && pwd)

echo "== release build (build-release)"
bash scripts/build.sh release
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)
[ -n "$version" ] || { echo "package: no project version in build-release/CMakeCache.txt" >&2; exit 1; }
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The layout Debian's tools expect: debian/control, debian/changelog and one tree per package.
root="$work/debian/quorvelan"
dbg="$work/debian/quorvelan-dbgsym"
mkdir -p "$root" "$dbg"

echo "== staging the package tree"
DESTDIR="$root" cmake --install build-release >/dev/null
doc="$root/usr/share/doc/quorvelan"
mkdir -p "$doc"
cp README.md "$doc/README.md"
cp packaging/debian/copyright "$doc/copyright"
cp packaging/debian/control "$work/debian/control"
maintainer=$(sed -n 's/^Maintainer: //p' packaging/debian/control)
python3 packaging/debian/changelog-from-markdown.py CHANGELOG.md "$maintainer" > "$work/debian/changelog"
# A version is released only with its entry on top.
head -1 "$work/debian/changelog" | grep -q "^quorvelan ($version) " || {
  echo "package: CHANGELOG.md has no entry for $version at the top" >&2; exit 1; }
gzip -9n -c "$work/debian/changelog" > "$doc/changelog.gz"
if [ -d "$root/usr/share/man" ]; then
  find "$root/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +
fi

# Debug information into the -dbgsym tree by build id; the installed files stripped and linked to it.
elves=()
build_ids=()
while IFS= read -r -d '' f; do
  file -b "$f" | grep -q '^ELF' || continue
  elves+=("$f")
  id=$(readelf -n "$f" | sed -n 's/^ *Build ID: //p')
  [ -n "$id" ] || { echo "package: $f has no build id" >&2; exit 1; }
  debug="$dbg/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  mkdir -p "$(dirname "$debug")"
  objcopy --only-keep-debug --compress-debug-sections "$f" "$debug"
  case "$f" in
    "$root/usr/bin/"*) strip --remove-section=.comment --remove-section=.note "$f" ;;
    *) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$f" ;;
  esac
  objcopy --add-gnu-debuglink="$debug" "$f"
  build_ids+=("$id")
done < <(find "$root" -type f -print0 | sort -z)

# The debug package shares the main package's documents, as Debian's -dbgsym packages do.
mkdir -p "$dbg/usr/share/doc"
ln -s quorvelan "$dbg/usr/share/doc/quorvelan-dbgsym"

# Modes as Debian's helpers leave them: folders 755, programs 755, everything else 644.
find "$root" "$dbg" -type d -exec chmod 755 {} +
find "$root" "$dbg" -type f -exec chmod 644 {} +
if [ -d "$root/usr/bin" ]; then find "$root/usr/bin" -type f -exec chmod 755 {} +; fi

echo "== control files"
mkdir -p "$root/DEBIAN" "$dbg/DEBIAN"   # dpkg-shlibdeps finds each binary's package by this folder
(cd "$work" && dpkg-shlibdeps -Tdebian/quorvelan.substvars "${elves[@]#"$work/"}")
for pkg in quorvelan quorvelan-dbgsym; do
  extra=(-Tdebian/quorvelan.substvars)
  if [ "$pkg" = quorvelan-dbgsym ]; then
    extra=(-Tdebian/none.substvars -DAuto-Built-Package=debug-symbols "-DBuild-Ids=${build_ids[*]}")
  fi
  (cd "$work" && dpkg-gencontrol -p"$pkg" -Pdebian/"$pkg" "${extra[@]}")
  (cd "$work/debian/$pkg" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
     xargs -0 -r md5sum > DEBIAN/md5sums)
  chmod 644 "$work/debian/$pkg/DEBIAN/"*
done

echo "== packages"
deb="$out/quorvelan_${version}_${arch}.deb"
dbgdeb="$out/quorvelan-dbgsym_${version}_${arch}.deb"
rm -f "$deb" "$dbgdeb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
dpkg-deb --root-owner-group -Zxz --build "$dbg" "$dbgdeb" >/dev/null
for f in "$deb" "$dbgdeb"; do echo "$(basename "$f"): $(stat -c %s "$f") bytes"; done
sed -n 's/^Depends: /Depends: /p' "$root/DEBIAN/control"

if command -v lintian >/dev/null 2>&1; then
  echo "== lintian"
  lintian --fail-on error --info --display-info "$deb" "$dbgdeb"
else
  echo "package: lintian is not installed (scripts/setup.sh installs it); packages not checked" >&2
fi

if [ "${QV_PACKAGE_NO_WINDOWS:-0}" != 1 ]; then
  echo "== Windows zip"
  zipdir="$work/zip/Quorvelan-$version-windows"
  mkdir -p "$zipdir"
  # VST 2 and CLAP per bitness; one VST 3 bundle holding both, as Windows hosts expect it.
  for bits in 64 32; do
    bash scripts/build.sh "win$bits" quorvelan_plugin quorvelan_clap quorvelan_vst3
    mkdir -p "$zipdir/$bits-bit"
    cp "build-win$bits/plugin/Quorvelan.dll" "$zipdir/$bits-bit/Quorvelan.dll"
    cp "build-win$bits/clap/Quorvelan.clap" "$zipdir/$bits-bit/Quorvelan.clap"
    mkdir -p "$zipdir/Quorvelan.vst3"
    cp -r "build-win$bits/vst3/Quorvelan.vst3/." "$zipdir/Quorvelan.vst3/"
  done
  sed "s/@VERSION@/$version/g" packaging/windows/README.txt | sed 's/$/\r/' > "$zipdir/README.txt"
  sed 's/$/\r/' LICENSE > "$zipdir/LICENSE.txt"
  zip="$out/Quorvelan-$version-windows.zip"
  rm -f "$zip"
  # File times of the commit, files in name order: the same tree gives the same zip.
  stamp=$(git log -1 --format=%ct)
  find "$work/zip" -exec touch -d "@$stamp" {} +
  (cd "$work/zip" && find "Quorvelan-$version-windows" -type f | LC_ALL=C sort | zip -q -X -9 "$zip" -@)
  ls -l "$zip"
fi

echo "== source tarball"
tarball="$out/quorvelan-$version.tar.gz"
git archive --format=tar.gz --prefix="quorvelan-$version/" -o "$tarball" HEAD
ls -l "$tarball"
