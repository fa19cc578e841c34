#!/usr/bin/env bash
# Reports the product files that clang-format (with the repository's .clang-format files) would
# change, each with the number of its lines that would change, and a total. Exits 1 when any file
# would change, 0 when none would.
#
#   scripts/check-format.sh [folder-or-file...]   (default: every product folder)
#
# CLANG_FORMAT names the program (default: clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null 2>&1 || { echo "check-format: $clang_format not found" >&2; exit 2; }

if [ $# -eq 0 ]; then
  set -- engine services document widgets console panels editor updater versionrule httpread
fi

files=0
changed_files=0
changed_lines=0
while IFS= read -r file; do
  files=$((files + 1))
  # Lines of the file that the formatted text replaces or removes.
  lines=$("$clang_format" --style=file "$file" | diff --unchanged-line-format= --old-line-format='-' \
            --new-line-format= "$file" - | tr -d '\n' | wc -c || true)
  if [ "$lines" -gt 0 ]; then
    changed_files=$((changed_files + 1))
    changed_lines=$((changed_lines + lines))
    printf '%6d  %s\n' "$lines" "$file"
  fi
done < <(git ls-files -- "$@" | grep -E '\.(cpp|h)$')

echo "clang-format would change $changed_lines lines in $changed_files of $files files"
[ "$changed_files" -eq 0 ]
