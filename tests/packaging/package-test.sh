#!/usr/bin/env bash
# The Debian package as a till gets it: built by cpack from this build's
# binaries, its contents and desktop entries checked, lintian run, then
# installed with its maintainer scripts into a throwaway copy of this machine's
# root (an overlay over /, in a mount namespace of its own), where the
# installed host runs as the till user and passes the demo page's self-check,
# the systemd user service brings it back after a kill but not after the
# page's close, and upgrades (the same version again, then the next one), a
# remove and a purge leave what they should.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=${TILL_SOURCE_DIR:-$(cd "$HERE/../.." && pwd)}
BIN=${TILL_BINARY_DIR:-$SRC/build}

fail() { echo "package-test: FAIL: $*" >&2; exit 1; }
step() { echo "package-test: $*"; }
# wait_for <tenths of a second> <command...>: bounded wait for a condition.
wait_for() {
  local tries=$1; shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

if [ "${1:-}" != --in-namespace ]; then
  [ "$(id -u)" = 0 ] || { echo "package-test: needs root (mount namespace, chroot, dpkg)"; exit 77; }
  WORK=$(mktemp -d /tmp/tillhost-package-test.XXXXXX)
  trap 'rm -rf "$WORK"' EXIT

  step "building the package from $BIN"
  (cd "$BIN" && cpack -G DEB -B "$WORK/cpack") >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack"; }
  deb=$(echo "$WORK"/cpack/tillhost_*_amd64.deb)
  [ -f "$deb" ] || fail "no tillhost_<version>_amd64.deb"

  step "contents"
  dpkg-deb -c "$deb" >"$WORK/listing"
  awk '{print $6}' "$WORK/listing" >"$WORK/contents"
  for path in ./opt/tillhost/tillhost ./opt/tillhost/tillreport ./usr/bin/tillhost ./usr/share/tillhost/pos.ini \
              ./usr/share/applications/tillhost.desktop ./etc/xdg/autostart/tillhost.desktop \
              ./usr/share/xsessions/tillhost-kiosk.desktop ./usr/lib/systemd/user/tillhost.service \
              ./usr/share/icons/hicolor/scalable/apps/tillhost.svg ./etc/default/tillhost ./var/lib/tillhost/; do
    grep -qxF "$path" "$WORK/contents" || fail "$path is not in the package"
  done
  grep -q ' ./usr/bin/tillhost -> /opt/tillhost/tillhost$' "$WORK/listing" || fail "/usr/bin/tillhost is no link to the host"
  dpkg-deb -x "$deb" "$WORK/unpacked"
  for exe in tillhost tillreport; do
    ! readelf -S "$WORK/unpacked/opt/tillhost/$exe" | grep -q '\.debug_info' || fail "$exe is not stripped"
  done
  iconv -f GBK -t UTF-8 "$WORK/unpacked/usr/share/tillhost/pos.ini" | grep -qxF '[系统设置]' || fail "pos.ini is not GBK text"
  desktop-file-validate "$WORK/unpacked/usr/share/applications/tillhost.desktop" \
    "$WORK/unpacked/etc/xdg/autostart/tillhost.desktop" "$WORK/unpacked/usr/share/xsessions/tillhost-kiosk.desktop" ||
    fail "desktop-file-validate"
  dpkg-deb -f "$deb" Depends | grep -q 'libsqliteodbc' || fail "Depends lacks the SQLite ODBC driver"
  ! dpkg-deb -f "$deb" Depends | grep -q 'mosquitto' || fail "Depends names mosquitto"

  step "lintian"
  lintian --fail-on error "$deb" >"$WORK/lintian.log" 2>&1 || { cat "$WORK/lintian.log"; fail "lintian reports errors"; }
  grep -v '^running with root' "$WORK/lintian.log" || true

  cp "$deb" "$WORK/tillhost.deb"
  # The same programs as a later version, for an upgrade that is one.
  version=$(dpkg-deb -f "$deb" Version)
  (cd "$BIN" && cpack -G DEB -B "$WORK/cpack-next" -D CPACK_PACKAGE_VERSION="$version.1") >>"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log"; fail "cpack of the next version"; }
  cp "$WORK"/cpack-next/tillhost_*_amd64.deb "$WORK/tillhost-next.deb"
  mkdir -p "$WORK/probe"/{lower,upper,work,merged}
  if ! unshare -m --propagation private mount -t overlay overlay \
      -o "lowerdir=$WORK/probe/lower,upperdir=$WORK/probe/upper,workdir=$WORK/probe/work" "$WORK/probe/merged" 2>/dev/null; then
    echo "package-test: no mount namespace with overlays here; the install in a scratch root is skipped"
    exit 77
  fi
  unshare -m --propagation private "$0" --in-namespace "$WORK"
  step "passed"
  exit 0
