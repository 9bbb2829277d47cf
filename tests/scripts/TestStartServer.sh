#!/usr/bin/env bash
# scripts/start-server and the demo's use of it, with the real server program (offscreen): a server starts and is
# reported started; a second copy, from another folder, finds the first holding the lock: the script reports the
# server's reason and the process to stop, ends the copy it started and exits with 1, and scripts/demo then does not
# start the client. A folder path with characters that mean something in a pattern or to the shell is told apart
# exactly, also after a newer build was renamed over the running program, and the stop command printed for it runs
# as printed: it ends that server and no other, gives up its lock and port for the next start, says so when none
# runs there and fails when it does not end. A process id file an older version left is removed on every start and
# stop and its number is never signalled. A start that is not confirmed in time, or a server whose port is taken,
# is reported as not started and the copy is ended. Runtime folders of the test's own hold the lock, so no server
# the user runs is in the way.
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
# A process id that is given and names a live process ("kill -0 0" would succeed for the test's own group).
alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
ended() { [ -n "$1" ] && [ ! -e "/proc/$1" ]; }
# Ended also when its parent (whoever reaps orphans) has not reaped it yet: its state is then Z.
gone() {
    local stat
    [ -n "$1" ] || return 1
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    [[ "${stat##*) }" == Z* ]]
}
# start-server under a runtime folder of its own (NAME), so that no other copy of the test holds the lock.
start_in() {
    [ -d "$tmp/run-$1" ] || mkdir -m 700 "$tmp/run-$1"
    XDG_RUNTIME_DIR="$tmp/run-$1" "$root/scripts/start-server" "$2" 2>&1
}

# The printed stop command: the end of the line "Stop it with its menu ..., or: COMMAND".
stop_line() { sed -n 's/^Stop it with .*, or: //p' <<<"$1" | tail -n 1; }

# Another process of the user, whose number a process id file left by an older version of start-server names.
sleep 300 &
decoy=$!
pids+=("$decoy")
leftover() { echo "$decoy" >"$1/VmAddressServer.pid"; }
no_leftover() { [ ! -e "$1/VmAddressServer.pid" ]; }

