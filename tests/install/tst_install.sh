#!/usr/bin/env bash
# Builds the Debian package from this build, installs it, prepares a temporary data folder
# with the installed kilnbook-launcher (offscreen), checks the prepared databases and that
# the installed kilnbook started on them, then removes the package again.
#   tst_install.sh SOURCE_DIR BUILD_DIR
# Exit 77 (skipped, with the reason) when packages cannot be installed here: not root
# and no password-less sudo, or Kilnbook is installed on this machine already.
set -euo pipefail
src=$1
build=$2

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if sudo -n true 2>/dev/null; then sudo=(sudo -n); else
    echo "SKIP: installing a package needs root or password-less sudo"; exit 77
  fi
fi
if dpkg-query -W -f='${Status}' kilnbook 2>/dev/null | grep -q 'ok installed'; then
  echo "SKIP: a kilnbook package is installed on this machine; the test would replace it"; exit 77
fi

work=$(mktemp -d)
installed=0
started_pids=""
cleanup() {
  for pid in $started_pids; do kill -9 "$pid" 2>/dev/null || true; done
  if ((installed)); then "${sudo[@]}" dpkg --purge kilnbook >/dev/null || echo "could not remove the kilnbook package" >&2; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$src/scripts/package" --build-dir "$build" --out "$work/dist" >"$work/package.log" 2>&1 || {
  cat "$work/package.log"; echo "FAIL: scripts/package"; exit 1; }
tail -n 3 "$work/package.log"
deb=$(ls "$work"/dist/kilnbook_*.deb)

installed=1
"${sudo[@]}" dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; echo "FAIL: dpkg -i"; exit 1; }

for f in /usr/bin/kilnbook /usr/bin/kilnbook-launcher /usr/bin/kilnbook-demo \
         /usr/share/applications/kilnbook.desktop /usr/share/metainfo/kilnbook.metainfo.xml \
         /usr/share/icons/hicolor/48x48/apps/kilnbook.png /usr/share/icons/hicolor/scalable/apps/kilnbook.svg \
         /usr/share/man/man1/kilnbook.1.gz /usr/share/man/man1/kilnbook-launcher.1.gz /usr/share/man/man1/kilnbook-demo.1.gz; do
  [[ -e "$f" ]] || { echo "FAIL: $f is not installed"; exit 1; }
done
grep -qx 'Name=Kilnbook 陶瓷进销存' /usr/share/applications/kilnbook.desktop || { echo "FAIL: menu entry name"; exit 1; }
grep -qx 'Exec=kilnbook-launcher' /usr/share/applications/kilnbook.desktop || { echo "FAIL: menu entry command"; exit 1; }

# Help and version without a display.
for p in kilnbook kilnbook-launcher kilnbook-demo; do
  env -u DISPLAY -u QT_QPA_PLATFORM "/usr/bin/$p" --version | grep -q '^Kilnbook [0-9]' || { echo "FAIL: $p --version"; exit 1; }
  env -u DISPLAY -u QT_QPA_PLATFORM "/usr/bin/$p" --help | grep -q -- '--data-dir' || { echo "FAIL: $p --help"; exit 1; }
done

# First start on a new data folder, as the menu entry does it, scripted.
data="$work/data"
printf 'install-test-1\n' >"$work/admin-password"
QT_QPA_PLATFORM=offscreen timeout 120 /usr/bin/kilnbook-launcher --data-dir "$data" \
  --admin-number 9001 --admin-password-file "$work/admin-password" >"$work/launcher.log" 2>&1 || {
  cat "$work/launcher.log"; echo "FAIL: kilnbook-launcher"; exit 1; }
[[ -f "$data/QELTA.ini" ]] || { echo "FAIL: the data folder was not recorded as prepared"; exit 1; }
version=$(sqlite3 "$data/kilnbook.db" 'SELECT MAX(VERSION) FROM SCHEMAVERSION')
[[ "$version" -ge 1 ]] || { echo "FAIL: no schema in kilnbook.db"; exit 1; }
admins=$(sqlite3 "$data/kilnbook.db" "SELECT COUNT(*) FROM STAFF WHERE NUMCODE = '9001'")
[[ "$admins" == 1 ]] || { echo "FAIL: the administrator is not in kilnbook.db"; exit 1; }
[[ -f "$data/local.db" ]] || { echo "FAIL: no local file"; exit 1; }

# The launcher started the installed program on the same folder: it must be running.
for _ in $(seq 1 50); do
  started_pids=$(pgrep -f -x "/usr/bin/kilnbook --data-dir $data" || true)
  [[ -n "$started_pids" ]] && break
  sleep 0.1
done
[[ -n "$started_pids" ]] || { cat "$work/launcher.log"; echo "FAIL: kilnbook was not started"; exit 1; }
sleep 3
for pid in $started_pids; do
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: the installed kilnbook ended at once"; exit 1; }
done
echo "PASS: installed, prepared $data (schema $version), kilnbook running, package removed at exit"
