#!/usr/bin/env bash
# Runs the command line under valgrind memcheck: no memory error, no leak, and the exit status
# the contract gives. Usage: valgrind_check.sh EXPECTED_STATUS PROGRAM ARGUMENTS...
set -uo pipefail
expected="$1"
shift
valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect "$@" >/dev/null 2>"${TMPDIR:-/tmp}/plenvo-valgrind.$$"
status=$?
if [ "$status" -ne "$expected" ]; then
  cat "${TMPDIR:-/tmp}/plenvo-valgrind.$$" >&2
  echo "exit status $status, expected $expected (99: valgrind found errors)" >&2
  rm -f "${TMPDIR:-/tmp}/plenvo-valgrind.$$"
  exit 1
fi
rm -f "${TMPDIR:-/tmp}/plenvo-valgrind.$$"
