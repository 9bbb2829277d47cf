#!/usr/bin/env bash
# scripts/start-server and the demo's use of it, with the real server program (offscreen): a server starts and is
# reported started; a second copy, from another folder, finds the first holding the lock: the script reports the
# server's reason and the process to stop, ends the copy it started, writes no process id and exits with 1, and
# scripts/demo then does not start the client. A folder path with characters that mean something in a pattern is
# told apart exactly, also after a newer build was renamed over the running program. A start that is not confirmed
# in time, or a server whose port is taken, is reported as not started and the copy is ended. Runtime folders of
# the test's own hold the lock, so no server the user runs is in the way.
# Usage: TestStartServer.sh SOURCE_DIR SERVER_PROGRAM
# shellcheck disable=SC2317 # the functions are called through check and trap
set -uo pipefail
root=$1
server=$2
# The physical path: the running programs are looked up by it.
tmp=$(cd "$(mktemp -d)" && pwd -P)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$tmp/run"
mkdir -m 700 "$tmp/run"
# Generous: the copies start under a loaded machine too; a good start is seen as soon as the server listens.
export VM_SERVER_START_WAIT=60

failed=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        echo "PASS: $what"
    else
        echo "FAIL: $what"
        failed=1
    fi
}
says() { grep -qF -- "$2" <<<"$1"; }
lacks() { ! grep -qF -- "$2" <<<"$1"; }
# The process ids of this user's copies of the program at exactly that path (also once a newer copy was renamed
# over it: the kernel then names it "PATH (deleted)").
copies() {
    local dir name exe
    for dir in /proc/[0-9]*; do
        [ -O "$dir" ] || continue
        read -r name 2>/dev/null <"$dir/comm" || continue
        [ "$name" = VmAddressServer ] || continue
        exe=$(readlink "$dir/exe" 2>/dev/null) || continue
        if [ "$exe" = "$1" ] || [ "$exe" = "$1 (deleted)" ]; then
            echo "${dir#/proc/}"
        fi
    done
}
not_running() { [ -z "$(copies "$1")" ]; }
ended() { [ -n "$1" ] && [ ! -e "/proc/$1" ]; }
# start-server under a runtime folder of its own (NAME), so that no other copy of the test holds the lock.
start_in() {
    [ -d "$tmp/run-$1" ] || mkdir -m 700 "$tmp/run-$1"
    XDG_RUNTIME_DIR="$tmp/run-$1" "$root/scripts/start-server" "$2" 2>&1
}

# A folder holding a copy of the server and its settings, on ports of its own.
port=$((20000 + ($$ % 20000)))
server_folder() {
    mkdir -p "$1"
    cp "$server" "$1/VmAddressServer"
    printf '%s\r\n' "[ServicePort]" "Server=$port" "Client=$((port + 1))" "" \
        "[DBConfig]" "Provider=SQLite" "DBServer=$tmp/VmAddress.db" "DBName=" "UserName=" "PassWord=" "" \
        "[System]" "AutoStart=0" >"$1/VmAddressServer.ini"
    chmod 600 "$1/VmAddressServer.ini"
    port=$((port + 2))
}

server_folder "$tmp/first"
out=$("$root/scripts/start-server" "$tmp/first" 2>&1)
rc=$?
echo "$out"
check "the first copy starts" test "$rc" = 0
check "it is reported started" says "$out" "Started the server"
first=$(cat "$tmp/first/VmAddressServer.pid" 2>/dev/null)
[ -n "$first" ] && pids+=("$first")
check "its process id is written and it runs" kill -0 "${first:-0}"

out=$("$root/scripts/start-server" "$tmp/first" 2>&1)
rc=$?
check "from the same folder again: it runs already" test "$rc" = 0
check "and it is said so" says "$out" "is already running"

server_folder "$tmp/second"
out=$("$root/scripts/start-server" "$tmp/second" 2>&1)
rc=$?
echo "$out"
check "a second copy is reported not started (exit status 1)" test "$rc" = 1
check "not said to be started" lacks "$out" "Started the server"
check "with the server's reason" says "$out" "已在本机运行。"
check "and the process holding the lock" says "$out" "由进程 $first 持有"
check "and how to stop it" says "$out" "kill $first"
check "no process id written for it" test ! -e "$tmp/second/VmAddressServer.pid"
check "the copy it started is ended" not_running "$tmp/second/VmAddressServer"
check "the first copy runs on" kill -0 "${first:-0}"

# scripts/demo in a tree of its own: the build is taken as done, the client is a stand-in noting that it ran, and
# the demo's server is a copy of the real one.
fake="$tmp/tree"
mkdir -p "$fake/scripts" "$fake/build/tools" "$fake/build/server" "$fake/build/client" "$fake/demo/server"
cp "$root/scripts/demo" "$root/scripts/start-server" "$fake/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$fake/scripts/build"
# shellcheck disable=SC2016 # the stand-in's own argument
printf '#!/bin/sh\n: >"$3"\n' >"$fake/build/tools/vmaddress-createdb"
printf '#!/bin/sh\n: >"%s"\n' "$tmp/client-ran" >"$fake/build/client/VmAddressClient"
chmod +x "$fake/scripts/build" "$fake/build/tools/vmaddress-createdb" "$fake/build/client/VmAddressClient"
cp "$server" "$fake/build/server/VmAddressServer"
server_folder "$tmp/settings"
cp "$tmp/settings/VmAddressServer.ini" "$fake/demo/server/"

