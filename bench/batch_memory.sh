#!/usr/bin/env bash
# Peak resident memory of the batch path as the batch grows: runs
# kelvra_batch_rss (output and warnings counted and dropped) on generated batches.
#   bench/batch_memory.sh BUILD_DIR [COUNT...]   (default counts: 10000 100000)
set -euo pipefail
build=$1
shift
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(10000 100000)
here=$(cd "$(dirname "$0")" && pwd)
rss="$build/bench/kelvra_batch_rss"
echo "batch memory (all cores, output and warnings discarded):"
for n in "${counts[@]}"; do
    input="$build/bench/clients-$n.csv"
    [ -f "$input" ] || python3 "$here/make_clients.py" "$n" "$input"
    line=$("$rss" "$input")
    peak=$(sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p' <<<"$line")
    rate=$(sed -n 's/.*clients_per_second=\([0-9]*\).*/\1/p' <<<"$line")
    awk -v n="$n" -v kib="$peak" -v rate="$rate" \
        'BEGIN { printf "  %9d clients: peak RSS %6.1f MiB, %s clients/s\n", n, kib / 1024, rate }'
done
