#!/usr/bin/env bash
# Installs the Debian package that scripts/package.sh made on this machine, checks that hosts,
# PATH, man and the desktop find what it installs and that its plug-in plays what the build
# tree's plays, then removes and purges it and checks that nothing of it is left. Also checks
# the Windows zip against its read-me and against the DLLs the Windows tests ran.
#
# Usage: check-package.sh SOURCE_DIR PACKAGE_DIR VERSION RELEASE_BUILD_DIR WIN32_BUILD_DIR WIN64_BUILD_DIR
# Exits 77 (skipped) when not run as root, when the package is missing, or when a package named
# quorvelan is already installed (it is not ours to remove).
set -uo pipefail
src=$1 pkgdir=$2 version=$3 build=$4 win32=$5 win64=$6
arch=$(dpkg --print-architecture)
deb="$pkgdir/quorvelan_${version}_${arch}.deb"
dbgdeb="$pkgdir/quorvelan-dbgsym_${version}_${arch}.deb"
zip="$pkgdir/Quorvelan-$version-windows.zip"

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
[ -f "$deb" ] || skip "$deb is missing: run scripts/package.sh first"
if dpkg-query -W -f='${Status}' quorvelan 2>/dev/null | grep -q "installed"; then
  skip "a quorvelan package is already installed on this machine"
fi

passed=0 failed=0
check() {  # check NAME COMMAND...: runs the command, counts and reports the result
  local name=$1; shift
  local output
  if output=$("$@" 2>&1); then
    passed=$((passed + 1)); echo "ok      $name"
  else
    failed=$((failed + 1)); echo "FAILED  $name"; printf '%s\n' "$output" | sed 's/^/        /'
  fi
}

scratch=$(mktemp -d)
remove_package() { dpkg --purge quorvelan >/dev/null 2>&1 || true; }
trap 'remove_package; rm -rf "$scratch"' EXIT
# Hosts and tools write their caches and settings under HOME: keep them in the scratch folder.
export HOME="$scratch/home" XDG_CACHE_HOME="$scratch/home/.cache" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_HOME="$scratch/home/.local/share"
mkdir -p "$HOME"
unset LV2_PATH

# --- install, as a user would: dpkg, then apt for what it depends on
install_package() {
  dpkg -i "$deb" || DEBIAN_FRONTEND=noninteractive apt-get -f install -y -q
  dpkg-query -W -f='${Status}\n' quorvelan | grep -qx "install ok installed"
}
check "dpkg -i and apt-get -f install install the package" install_package
dpkg -L quorvelan > "$scratch/files" 2>/dev/null

# --- what it installs and how big
plugin=/usr/lib/lxvst/Quorvelan.so
so_size=$(stat -c %s "$plugin" 2>/dev/null || echo 0)
echo "sizes: installed $plugin $so_size bytes, $(basename "$deb") $(stat -c %s "$deb") bytes"
# The build with its debug information was 21 MB; the installed one may be a quarter of it.
check "the installed Quorvelan.so is at most a quarter of 21 MB" test "$so_size" -gt 0 -a "$so_size" -le 5250000
stripped() {
  local f
  dpkg-deb -c "$dbgdeb" > "$scratch/dbgsym-files" || return 1
  while IFS= read -r f; do
    local kind id
    [ -f "$f" ] && kind=$(file -b "$f") && [[ "$kind" == ELF* ]] || continue
    if [[ "$kind" == *"with debug_info"* ]]; then echo "$f still has debug information"; return 1; fi
    # Its debug information is in the -dbgsym package under its build id.
    id=$(readelf -n "$f" | sed -n 's/^ *Build ID: //p')
    [ -n "$id" ] || { echo "$f has no build id"; return 1; }
    grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug$" "$scratch/dbgsym-files" ||
      { echo "$f: no /usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug in $(basename "$dbgdeb")"; return 1; }
  done < "$scratch/files"
}
check "installed binaries are stripped, their debug information in the -dbgsym package" stripped

# --- LV2: lilv's own search path, no LV2_PATH
lv2() {
  local out
  out=$(env -u LV2_PATH lv2info urn:quorvelan:synth) || return 1
  grep -q "file:///usr/lib/lv2/Quorvelan.lv2/" <<<"$out" || { echo "$out"; return 1; }
  grep -q "Name: *Quorvelan" <<<"$out" || { echo "$out"; return 1; }
}
check "lv2info urn:quorvelan:synth finds it in /usr/lib/lv2 with no LV2_PATH" lv2

