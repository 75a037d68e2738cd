#!/usr/bin/env bash
# Tries the README's two commands as a new user would on the most minimal fresh Debian 12 there
# is: builds a root with debootstrap --variant=minbase (as a container image is), clones this
# repository into it and runs scripts/demo.sh, then scripts/test.sh, in it as root, timing each.
# It takes as long as CI and the installs together; it is not part of CI.
#
# Usage (as root): scripts/fresh-root.sh [--ref REF] [--root DIR] [--log FILE] [--no-ci]
#   --ref REF    the commit or branch to clone (default HEAD of this repository; uncommitted
#                changes are not taken)
#   --root DIR   where the root is made (default /var/tmp/quorvelan-fresh-root); must not exist
#   --log FILE   where everything is logged (default DIR.log)
#   --no-ci      run scripts/test.sh without CI=true (with it, a case skipped for a missing
#                program fails)
# The Debian mirror is the one this machine's apt uses for bookworm. The root is kept afterwards
# for a look; the mounts are not. Remove it with: rm -rf --one-file-system DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
ref=HEAD
root=/var/tmp/quorvelan-fresh-root
# Where the clone goes inside the root, relative to the root user's home there
# (QV_ROOT_CHECKOUT overrides it).
checkout=${QV_ROOT_CHECKOUT:-quorvelan}
log=""
ci=CI=true
while [ $# -gt 0 ]; do
  case "$1" in
    --ref) ref=$2; shift 2 ;;
    --root) root=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    --no-ci) ci=""; shift ;;
    *) echo "usage: $0 [--ref REF] [--root DIR] [--log FILE] [--no-ci]" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" = 0 ] || { echo "fresh-root: run as root (debootstrap, chroot and mounts need it)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "fresh-root: debootstrap is missing: apt-get install debootstrap" >&2; exit 2; }
[ ! -e "$root" ] || { echo "fresh-root: $root exists; choose another --root or remove it (rm -rf --one-file-system $root)" >&2; exit 2; }
root=$(realpath -m "$root")
log=${log:-$root.log}

# The mirror of this machine's bookworm packages: from a deb822 .sources stanza or a one-line
# entry whose suite is exactly bookworm.
mirror=$(
  { cat /etc/apt/sources.list.d/*.sources 2>/dev/null; echo; } | awk '
    /^[ \t]*$/ { if (types ~ /(^| )deb( |$)/ && suites ~ /(^| )bookworm( |$)/ && uri != "") { print uri; exit }
                 types = ""; suites = ""; uri = ""; next }
    /^Types:/  { sub(/^Types:[ \t]*/, ""); types = $0 }
    /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
    /^URIs:/   { uri = $2 }'
)
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) bookworm .*/\2/p' | head -n 1)
fi
[ -n "$mirror" ] || { echo "fresh-root: no bookworm mirror found in /etc/apt/sources.list*" >&2; exit 2; }

src=$(git -C "$here" rev-parse --show-toplevel)
commit=$(git -C "$src" rev-parse --verify "$ref^{commit}")

mkdir -p "$(dirname "$log")"
# A log kept from an earlier run is added to; what this run reports is read from here on.
first_line=$(( $( (cat "$log" 2>/dev/null || true) | wc -l) + 1 ))
exec > >(tee -a "$log") 2>&1
stamp() { echo "fresh-root $(date -u +%H:%M:%S): $*"; }
stamp "root $root, commit $commit ($ref), mirror $mirror, log $log"

# Everything mounted under the root, deepest first, is unmounted on the way out, whatever the
# commands inside mounted themselves; processes still running in the root are ended first.
cleanup() {
  local rc=$? p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -9 "${p#/proc/}" 2>/dev/null
  done
  sleep 1
  awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/self/mounts | sort -r | while read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
  if awk -v r="$root/" 'index($2, r) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
    stamp "some mounts under $root are still there: do not remove it before unmounting them"
  else
    stamp "mounts removed; the root stays for a look (rm -rf --one-file-system $root)"
  fi
  stamp "exit $rc"
}
trap cleanup EXIT
# Stopped from outside: the run did not pass, and its exit status says so.
trap 'exit 130' INT
trap 'exit 143' TERM

start=$(date +%s)
stamp "debootstrap --variant=minbase bookworm"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 20 "$root.debootstrap.log"; stamp "debootstrap failed (its log: $root.debootstrap.log)"; exit 1; }
stamp "debootstrap: $(( $(date +%s) - start )) s"

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/dev/shm"
# 32-bit Wine may need qemu-i386 through binfmt_misc, which is the kernel's, not the root's.
mount -t binfmt_misc binfmt_misc "$root/proc/sys/fs/binfmt_misc" 2>/dev/null ||
  stamp "binfmt_misc not mounted in the root (scripts/setup.sh tries again if 32-bit Wine needs it)"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# X servers' abstract sockets are shared with this machine (one network namespace), while
# xvfb-run -a picks a display by the lock files of the root's /tmp: the root's displays start
# at 200, clear of this machine's.
for n in $(seq 99 199); do : >"$root/tmp/.X$n-lock"; done

git clone -q --no-checkout "$src" "$root/root/$checkout"
git -C "$root/root/$checkout" checkout -q "$commit"
stamp "cloned $commit into $checkout"

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
status=0
for command in scripts/demo.sh scripts/test.sh; do
  env=()
  [ "$command" = scripts/test.sh ] && [ -n "$ci" ] && env=("$ci")
  stamp "== $command ${env[*]:-}"
  t=$(date +%s)
  rc=0
  # In the background, so that a signal to this script is acted on at once, not after it.
  in_root "${env[@]}" bash -c "cd \"\$HOME/$checkout\" && $command" &
  wait $! || rc=$?
  stamp "$command: exit $rc after $(( $(date +%s) - t )) s"
  if [ "$rc" != 0 ]; then status=$rc; break; fi
done
# ctest's "(Skipped)", GoogleTest's "[  SKIPPED ]" and the scripts' "skipped: why".
stamp "skips reported in the log (none expected):"
tail -n "+$first_line" "$log" | grep -E '\(Skipped\)|\[  SKIPPED \]|skipped: ' | grep -v '^fresh-root ' | head -n 40 || true
stamp "total: $(( $(date +%s) - start )) s"
exit "$status"
