#!/bin/sh
# The service's peak memory under 64 parallel maximal requests (1 MiB lines whose JSON costs the
# most to hold once parsed), for each shape of line: VmHWM of the service process. Target: at most
# half the unit's MemoryMax. Runs the service as root with its socket in a temporary folder; no
# network is used. Skipped when not root.
# usage: bench/svc/peak_memory.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
svc="$build/share/tessaro/bin/tessaro-svc"
[ "$(id -u)" = 0 ] || { echo "peak_memory: skipped (needs root to run the service)"; exit 0; }
limit=$(sed -n 's/^MemoryMax=//p' "$src/resources/tessaro-svc.service")
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

for shape in objects arrays numbers strings; do
    TESSARO_SVC_SOCKET="$work/svc.sock" TESSARO_CORE_USER=daemon "$svc" run &
    pid=$!
    python3 - "$work/svc.sock" "$shape" "$pid" <<'PY'
import socket, sys, threading, time
path, shape, pid = sys.argv[1], sys.argv[2], sys.argv[3]
size = 1024 * 1024
unit = {"objects": "{},", "arrays": "[],", "numbers": "0,", "strings": '"",'}[shape]
head, tail = '{"cmd":"ping","pad":[', '0]}\n'
line = (head + unit * ((size - len(head) - len(tail)) // len(unit)) + tail).encode()
assert len(line) <= size
for _ in range(100):
    try:
        socket.socket(socket.AF_UNIX).connect(path)
        break
    except OSError:
        time.sleep(0.05)
replies = []
def one():
    s = socket.socket(socket.AF_UNIX)
    s.connect(path)
    s.sendall(line)
    replies.append(s.recv(4096))
    s.close()
threads = [threading.Thread(target=one) for _ in range(64)]
for t in threads: t.start()
for t in threads: t.join()
peak = next(l.split()[1] for l in open(f"/proc/{pid}/status") if l.startswith("VmHWM:"))
ok = sum(r.startswith(b'{"ok":true') for r in replies)
print(f"{shape:8} peak {int(peak) / 1024:7.1f} MiB, {ok}/64 answered")
PY
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
done
echo "limit: half of MemoryMax=$limit"