out=$(DISPLAY=:0 "$fake/scripts/demo" 2>&1)
rc=$?
echo "$out"
check "the demo ends with an error while another copy runs" test "$rc" -ne 0
check "it reports the server's reason" says "$out" "已在本机运行。"
check "and how to stop the other copy" says "$out" "kill $first"
check "it does not say the server started" lacks "$out" "Started the server"
check "it does not start the client" test ! -e "$tmp/client-ran"
check "its server copy is ended" not_running "$fake/demo/server/VmAddressServer"

# Once the other copy is gone the demo starts its server and then the client.
kill "$first"
for ((i = 0; i < 100; i++)); do
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
done
out=$(DISPLAY=:0 "$fake/scripts/demo" 2>&1)
rc=$?
echo "$out"
demo_server=$(cat "$fake/demo/server/VmAddressServer.pid" 2>/dev/null)
[ -n "$demo_server" ] && pids+=("$demo_server")
check "with the other copy gone the demo succeeds" test "$rc" = 0
check "it says the server started" says "$out" "Started the server"
check "the server runs" kill -0 "${demo_server:-0}"
check "the client is started" test -e "$tmp/client-ran"

# A folder whose path holds "+", "(", ")" and a blank: started once, then found running by its exact path, also
# after a newer build was renamed over its program as scripts/demo does.
odd="$tmp/c++ demo (2)/server"
server_folder "$odd"
out=$(start_in odd "$odd")
rc=$?
echo "$out"
check "odd folder: the server starts" test "$rc" = 0
check "odd folder: it is reported started" says "$out" "Started the server"
odd_pid=$(cat "$odd/VmAddressServer.pid" 2>/dev/null)
[ -n "$odd_pid" ] && pids+=("$odd_pid")
for when in "" "after a newer copy was renamed over it"; do
    if [ -n "$when" ]; then
        cp "$server" "$odd/.new" && mv -f "$odd/.new" "$odd/VmAddressServer"
    fi
    out=$(start_in odd "$odd")
    rc=$?
    echo "$out"
    check "odd folder, again${when:+ $when}: exit status 0" test "$rc" = 0
    check "odd folder, again${when:+ $when}: said to run already" says "$out" "is already running"
    check "odd folder, again${when:+ $when}: exactly the first copy runs" \
        test "$(copies "$odd/VmAddressServer")" = "${odd_pid:-none}"
done

# Programs that never confirm their start (they neither listen nor end): one that never takes the lock, and one that
# holds it as the server does before it binds its port. Once the wait is over each is reported with its output and
# ended.
# shellcheck disable=SC2016 # the stand-in's own variable
for lock in "" 'exec 9>>"$XDG_RUNTIME_DIR/VmAddressServer.lock"'; do
    name=silent${lock:+-locked}
    mkdir "$tmp/$name"
    printf '#!/bin/sh\necho $$ >"%s"\n%s\necho "starting slowly" >&2\nexec sleep 300\n' "$tmp/$name.pid" "$lock" \
        >"$tmp/$name/VmAddressServer"
    chmod +x "$tmp/$name/VmAddressServer"
    out=$(VM_SERVER_START_WAIT=3 start_in "$name" "$tmp/$name")
    rc=$?
    echo "$out"
    silent=$(cat "$tmp/$name.pid" 2>/dev/null)
    [ -n "$silent" ] && pids+=("$silent")
    check "$name: exit status 1" test "$rc" = 1
    check "$name: not said to be started" lacks "$out" "Started the server"
    check "$name: said so" says "$out" "did not confirm its start"
    check "$name: with the program's output" says "$out" "starting slowly"
    check "$name: no process id written" test ! -e "$tmp/$name/VmAddressServer.pid"
    check "$name: the copy it started is ended" ended "$silent"
done

# The server's port taken by another program (here another server, under a runtime folder of its own): the server
# says so and is ended.
server_folder "$tmp/holder"
server_folder "$tmp/taken"
cp "$tmp/holder/VmAddressServer.ini" "$tmp/taken/"
out=$(start_in holder "$tmp/holder")
rc=$?
holder=$(cat "$tmp/holder/VmAddressServer.pid" 2>/dev/null)
[ -n "$holder" ] && pids+=("$holder")
check "port taken: the program holding it starts" test "$rc" = 0
out=$(start_in taken "$tmp/taken")
rc=$?
echo "$out"
taken=$(cat "$tmp/taken/VmAddressServer.pid" 2>/dev/null)
[ -n "$taken" ] && pids+=("$taken")
check "port taken: exit status 1" test "$rc" = 1
check "port taken: not said to be started" lacks "$out" "Started the server"
check "port taken: with the server's reason" says "$out" "端口冲突，启动服务失败，请重新设置服务端口!"
check "port taken: no process id written" test ! -e "$tmp/taken/VmAddressServer.pid"
check "port taken: the copy it started is ended" not_running "$tmp/taken/VmAddressServer"
check "port taken: the holder runs on" kill -0 "${holder:-0}"

if [ "$failed" = 0 ]; then
    echo "all passed"
fi
exit "$failed"
