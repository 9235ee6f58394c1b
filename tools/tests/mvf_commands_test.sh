#!/bin/sh
# imetool mvf and mvf-codes on worked examples, in hexadecimal code points.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

[ "$("$imetool" mvf unicode menksoft 1828 1820 1837 202F 1824 1828)" = "E2B1 E26C E325 E263 E292 E2B5" ]
[ "$("$imetool" mvf menksoft unicode "E2B1,E26C,E325,E263,E292,E2B5")" = "1828 1820 1837 202F 1824 1828" ]
[ "$("$imetool" mvf unicode menksoft U+FE13)" = "E238" ]
[ "$("$imetool" mvf unicode gb2010 1830 1820 1822 1828)" = "1830 1820 1822 1828" ]
printf 'w\tzz\tyy\n' > "$dir/table.tsv"
[ "$("$imetool" mvf --table "$dir/table.tsv" unicode gb2010 1830 1820 1822 1828)" = "1830 1820 1836 180B 1822 1828" ]
[ "$("$imetool" mvf unicode android 202F 1820)" = "202F 1820 180B" ]
[ "$("$imetool" mvf menksoft latin E2B3 E268)" = "na" ]
[ "$("$imetool" mvf-codes 182E 1823 1829 182D 1823 182F 20 1830 1820 1822 1828)" = "$(printf 'movgol monggol mongol mqngql mcngcl mcnggcl mqnggql\nsain sayin')" ]

if "$imetool" mvf unicode menksoft 18G 2> "$dir/err"; then exit 1; fi
grep -q 'hexadecimal code points' "$dir/err"
if "$imetool" mvf latin unicode 61 2> "$dir/err"; then exit 1; fi
grep -q 'FROM must be unicode or menksoft' "$dir/err"
if "$imetool" mvf --table "$dir/missing.tsv" unicode gb2010 1820 2> "$dir/err"; then exit 1; fi
grep -q 'cannot read the GB 2010 table' "$dir/err"
if "$imetool" mvf-codes 61 2> "$dir/err"; then exit 1; fi
grep -q 'no Latin codes' "$dir/err"
echo ok
