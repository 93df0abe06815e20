#!/bin/sh
# Makes the fixtures of this folder again; see README.md.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$here/storedforms"
cobc -x -fbinary-size=1--8 -fbinary-byteorder=big-endian -fsign=ASCII -o "$work/ascii" numbers.cob
cobc -x -fbinary-size=1--8 -fbinary-byteorder=big-endian -fsign=EBCDIC -o "$work/ebcdic" numbers.cob
"$work/ascii" cobol-ascii.bin
"$work/ebcdic" cobol-ebcdic.bin
fpc -o"$work/real48" -FE"$work" real48.pas > /dev/null
"$work/real48" pascal-real48.bin
python3 ieee.py python-ieee.bin
ssconvert serials.csv.in gnumeric-serials.csv 2> /dev/null
cd "$here/worksheets"
python3 worksheets.py
(cd "$here/transactions" && python3 transactions.py)
for f in rowmajor colmajor markers; do
  ssconvert -I Gnumeric_lotus:lotus "$f.wk1" "gnumeric-$f.csv" 2> /dev/null
done