fi

# --- inside a mount namespace of our own: the scratch root ------------------
WORK=$2
R=$WORK/root
SHARED=/till-test
mkdir -p "$WORK"/{upper,overlay-work,root,shared}
cp "$WORK/tillhost.deb" "$WORK/tillhost-next.deb" "$HERE/quit-page.html" "$WORK/shared/"
mount -t overlay overlay -o "lowerdir=/,upperdir=$WORK/upper,workdir=$WORK/overlay-work" "$R"
mount --rbind /dev "$R/dev"
mount -t proc proc "$R/proc"
mount --rbind /sys "$R/sys"
mount -t tmpfs tmpfs "$R/run"
mkdir -p "$R$SHARED" && mount --bind "$WORK/shared" "$R$SHARED"
# Outside the chroot: the X server, the demo service and the page server.
pids=()
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap stop_all EXIT
in_root() { chroot "$R" "$@"; }
# setpriv execs in place, so $! of a host started this way is the host itself.
as_till() { chroot "$R" setpriv --reuid=till --regid=till --init-groups env -i PATH=/usr/bin:/bin HOME=/home/till DISPLAY="${DISPLAY:-}" "$@"; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
owner_mode() { in_root stat -c '%U:%G %a' "$1"; }
# closed_to_others <path...>: no user outside the till's group reads any of them.
closed_to_others() {
  local path
  for path; do
    ! in_root setpriv --reuid=nobody --regid=nogroup --clear-groups cat "$path" >/dev/null 2>&1 ||
      fail "nobody reads $path ($(owner_mode "$path"))"
  done
}
# set_setting <key> <value>: the README's way, through UTF-8 and back to GBK.
set_setting() {
  in_root sh -c "iconv -f GBK -t UTF-8 /opt/tillhost/pos.ini > /tmp/pos.ini.utf8 &&
    sed -i -e '/^$1=/d' -e '/^\[系统设置\]/a $1=$2' /tmp/pos.ini.utf8 &&
    iconv -f UTF-8 -t GBK /tmp/pos.ini.utf8 > /opt/tillhost/pos.ini"
}

step "install"
in_root dpkg -i "$SHARED/tillhost.deb" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; fail "dpkg -i"; }
[ "$(owner_mode /opt/tillhost)" = "root:tillhost 1775" ] || fail "program folder is $(owner_mode /opt/tillhost)"
[ "$(owner_mode /var/lib/tillhost)" = "root:tillhost 2775" ] || fail "registry folder is $(owner_mode /var/lib/tillhost)"
cmp -s "$R/opt/tillhost/pos.ini" "$R/usr/share/tillhost/pos.ini" || fail "no default pos.ini"
[ "$(owner_mode /opt/tillhost/pos.ini)" = "root:tillhost 640" ] || fail "pos.ini is $(owner_mode /opt/tillhost/pos.ini)"
closed_to_others /opt/tillhost/pos.ini
[ "$(in_root readlink -f /usr/bin/tillhost)" = /opt/tillhost/tillhost ] || fail "tillhost is not on PATH"
in_root systemd-analyze verify --man=no /usr/lib/systemd/user/tillhost.service >"$WORK/verify.log" 2>&1 ||
  { cat "$WORK/verify.log"; fail "systemd-analyze verify"; }

step "files an earlier run of the host as root left, handed to the till user"
# Root's host replaced pos.ini (the file became root's) and made the registry
# store with root's umask, before the till user was named.
in_root sh -c 'cp /opt/tillhost/pos.ini /opt/tillhost/pos.ini.new && chown root:root /opt/tillhost/pos.ini.new &&
  chmod 0664 /opt/tillhost/pos.ini.new && mv /opt/tillhost/pos.ini.new /opt/tillhost/pos.ini'
in_root sqlite3 /var/lib/tillhost/registry.db 'PRAGMA user_version = 1;'
in_root chmod 0644 /var/lib/tillhost/registry.db
in_root chown root:root /var/lib/tillhost/registry.db

step "naming the till user, then upgrading over the same version"
in_root useradd -m -s /bin/bash till
in_root sed -i 's/^TILL_USER=.*/TILL_USER=till/' /etc/default/tillhost
set_setting 调试模式 0
cp "$R/opt/tillhost/pos.ini" "$WORK/pos.ini.edited"
in_root dpkg -i "$SHARED/tillhost.deb" >"$WORK/upgrade.log" 2>&1 || { cat "$WORK/upgrade.log"; fail "upgrade"; }
cmp -s "$R/opt/tillhost/pos.ini" "$WORK/pos.ini.edited" || fail "the upgrade overwrote pos.ini"
groups=$(in_root id -nG till)
for group in tillhost dialout lpadmin; do
  [[ " $groups " == *" $group "* ]] || fail "till is not in $group ($groups)"
