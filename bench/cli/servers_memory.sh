#!/bin/sh
# Peak resident memory and wall time of `tessaroctl servers --json` over a 10,000-link base64
# subscription (mixed transports, flag emoji and Cyrillic/Latin names, some invalid lines).
# usage: bench/cli/servers_memory.sh BUILD_DIR
set -eu
build=$1
body=$(mktemp)
trap 'rm -f "$body"' EXIT
awk 'BEGIN {
    split("tcp ws grpc xhttp httpupgrade", nets, " ")
    split("reality tls none", secs, " ")
    split("🇩🇪 Франкфурт|🇳🇱 Amsterdam|🇫🇮 Хельсинки|🇺🇸 USA|Warsaw|🇹🇷 Стамбул", names, "|")
    for (i = 0; i < 10000; i++) {
        if (i % 50 == 49) { print "vless://broken link " i; continue }
        n = nets[i % 5 + 1]; s = secs[i % 3 + 1]; nm = names[i % 6 + 1]
        printf "vless://3f1c9a6e-7b2d-4e0a-9c51-%012d@s%d.example.net:%d?type=%s&security=%s&sni=www.example.com&pbk=Zx8Jq1bQwJ3nR2s5uV7yA0cE4gK6mP9tL2oN8hD3fXk&sid=6ba8&path=%%2Fp&serviceName=g#%s %d\n", i, i, 443 + i % 3, n, s, nm, i
    }
}' | base64 -w 0 >"$body"
/usr/bin/time -f "servers --json over 10,000 links: %e s wall, peak RSS %M KiB" \
    "$build/bin/tessaroctl" servers --json "$body" >/dev/null
