#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from a configured and
# built tree, unpacked into a scratch root (no chroot, nothing installed on
# this machine), its files, desktop entry and dependencies checked, and the
# installed programs run from there against temporary data folders.
#
#   test_package.sh BUILD_DIR VERSION [CPACK]
set -uo pipefail

build=$1
version=$2
cpack=${3:-cpack}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "ok: $1"; }
bad() { failed=$((failed + 1)); echo "FAIL: $1" >&2; }
# check DESCRIPTION COMMAND...: the command's success is the check.
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else bad "$what"; fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

# --- the package --------------------------------------------------------------
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  bad "cpack builds the package"
  finish
fi
arch=$(dpkg --print-architecture)
deb="$work/out/kivora_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
  ls "$work/out" >&2
  bad "the package is named kivora_${version}_${arch}.deb"
  finish
fi
ok "cpack builds kivora_${version}_${arch}.deb"

field() { dpkg-deb -f "$deb" "$1"; }
check "Package is kivora" test "$(field Package)" = kivora
check "Version is $version" test "$(field Version)" = "$version"
check "Architecture is $arch" test "$(field Architecture)" = "$arch"

# Every path under /usr, every entry owned by root.
listing=$(dpkg-deb -c "$deb")
check "every file lies under /usr" \
  bash -c '! awk "{print \$6}" | grep -v -e "^\./$" -e "^\./usr/"' <<<"$listing"
check "every entry belongs to root" \
  bash -c '! awk "{print \$2}" | grep -v "^root/root$"' <<<"$listing"

# --- declared dependencies --------------------------------------------------------
depends=$(field Depends)
echo "Depends: $depends"
# Names only: alternatives split, versions and architectures dropped.
mapfile -t declared < <(tr ',|' '\n\n' <<<"$depends" | sed -e 's/(.*)//' -e 's/:.*//' -e 's/[[:space:]]//g' | grep -v '^$')
has_dep() { printf '%s\n' "${declared[@]}" | grep -qx "$1"; }
# Found in the binaries by dpkg-shlibdeps...
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6printsupport6 libjpeg62-turbo; do
  check "depends on $p (from the binaries)" has_dep "$p"
done
# ...and loaded at run time, declared by hand.
for p in libqt6sql6-sqlite qt6-qpa-plugins fonts-ipafont-mincho fonts-ipafont-gothic fonts-ipamj-mincho; do
  check "depends on $p" has_dep "$p"