done
[ "$(owner_mode /opt/tillhost/pos.ini)" = "till:tillhost 640" ] || fail "pos.ini is $(owner_mode /opt/tillhost/pos.ini)"
[ "$(owner_mode /var/lib/tillhost/registry.db)" = "till:tillhost 660" ] ||
  fail "root's registry store is $(owner_mode /var/lib/tillhost/registry.db) after the install"
closed_to_others /opt/tillhost/pos.ini /var/lib/tillhost/registry.db
as_till /opt/tillhost/tillhost-launch --check || fail "the launcher does not know the till user"
! in_root /opt/tillhost/tillhost-launch --check || fail "the launcher takes root for the till user"

numberFile=$WORK/display
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$numberFile" 2>/dev/null &
pids+=($!)
wait_for 100 test -s "$numberFile" || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '[:space:]' <"$numberFile")"

step "the installed host with the default pos.ini: not configured, its own setup page"
as_till QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update" \
  tillhost >"$WORK/unconfigured.log" 2>&1 &
host=$!
pids+=($host)
said_unconfigured() { grep -qs 'the till is not configured' "$R/opt/tillhost/tillhost.log"; }
wait_for 300 said_unconfigured || { tail -20 "$WORK/unconfigured.log"; fail "the default pos.ini leaves the till configured"; }
kill "$host"; wait "$host" 2>/dev/null || true
rm -f "$R"/opt/tillhost/tillhost.log*  # the self-check below shows its own run's log

port=$(free_port)
"$BIN/bin/demo-service" --port "$port" --selfcheck-file "$WORK/shared/selfcheck.json" >"$WORK/service.log" 2>&1 &
pids+=($!)
wait_for 100 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null || fail "demo service did not start"

step "the systemd user service: restarted after a kill, not after the page's close"
page_port=$(free_port)
(cd "$WORK/shared" && exec python3 -m http.server --bind 127.0.0.1 "$page_port") >"$WORK/page.log" 2>&1 &
pids+=($!)
set_setting url "http://127.0.0.1:$page_port/quit-page.html"
# A user manager of an ordinary user needs a cgroup that logind delegates; with
# no logind here the till's service runs in root's own manager, so root is the
# till user for this part.
in_root sed -i 's/^TILL_USER=.*/TILL_USER=root/' /etc/default/tillhost
uid=0
# No journal here: the host's output goes to a file the test shows on failure.
mkdir -p "$R/etc/systemd/user/tillhost.service.d"
printf '[Service]\nStandardOutput=append:%s/service-host.log\nStandardError=inherit\n' "$SHARED" \
  >"$R/etc/systemd/user/tillhost.service.d/output.conf"
mkdir -p "$R/run/systemd/system" "$R/run/user/$uid"
chmod 700 "$R/run/user/$uid"
chroot "$R" env -i PATH=/usr/bin:/bin HOME=/root XDG_RUNTIME_DIR="/run/user/$uid" \
  /lib/systemd/systemd --user >"$WORK/manager.log" 2>&1 &
pids+=($!)
user_ctl() { chroot "$R" env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="/run/user/$uid" systemctl --user "$@"; }
service() { user_ctl show -P "$1" tillhost.service; }
polls() { grep -c 'GET /quit?' "$WORK/page.log" || true; }
polled_since() { test "$(polls)" -gt "$1"; }
service_is() { test "$(service "$1")" = "$2"; }
wait_for 100 test -S "$R/run/user/$uid/systemd/private" || { cat "$WORK/manager.log"; fail "no user manager"; }
user_ctl set-environment DISPLAY="$DISPLAY" \
  QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
user_ctl start tillhost.service
first=$(service MainPID)
[ "$first" != 0 ] || fail "the service did not start"
seen=$(polls)
wait_for 300 polled_since "$seen" || { grep -av "^ *[*]" "$WORK/shared/service-host.log" | tail; cat "$WORK/page.log"; fail "the page did not load in the service"; }
kill -KILL "$first"
wait_for 200 service_is NRestarts 1 || fail "no restart after a kill"
wait_for 100 service_is ActiveState active || fail "not active again after the restart"
second=$(service MainPID)
[ "$second" != "$first" ] || fail "the same process after a restart"
seen=$(polls)
wait_for 300 polled_since "$seen" || fail "the page did not load after the restart"
touch "$WORK/shared/quit"
wait_for 300 service_is ActiveState inactive || fail "the page's close did not end the service"
[ "$(service SubState)" = dead ] || fail "the service is $(service SubState) after the page's close"
[ "$(service ExecMainStatus)" = 0 ] || fail "the host ended with $(service ExecMainStatus) after the page's close"
# Dead, not waiting to restart ("auto-restart"), and ended well.
[ "$(service Result)" = success ] || fail "the service's result is $(service Result) after the page's close"