# --- Ardour: its default Linux VST path, its scanner, its plug-in list
ardour() {
  command -v ardour7-lua >/dev/null || { echo "ardour7-lua is missing (Debian package ardour)"; return 1; }
  local scanner=/usr/lib/ardour7/ardour-vst-scanner
  # Ardour's own default path, read from Ardour with no settings of ours (HOME is empty).
  cat > "$scratch/path.lua" <<'LUA'
io.stdout:setvbuf('no')
print('lxvst path: ' .. ARDOUR.config():get_plugin_path_lxvst())
os.exit(0, false)
LUA
  local path
  path=$(timeout 120 ardour7-lua "$scratch/path.lua" 2>/dev/null | sed -n 's/^lxvst path: //p')
  [ -n "$path" ] || { echo "ardour7-lua printed no LXVST path"; return 1; }
  echo "Ardour's default LXVST path: $path"
  # Ardour's discovery: every .so of ours in a folder of that path goes through the scanner.
  local dir found=0 out
  IFS=: read -r -a dirs <<<"$path"
  for dir in "${dirs[@]}"; do
    while IFS= read -r f; do
      [ "$(dirname "$f")" = "$dir" ] && [[ "$f" == *.so ]] || continue
      out=$(LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 "$scanner" -v -f "$f" 2>&1)
      grep -q "Found Plugin" <<<"$out" || { echo "$out"; return 1; }
      local cache
      cache="$XDG_CACHE_HOME/ardour7/vst/$(printf '%s' "$f" | sha1sum | cut -c1-40)-x64.v2i"
      [ -f "$cache" ] || { echo "no scan cache $cache"; return 1; }
      [ "$f" = "$plugin" ] && found=1
    done < "$scratch/files"
  done
  [ "$found" = 1 ] || { echo "$plugin is not in a folder of Ardour's default path"; return 1; }
  # A session then lists it, by the cache the scanner wrote. Ardour 7.3's session tool crashes
  # now and then on its own: up to three runs.
  cat > "$scratch/list.lua" <<LUA
io.stdout:setvbuf('no')
AudioEngine:set_backend('None (Dummy)', '', '')
AudioEngine:set_sample_rate(44100)
AudioEngine:set_buffer_size(1024)
create_session('$scratch/session', 'package', 44100)
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.type == ARDOUR.PluginType.LXVST then print('lxvst: ' .. p.name .. ' at ' .. p.path) end
end
AudioEngine:stop(false)
os.exit(0, false)
LUA
  local attempt
  for attempt in 1 2 3; do
    rm -rf "$scratch/session"
    out=$(timeout 180 ardour7-lua "$scratch/list.lua" 2>&1)
    grep -qx "lxvst: Quorvelan at $plugin" <<<"$out" && return 0
  done
  echo "$out"
  return 1
}
check "Ardour's VST scanner with Ardour's default path finds Quorvelan in /usr/lib/lxvst" ardour

# --- the program from PATH, its manual page
program_version() {
  local out
  out=$(cd "$scratch" && PATH=/usr/local/bin:/usr/bin:/bin quorvelan-render --version) || return 1
  echo "$out"
  [ "$(command -v quorvelan-render)" = /usr/bin/quorvelan-render ] || return 1
  head -1 <<<"$out" | grep -qx "quorvelan-render $version" || return 1
  grep -q "GNU General Public License, version 3 or later" <<<"$out"
}
check "quorvelan-render --version from PATH prints $version and the licence" program_version
check "man -w quorvelan-render finds the installed page" bash -c \
  '[ "$(man -w quorvelan-render)" = /usr/share/man/man1/quorvelan-render.1.gz ] && man -l /usr/share/man/man1/quorvelan-render.1.gz >/dev/null'
