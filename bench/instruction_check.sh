#!/usr/bin/env bash
# Instructions per complete fitting (callgrind: exact, whatever the machine's
# load), checked against the figure kept in bench/fitting_instructions.txt:
#   bench/instruction_check.sh BUILD            fails when the count is more
#                                               than 3 % above the figure
#   bench/instruction_check.sh BUILD --record   writes the count as the figure
# BUILD is a build of the bench preset (Release), which has kelvra_profile.
# The count is (51 fittings - 1 fitting) / 50, so start-up, loading and the
# first fitting's warm-up cancel out.
set -euo pipefail
build=$1
mode=${2:-check}
here=$(cd "$(dirname "$0")" && pwd)
figure_file="$here/fitting_instructions.txt"
profile="$build/bench/kelvra_profile"
if [[ ! -x $profile ]]; then
    echo "instruction check: no $profile (build the bench preset's kelvra_profile)" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$profile" fitting "$1" \
        >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 2; }
    sed -n 's/^summary: //p' "$work/out"
}
one=$(count 1)
many=$(count 51)
per=$(((many - one) / 50))
if [[ $mode == --record ]]; then
    echo "$per" >"$figure_file"
    echo "instruction check: recorded $per instructions per complete fitting"
    exit 0
fi
figure=$(tr -d '[:space:]' <"$figure_file")
limit=$((figure + figure * 3 / 100))
echo "instruction check: $per instructions per complete fitting (recorded $figure, limit $limit)"
if ((per > limit)); then
    echo "instruction check: more than 3 % above the recorded figure; find the rise" \
        "(valgrind --tool=callgrind $profile fitting 51) or, if it is earned, record the" \
        "new figure with --record in the commit that explains it" >&2
    exit 1
fi
if ((per * 100 < figure * 97)); then
    echo "instruction check: more than 3 % below the figure; record it (--record) so the" \
        "gain is kept" >&2
fi
