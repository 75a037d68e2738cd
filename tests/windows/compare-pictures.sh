#!/bin/sh
# Compares the Windows editor's pixels with the Linux panel's picture of the same level:
# compare-pictures.sh PICTURE REFERENCE WHAT LABEL
# WHAT names the two in a failure line, LABEL starts the line of figures. Anti-aliased edges may
# round the other way with the other C library's maths: one level of 255 in a channel is allowed,
# nothing more. compare prints the metric (exit 0 or 1, equal or not) or an error (exit 2); its
# exact numbers are checked before they are used. Exit 1 with a FAIL line when they differ more.
picture=$1 reference=$2 what=$3 label=$4
differ=$(compare -metric AE "$picture" "$reference" null: 2>&1)
largest=$(compare -metric PAE "$picture" "$reference" null: 2>&1)
case "$differ" in ''|*[!0-9.e+]*)
  echo "FAIL editor pixels: compare could not count the differing pixels of $what: $(echo "$differ" | head -n 1)"; exit 1 ;;
esac
case "${largest%% *}" in ''|*[!0-9.e+]*)
  echo "FAIL editor pixels: compare could not measure the largest difference of $what: $(echo "$largest" | head -n 1)"; exit 1 ;;
esac
largest=${largest%% *}
echo "$label: $differ pixels differ, largest channel difference $largest/65535"
if [ "${largest%.*}" -gt 257 ]; then
  echo "FAIL editor pixels: $what: largest channel difference $largest/65535, more than 257 (one level of 255), in $differ pixels"
  exit 1
fi
exit 0