done
# A misspelt name would make the package uninstallable; every name must be a
# package this machine (set up by scripts/setup) has installed.
installed() { dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in "${declared[@]}"; do
  check "dependency $p is a real, installed package" installed "$p"
done

# --- files ------------------------------------------------------------------------
root="$work/root"
dpkg -x "$deb" "$root"
for f in usr/bin/kivora usr/bin/kivora-tool usr/bin/kivora-start; do
  check "$f is an executable file" test -f "$root/$f" -a -x "$root/$f"
done
check "the programs are stripped" \
  bash -c "file -b '$root/usr/bin/kivora' '$root/usr/bin/kivora-tool' | grep -c ', stripped' | grep -qx 2"
check "scalable icon" test -s "$root/usr/share/icons/hicolor/scalable/apps/kivora.svg"
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/kivora.png"
  check "${size}x${size} icon" bash -c "file -b '$png' | grep -q '^PNG image data, $size x $size,'"
done

# --- desktop entry ----------------------------------------------------------------
desktop="$root/usr/share/applications/kivora.desktop"
check "desktop entry passes desktop-file-validate" desktop-file-validate "$desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }
check "desktop entry is named 'Kivora 席次表'" test "$(key Name)" = "Kivora 席次表"
check "desktop entry has a Japanese comment" bash -c "grep -qP '^Comment=.*[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]' '$desktop'"
check "desktop entry is in the Office category" bash -c "grep -qE '^Categories=(.*;)?Office;' '$desktop'"
check "desktop entry's icon is installed" test "$(key Icon)" = kivora
exec_cmd=$(key Exec | awk '{print $1}')
check "desktop entry starts the installed launcher ($exec_cmd)" test -x "$root/usr/bin/$exec_cmd"

# --- manual page ------------------------------------------------------------------
man="$root/usr/share/man/man1/kivora-tool.1.gz"
check "manual page is installed compressed" gzip -t "$man"
zcat "$man" >"$work/kivora-tool.1"
check "manual page formats without warnings" \
  bash -c "LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z '$work/kivora-tool.1' 2>&1 | { ! grep .; }"
# Its text, without comments, font changes and escaped hyphens.
grep -v '^\.\\"' "$work/kivora-tool.1" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' >"$work/man.txt"
tool="$root/usr/bin/kivora-tool"
usage=$("$tool" 2>&1)
mapfile -t commands < <(grep -o 'kivora-tool [a-z][a-z-]*' <<<"$usage" | awk '{print $2}' | sort -u)
mapfile -t options < <(grep -o -- '--[a-z][a-z0-9-]*' <<<"$usage" | sort -u)
check "the tool's usage names its subcommands" test "${#commands[@]}" -gt 0
for c in "${commands[@]}"; do
  check "manual page describes subcommand $c" \
    bash -c "grep -qx '\\.B $c' '$work/man.txt' && grep -qE '^$c( |\$)' '$work/man.txt'"
done
# An option counts when the synopsis or a description names it, not an example.
for o in "${options[@]}" --version; do
  check "manual page describes option $o" grep -qE -- "^\.(B|BI|OP) $o( |\$)" "$work/man.txt"
done

# --- the Japanese manual (ヘルプ, F1) ----------------------------------------------------
manual="$root/usr/share/doc/kivora/manual"
for f in index.html style.css command-line.html files.html faq.html; do
  check "manual: $f is installed" test -s "$manual/$f"
done
# Every page and picture a page names is there, the pictures made by the build.
mapfile -t targets < <(cd "$manual" 2>/dev/null && grep -oh -e 'href="[^"#:]*' -e 'src="[^"#:]*' ./*.html \
  | sed -e 's/^[a-z]*="//' | grep -v '^$' | sort -u)
check "manual: its pages show pictures" bash -c 'printf "%s\n" "$@" | grep -q "^img/.*\.png$"' _ "${targets[@]}"
for t in "${targets[@]}"; do
  check "manual: $t is installed" test -s "$manual/$t"
done
for png in "$manual"/img/*.png; do
  check "manual: $(basename "$png") is a picture" bash -c "file -b '$png' | grep -q '^PNG image data'"
done

# --- the installed programs -------------------------------------------------------
check "kivora-tool --version prints the package version" \
  test "$("$tool" --version 2>&1)" = "kivora-tool $version"

data="$work/data/Kivora"
check "kivora-tool init creates the database" "$tool" init --data-folder "$data"
db="$data/kivora.mdb"
check "the database has its default row" test "$(sqlite3 "$db" 'SELECT COUNT(*) FROM M_SYSTEM' 2>&1)" = 1
before=$(sha256sum <"$db")
check "kivora-tool init again succeeds" "$tool" init --data-folder "$data"
check "and leaves the database as it was" test "$(sha256sum <"$db")" = "$before"

# The first-run step, as the desktop entry starts it: a new user's empty home.
# The program still running when the timeout ends means it got past opening
# the database to the main menu; a failed open ends it at once.
launch() { # HOME -> exit status of a run of the launcher, cut after 8 s
  env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$1" QT_QPA_PLATFORM=offscreen \
    timeout 8 "$root/usr/bin/$exec_cmd" >"$work/launch.log" 2>&1
  echo $?
}
home="$work/home"
mkdir -p "$home"
rc=$(launch "$home")
[ "$rc" = 124 ] || cat "$work/launch.log" >&2
check "first start: the program runs with its main menu (exit $rc, 124 = still running)" test "$rc" = 124
userdb="$home/.local/share/Kivora/kivora.mdb"
check "first start: the user's database was created" \
  test "$(sqlite3 "$userdb" 'SELECT COUNT(*) FROM M_SYSTEM' 2>&1)" = 1
sqlite3 "$userdb" "UPDATE M_SYSTEM SET STR1 = 'kept'" 2>/dev/null
before=$(sha256sum <"$userdb")
rc=$(launch "$home")
check "next start: the program runs again (exit $rc)" test "$rc" = 124
check "next start: the existing database is untouched" test "$(sha256sum <"$userdb")" = "$before"

# Something else where the database belongs: nothing is replaced, and the
# program is not started only to end.
home2="$work/home2"
mkdir -p "$home2/.local/share/Kivora"
echo "not a database" >"$home2/.local/share/Kivora/kivora.mdb"
rc=$(launch "$home2")
check "a file that is no database stops the start with a message (exit $rc)" \
  bash -c "[ '$rc' != 0 ] && [ '$rc' != 124 ] && grep -q 'kivora.mdb' '$work/launch.log'"
check "and is left as it was" test "$(cat "$home2/.local/share/Kivora/kivora.mdb")" = "not a database"

finish