# A folder holding a copy of the server and its settings, on ports of its own, and an older version's process id file.
port=$((20000 + ($$ % 20000)))
server_folder() {
    mkdir -p "$1"
    leftover "$1"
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
first=$(copies "$tmp/first/VmAddressServer")
[ -n "$first" ] && pids+=("$first")
check "it runs" alive "$first"
check "the leftover process id file is removed" no_leftover "$tmp/first"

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
check "the leftover process id file is removed" no_leftover "$tmp/second"
check "the copy it started is ended" not_running "$tmp/second/VmAddressServer"
check "the first copy runs on" alive "$first"

# scripts/demo in a tree of its own: the build is taken as done, the client is a stand-in noting that it ran, and
# the demo's server is a copy of the real one.
fake="$tmp/tree"
mkdir -p "$fake/scripts" "$fake/build/tools" "$fake/build/server" "$fake/build/client" "$fake/demo/server"
cp "$root/scripts/demo" "$root/scripts/start-server" "$root/scripts/server-process" "$root/scripts/stop-server" \
    "$fake/scripts/"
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
demo_server=$(copies "$fake/demo/server/VmAddressServer")
demo_stop=$(stop_line "$out")
[ -n "$demo_server" ] && pids+=("$demo_server")
check "with the other copy gone the demo succeeds" test "$rc" = 0
check "it says the server started" says "$out" "Started the server"
check "the server runs" alive "$demo_server"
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
odd_pid=$(copies "$odd/VmAddressServer")
[ -n "$odd_pid" ] && pids+=("$odd_pid")
stop=$(stop_line "$out")
for when in "" "after a newer copy was renamed over it"; do
    if [ -n "$when" ]; then
        cp "$server" "$odd/.new" && mv -f "$odd/.new" "$odd/VmAddressServer"
    fi
    leftover "$odd"
    out=$(start_in odd "$odd")
    rc=$?
    echo "$out"
    check "odd folder, again${when:+ $when}: exit status 0" test "$rc" = 0
    check "odd folder, again${when:+ $when}: said to run already" says "$out" "is already running"
    check "odd folder, again${when:+ $when}: exactly the first copy runs" \
        test "$(copies "$odd/VmAddressServer")" = "${odd_pid:-none}"
    check "odd folder, again${when:+ $when}: the leftover process id file is removed" no_leftover "$odd"
    check "odd folder, again${when:+ $when}: with the same stop command" test "$(stop_line "$out")" = "$stop"
done

# The printed stop commands of the demo's folder and of the odd one, each run as printed from another working
# directory, while the server of a folder that the odd one's path matches as a pattern ("c++" matches "c", "(2)"
# matches "2") runs under a runtime folder of its own: each ends its own server, then, run again with a leftover
# process id file naming another live process, leaves that process alone and says that none runs.
other="$tmp/c demo 2/server"
server_folder "$other"
out=$(start_in other "$other")
rc=$?
other_pid=$(copies "$other/VmAddressServer")
[ -n "$other_pid" ] && pids+=("$other_pid")
check "another folder: its server starts" test "$rc" = 0
mkdir "$tmp/elsewhere"
stops() { # NAME, FOLDER, the printed stop command
    local name=$1 folder=$2 stop=$3 before out err rc
    before=$(copies "$folder/VmAddressServer")
    echo "$name: stop command: $stop"
    check "$name: a stop command is printed" test -n "$stop"
    check "$name: the stop command is valid shell" bash -n -c "$stop"
    leftover "$folder"
    out=$(cd "$tmp/elsewhere" && eval "$stop" 2>&1)
    rc=$?
    echo "$out"
    check "$name, stop: exit status 0" test "$rc" = 0
    check "$name, stop: said so" says "$out" "Stopped the server of $folder."
    check "$name, stop: its server is gone" gone "$before"
    check "$name, stop: no copy of its program runs" not_running "$folder/VmAddressServer"
    check "$name, stop: the other folder's server runs on" alive "$other_pid"
    check "$name, stop: the process named by the leftover file runs on" alive "$decoy"
    check "$name, stop: the leftover process id file is removed" no_leftover "$folder"
    leftover "$folder"
    err=$(cd "$tmp/elsewhere" && eval "$stop" 2>&1 >/dev/null)
    rc=$?
    echo "$err"
    check "$name, stop with none running: exit status 1" test "$rc" = 1
    check "$name, stop with none running: said so on standard error" says "$err" "No server of $folder is running."
    check "$name, stop with none running: the process named by the leftover file runs on" alive "$decoy"
    check "$name, stop with none running: the other folder's server runs on" alive "$other_pid"
}
stops demo "$fake/demo/server" "$demo_stop"
stops "odd folder" "$odd" "$stop"

# The stopped server gave up its lock and its port: the next start succeeds.
out=$(start_in odd "$odd")
rc=$?
echo "$out"
again=$(copies "$odd/VmAddressServer")
[ -n "$again" ] && pids+=("$again")
check "odd folder, start after the stop: exit status 0" test "$rc" = 0
check "odd folder, start after the stop: it runs" alive "$again"
out=$(cd "$tmp/elsewhere" && eval "$(stop_line "$out")" 2>&1)
rc=$?
check "odd folder, stop once more: exit status 0" test "$rc" = 0
check "odd folder, stop once more: its server is gone" not_running "$odd/VmAddressServer"

# Programs that never confirm their start (they neither listen nor end): one that never takes the lock, and one that
# holds it as the server does before it binds its port. Once the wait is over each is reported with its output and
# ended.
# shellcheck disable=SC2016 # the stand-in's own variable
for lock in "" 'exec 9>>"$XDG_RUNTIME_DIR/VmAddressServer.lock"'; do
    name=silent${lock:+-locked}
    mkdir "$tmp/$name"
    leftover "$tmp/$name"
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
    check "$name: the leftover process id file is removed" no_leftover "$tmp/$name"
    check "$name: the copy it started is ended" ended "$silent"
done

# A program of that name that ignores SIGTERM (a copy of sleep): the stop says that it did not end and fails.
mkdir "$tmp/deaf"
cp "$(command -v sleep)" "$tmp/deaf/VmAddressServer"
(
    trap '' TERM
    exec "$tmp/deaf/VmAddressServer" 300
) &
deaf=$!
pids+=("$deaf")
for ((i = 0; i < 100; i++)); do
    [ -n "$(copies "$tmp/deaf/VmAddressServer")" ] && break
    sleep 0.1
done
err=$(VM_SERVER_STOP_WAIT=1 "$root/scripts/stop-server" "$tmp/deaf" 2>&1 >/dev/null)
rc=$?
echo "$err"
check "not ending: exit status 1" test "$rc" = 1
check "not ending: said so" says "$err" "did not end within 1 s"
check "not ending: it still runs" alive "$deaf"
kill -KILL "$deaf"

# The server's port taken by another program (here another server, under a runtime folder of its own): the server
# says so and is ended.
server_folder "$tmp/holder"
server_folder "$tmp/taken"
cp "$tmp/holder/VmAddressServer.ini" "$tmp/taken/"
out=$(start_in holder "$tmp/holder")
rc=$?
holder=$(copies "$tmp/holder/VmAddressServer")
[ -n "$holder" ] && pids+=("$holder")
check "port taken: the program holding it starts" test "$rc" = 0
out=$(start_in taken "$tmp/taken")
rc=$?
echo "$out"
taken=$(copies "$tmp/taken/VmAddressServer")
[ -n "$taken" ] && pids+=("$taken")
check "port taken: exit status 1" test "$rc" = 1
check "port taken: not said to be started" lacks "$out" "Started the server"
check "port taken: with the server's reason" says "$out" "端口冲突，启动服务失败，请重新设置服务端口!"
check "port taken: the leftover process id file is removed" no_leftover "$tmp/taken"
check "port taken: the copy it started is ended" not_running "$tmp/taken/VmAddressServer"
check "port taken: the holder runs on" alive "$holder"

check "the process named by every leftover file runs on" alive "$decoy"

if [ "$failed" = 0 ]; then
    echo "all passed"
fi
exit "$failed"
