#!/usr/bin/env bash
# Writes every output kelvra-fit gives for the examples, for the clients of
# bench/clients (signals of one band and of a few bands, which only client
# files can give) and for a generated batch into OUT_DIR, so two builds can
# be compared byte for byte:
#   bench/golden.sh BUILD_DIR OUT_DIR   (then: diff -r OUT_A OUT_B)
set -euo pipefail
build=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
fit="$build/bin/kelvra-fit"
mkdir -p "$out"
for client in "$root"/examples/*.json "$here"/clients/*.json; do
    name=$(basename "$client" .json)
    for format in json csv table; do
        "$fit" "$client" --format "$format" >"$out/$name.$format"
    done
    "$fit" "$client" --format table --plot "$out/$name.svg" >/dev/null
done
"$fit" batch "$root/examples/batch-clinic.csv" -o "$out/batch-clinic.csv" 2>/dev/null
"$fit" batch "$root/examples/batch-clinic.csv" -o "$out/batch-clinic-all.csv" --all 2>/dev/null
python3 "$here/make_clients.py" 3000 "$out/clients.in"
"$fit" batch "$out/clients.in" -o "$out/clients-main.csv" --threads 2 2>/dev/null
"$fit" batch "$out/clients.in" -o "$out/clients-all.csv" --all --threads 1 2>/dev/null
echo "golden outputs in $out"
