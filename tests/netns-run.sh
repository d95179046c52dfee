#!/bin/sh
# Runs a test program in a private network namespace with only loopback up, so the product's fixed
# ports (47811, 10808, 10809, 9090, 1443) never collide and nothing can leave the machine.
# Exit 77 (ctest: skipped) where namespaces cannot be made.
if ! unshare -n true 2>/dev/null; then
    echo "netns-run: cannot create a network namespace (needs root); skipping $1" >&2
    exit 77
fi
exec unshare -n sh -c 'ip link set lo up && exec "$@"' netns-run "$@"
