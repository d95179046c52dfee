#!/bin/sh
# Runs a test program in private network, PID and mount namespaces with only loopback up, so the
# product's fixed ports (10808, 10809, 9090, 1443) never collide, nothing can leave the
# machine, and the `pkill` of cores and proxies run by the code under test reaches only this test's
# processes. Where namespaces cannot be made the test is skipped (a failure under TESSARO_NO_SKIP).
. "$(dirname "$0")/skip.sh"
unshare -n -p -f -m --mount-proc true 2>/dev/null || skip "netns-run: no namespaces (needs root) for $1"
# The shell stays as the namespace's PID 1 (no exec): it reaps the processes orphaned by the test, which
# would otherwise linger as zombies that `pkill` still finds.
exec unshare -n -p -f -m --mount-proc sh -c 'ip link set lo up && "$@"' netns-run "$@"