in_root sed -i 's/^TILL_USER=.*/TILL_USER=till/' /etc/default/tillhost
rm -r "$R/etc/systemd/user/tillhost.service.d"

step "the installed host as the till user: demo self-check"
set_setting 服务地址 "http://127.0.0.1:$port/"
set_setting url "http://127.0.0.1:$port/pos_az.php?V=20230605"
as_till QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update" \
  tillhost >"$WORK/host.log" 2>&1 &
host=$!
pids+=($host)
wait_for 900 test -s "$WORK/shared/selfcheck.json" || { tail -20 "$WORK/host.log"; fail "no self-check result"; }
python3 - "$WORK/shared/selfcheck.json" <<'PY' || { tail -20 "$WORK/host.log"; fail "self-check failed"; }
import json, sys
result = json.load(open(sys.argv[1], encoding="utf-8"))
for r in result["results"]:
    if not r["ok"]:
        print(f"  FAIL {r['name']}: {r.get('detail', '')}")
sys.exit(0 if result["passed"] else 1)
PY
# The self-check writes a registry value: the store is the machine's, in the package's folder.
[ "$(owner_mode /var/lib/tillhost/registry.db | cut -d' ' -f1)" = till:tillhost ] ||
  fail "the registry store is not the till user's in /var/lib/tillhost"
# It writes pos.ini too, which the host replaces whole: owner, group and mode stay.
[ "$(owner_mode /opt/tillhost/pos.ini)" = "till:tillhost 640" ] ||
  fail "after the host's write pos.ini is $(owner_mode /opt/tillhost/pos.ini)"
# The host logs beside its pos.ini when no journal takes its lines; Qt WebEngine's
# own start-up lines go there too.
hostLog=$R/opt/tillhost/tillhost.log
[ -s "$hostLog" ] || fail "the installed host wrote no log beside pos.ini"
grep -q 'till.host: tillhost 1' "$hostLog" || fail "the log has no start line"
grep -q 'Init Parameters' "$hostLog" || fail "the host did not log Chromium's switches"
! grep -q -e 'no-sandbox' -e "sandbox is off" -e "running as root" "$hostLog" "$WORK/host.log" ||
  fail "the till user's host runs as root or without Chromium's sandbox"
closed_to_others /opt/tillhost/pos.ini /var/lib/tillhost/registry.db /opt/tillhost/tillhost.log
kill "$host"; wait "$host" 2>/dev/null || true

step "upgrade to the next version"
cp "$R/opt/tillhost/pos.ini" "$WORK/pos.ini.before-upgrade"
in_root dpkg -i "$SHARED/tillhost-next.deb" >"$WORK/upgrade-next.log" 2>&1 || { cat "$WORK/upgrade-next.log"; fail "upgrade"; }
[ "$(in_root dpkg-query -W -f '${Version}' tillhost)" = "$(dpkg-deb -f "$WORK/tillhost-next.deb" Version)" ] || fail "not upgraded"
cmp -s "$R/opt/tillhost/pos.ini" "$WORK/pos.ini.before-upgrade" || fail "the upgrade changed pos.ini"
[ "$(owner_mode /opt/tillhost)" = "root:tillhost 1775" ] || fail "after the upgrade the program folder is $(owner_mode /opt/tillhost)"
[ "$(owner_mode /opt/tillhost/pos.ini)" = "till:tillhost 640" ] || fail "after the upgrade pos.ini is $(owner_mode /opt/tillhost/pos.ini)"

step "remove, then purge"
in_root dpkg -r tillhost >"$WORK/remove.log" 2>&1 || { cat "$WORK/remove.log"; fail "dpkg -r"; }
for gone in /opt/tillhost/tillhost /opt/tillhost/tillreport /usr/bin/tillhost /usr/lib/systemd/user/tillhost.service \
            /usr/share/applications/tillhost.desktop /usr/share/tillhost; do
  [ ! -e "$R$gone" ] && [ ! -L "$R$gone" ] || fail "$gone is left after a remove"
done
[ -f "$R/opt/tillhost/pos.ini" ] && [ -f "$R/etc/default/tillhost" ] || fail "a remove took the settings"
in_root dpkg -P tillhost >"$WORK/purge.log" 2>&1 || { cat "$WORK/purge.log"; fail "dpkg -P"; }
# What the host kept in its users' homes (root's too: the service ran as root)
# is theirs, not the package's.
left=$(cd "$WORK/upper" && find . -path ./run -prune -o -path ./tmp -prune -o -path ./home -prune -o -path ./root -prune -o -print |
  grep -i tillhost || true)
[ -z "$left" ] || fail "left after a purge: $left"
! in_root dpkg-statoverride --list | grep -q tillhost || fail "folder overrides left after a purge"