manual_pages() {  # every installed program has its page
  local f
  while IFS= read -r f; do
    [[ "$f" == /usr/bin/* ]] || continue
    grep -qx "/usr/share/man/man1/$(basename "$f").1.gz" "$scratch/files" || { echo "$f has no manual page"; return 1; }
  done < "$scratch/files"
}
check "every installed program has a manual page" manual_pages
formats() {  # every format where its hosts look, and the program with its icon
  local f out
  for f in /usr/lib/lxvst/Quorvelan.so /usr/lib/clap/Quorvelan.clap \
           /usr/lib/vst3/Quorvelan.vst3/Contents/x86_64-linux/Quorvelan.so \
           /usr/lib/vst3/Quorvelan.vst3/Contents/Resources/moduleinfo.json \
           /usr/lib/lv2/Quorvelan.lv2/manifest.ttl /usr/bin/quorvelan \
           /usr/share/icons/hicolor/256x256/apps/audio.marrowby.Quorvelan.png; do
    grep -qx "$f" "$scratch/files" || { echo "the package lacks $f"; return 1; }
  done
  out=$(PATH=/usr/bin:/bin quorvelan --version) || return 1
  head -1 <<<"$out" | grep -qx "quorvelan $version" && grep -q "version 3 or later" <<<"$out"
}
check "every format is in its hosts' folder, and quorvelan runs from PATH" formats

# --- the standalone's desktop entry and metainfo: the source files always, the installed ones
#     once the package carries them
desktop() {
  local f
  for f in "$src"/packaging/linux/*.desktop $(grep '^/usr/share/applications/.*\.desktop$' "$scratch/files"); do
    desktop-file-validate "$f" || return 1
    echo "valid: $f"
  done
}
check "the desktop entry passes desktop-file-validate" desktop
metainfo() {
  local f
  for f in "$src"/packaging/linux/*.metainfo.xml $(grep '^/usr/share/metainfo/.*\.xml$' "$scratch/files"); do
    appstreamcli validate --no-net "$f" || return 1
  done
}
check "the metainfo passes appstreamcli validate" metainfo

# --- the demo song through the installed renderer and plug-in equals the build tree's render
demo() {
  local song="$build/demo/demo.mid"
  [ -f "$song" ] || { echo "$song is missing"; return 1; }
  local info
  info=$(cd "$scratch" && quorvelan-render --info) || return 1
  grep -qx "Plug-in: *$plugin" <<<"$info" ||
    { echo "the installed renderer does not play the installed plug-in by default:"; echo "$info" | head -3; return 1; }
  (cd "$scratch" && quorvelan-render -q "$song" -o installed.wav) || return 1
  "$build/tools/render/quorvelan-render" -q -p "$build/plugin/Quorvelan.so" "$song" -o "$scratch/build.wav" || return 1
  cmp "$scratch/installed.wav" "$scratch/build.wav"
}
check "the demo song rendered with the installed plug-in equals the build tree's render" demo

# --- removal: dpkg -r, then --purge, leave nothing of the package behind
leftovers() {  # files or folders of the package still there and owned by no other package
  local p left=""
  while IFS= read -r p; do
    [ "$p" = "/." ] && continue
    if [ -e "$p" ] || [ -L "$p" ]; then
      dpkg -S "$p" >/dev/null 2>&1 || left+="$p"$'\n'
    fi
  done < "$scratch/files"
  [ -z "$left" ] || { printf 'left behind:\n%s' "$left"; return 1; }
}
check "dpkg -r removes the package" dpkg -r quorvelan
check "nothing of the package is left after dpkg -r" leftovers
check "dpkg --purge purges the package" dpkg --purge quorvelan
check "nothing of the package is left after dpkg --purge" bash -c \
  "! dpkg-query -W -f='\${Status}' quorvelan 2>/dev/null | grep -q 'installed\|config-files'"
check "no file is left after dpkg --purge" leftovers

# --- the Windows zip: what its read-me lists, and the DLLs the Windows tests ran
if [ -f "$zip" ]; then
  zip_contents() {
    local top="Quorvelan-$version-windows"
    unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort > "$scratch/zip-files"
    unzip -p "$zip" "$top/README.txt" | tr -d '\r' |
      sed -n '/^What is in this zip/,/^[A-Z]/p' | sed -n 's|^  \([^ ]\+\)  .*|'"$top"'/\1|p' | LC_ALL=C sort > "$scratch/readme-files"
    [ -s "$scratch/readme-files" ] || { echo "the read-me lists no files"; return 1; }
    diff "$scratch/readme-files" "$scratch/zip-files" || { echo "(< read-me, > zip)"; return 1; }
  }
  check "the Windows zip holds exactly what its read-me lists" zip_contents
  zip_dlls() {
    local bits dir
    for bits in 64 32; do
      dir=$win64; [ "$bits" = 32 ] && dir=$win32
      unzip -p "$zip" "Quorvelan-$version-windows/$bits-bit/Quorvelan.dll" > "$scratch/q$bits.dll"
      cmp "$scratch/q$bits.dll" "$dir/plugin/Quorvelan.dll" || return 1
      echo "$bits-bit/Quorvelan.dll: same bytes as $dir/plugin/Quorvelan.dll"
      unzip -p "$zip" "Quorvelan-$version-windows/$bits-bit/Quorvelan.clap" > "$scratch/q$bits.clap"
      cmp "$scratch/q$bits.clap" "$dir/clap/Quorvelan.clap" || return 1
      echo "$bits-bit/Quorvelan.clap: same bytes as $dir/clap/Quorvelan.clap"
    done
    local arch
    for arch in x86_64-win:$win64 x86-win:$win32; do
      local name=${arch%%:*} tree=${arch#*:}
      unzip -p "$zip" "Quorvelan-$version-windows/Quorvelan.vst3/Contents/$name/Quorvelan.vst3" > "$scratch/q-$name.vst3"
      cmp "$scratch/q-$name.vst3" "$tree/vst3/Quorvelan.vst3/Contents/$name/Quorvelan.vst3" || return 1
      echo "Quorvelan.vst3/Contents/$name: same bytes as $tree's"
    done
  }
  check "the zip's plug-ins are the ones the Windows tests ran (build-win32, build-win64)" zip_dlls
else
  echo "note: $zip is missing (scripts/package.sh with the Windows cross builds makes it): not checked"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
