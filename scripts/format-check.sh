#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not as clang-format (.clang-format) writes it.
# `make format` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
mapfile -t unformatted < <(git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 |
                            sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (warning|error):.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "format-check: ${#unformatted[@]} file(s) differ from clang-format; run 'make format':" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "format-check: every tracked C++ file is formatted"
