#!/usr/bin/env bash
# Installs what is missing, builds the program and the demo service, starts the
# demo service on 127.0.0.1, points the program at it and runs the program.
# The demo service stops when the program exits.
# Usage: scripts/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
quorvane_install_packages

build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" --target quorvane quorvane-demo-service

run_dir=$(mktemp -d)
service=
stop_service() {
  if [ -n "$service" ]; then
    kill "$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
  fi
  rm -rf "$run_dir"
}
trap stop_service EXIT
trap "exit 130" INT TERM

application_key=demo-application-key
"$build/bin/quorvane-demo-service" --url-file "$run_dir/url" \
  --application-key "$application_key" >"$run_dir/log" 2>&1 &
service=$!
for _ in $(seq 100); do
  [ -s "$run_dir/url" ] && break
  if ! kill -0 "$service" 2>/dev/null; then
    cat "$run_dir/log" >&2
    echo "run.sh: the demo service did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$run_dir/url" ]; then
  echo "run.sh: the demo service did not start" >&2
  exit 1
fi
url=$(cat "$run_dir/url")

# The program reads its deployment values from quorvane.conf beside itself.
# It runs from its own folder, so the configuration written for the demo
# service never sits beside the test programs in bin/. A configuration of
# one's own found there is kept aside.
mkdir -p "$build/run"
cp "$build/bin/quorvane" "$build/run/quorvane"
conf="$build/run/quorvane.conf"
marker="; Written by scripts/run.sh for the demo service."
value() { sed -n "s/^$1=//p" "$conf" | head -n 1; }
passphrase= salt= scrambler=
if [ -f "$conf" ] && grep -qxF "$marker" "$conf"; then
  # Same key material as last time, so a remembered password stays readable.
  passphrase=$(value Passphrase) salt=$(value Salt) scrambler=$(value Key)
elif [ -f "$conf" ]; then
  cp "$conf" "$conf.before-demo"
  echo "run.sh: kept the existing $conf as $conf.before-demo"
fi
if [ -z "$passphrase" ]; then
  # 32 random bytes whose first byte is not zero.
  while :; do
    passphrase=$(openssl rand -base64 32)
    [ "$(printf %s "$passphrase" | base64 -d | head -c 1 | od -An -tu1 | tr -d ' ')" != 0 ] && break
  done
fi
[ -n "$salt" ] || salt=$(openssl rand -hex 8)
[ -n "$scrambler" ] || scrambler=$(openssl rand -hex 8)
cat >"$conf" <<CONF
$marker
; It is written anew at every run; see config/quorvane.conf.sample.

[Service]
ApplicationKey=$application_key
CentralUrl=$url
DownloadUrl=$url/download#download

[Maker]
SiteUrl=$url
Notice=Demo organisation served on this machine by quorvane-demo-service.

[Cipher]
Passphrase=$passphrase
Salt=$salt

[Scrambler]
Key=$scrambler
CONF

echo
cat "$run_dir/log"
echo "The program's debug lines go to $build/run/quorvane.log."
echo
set +e
QUORVANE_LOG_FILE="$build/run/quorvane.log" "$build/run/quorvane"
status=$?
set -e
exit "$status"
