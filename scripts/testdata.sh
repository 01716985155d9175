#!/usr/bin/env bash
# testdata.sh: prints the folder of the shared test data (real files written
# by other programs, used in place): KAVOLT_TESTDATA when set, else
# ../shared/testdata beside this checkout, else beside the local checkout this
# one was cloned from. Fails with the reason when there is none.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
candidates=()
[[ -n "${KAVOLT_TESTDATA:-}" ]] && candidates+=("$KAVOLT_TESTDATA")
candidates+=("$root/../shared/testdata")
origin="$(git -C "$root" config --get remote.origin.url 2>/dev/null || true)"
origin="${origin#file://}"
[[ -n "$origin" && -d "$origin" ]] && candidates+=("$origin/../shared/testdata")
for dir in "${candidates[@]}"; do
  if [[ -d "$dir/gif" && -d "$dir/photos" ]]; then
    (cd "$dir" && pwd)
    exit 0
  fi
done
echo "testdata.sh: the shared test data was not found (looked in: ${candidates[*]}); set KAVOLT_TESTDATA to its folder" >&2
exit 1
