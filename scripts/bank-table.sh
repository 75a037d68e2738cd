#!/usr/bin/env bash
# Writes docs/bank.md, the factory bank's table with each program's loudness and true peak,
# from the native build (scripts/build.sh native). Run it after every change to the bank.
# Also leaves the external-input programs' test tone in build/bank-input-tone.wav, for
# auditioning them with quorvelan-render --input.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target qv_bank_table
build/tests/bank/qv_bank_table --input-file build/bank-input-tone.wav > docs/bank.md.tmp
mv docs/bank.md.tmp docs/bank.md
echo "wrote docs/bank.md"
