#!/bin/sh
# Runs a test program in private PID, mount and network namespaces: the `pkill -x tgws` of the code
# under test then reaches only this run's processes, and port 1443 is this run's own.
# Exit 77 (ctest: skipped) where the namespaces cannot be made.
if ! unshare -n -p -f -m --mount-proc true 2>/dev/null; then
    echo "pidns-run: cannot create namespaces (needs root); skipping $1" >&2
    exit 77
fi
exec unshare -n -p -f -m --mount-proc sh -c 'ip link set lo up && exec "$@"' pidns-run "$@"
