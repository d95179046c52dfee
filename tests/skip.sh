# Sourced by the test scripts. `skip REASON` ends a test that cannot run on this machine: skipped
# (exit 77, which ctest reports as such), or failed where TESSARO_NO_SKIP is set, as CI does, so a
# run that tested less than everything is never green.
skip() {
    if [ -n "${TESSARO_NO_SKIP:-}" ]; then
        echo "cannot run: $*; TESSARO_NO_SKIP is set, so this is a failure" >&2
        exit 1
    fi
    echo "skipped: $*" >&2
    exit 77
}
