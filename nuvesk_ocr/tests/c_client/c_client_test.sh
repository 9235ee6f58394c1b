#!/bin/sh
# A C program linked with libnuvesk_ocr.so alone reads a PNG and a JPEG page
# of rendered text through the exported functions.
#   c_client_test.sh CLIENT PAGE_WRITER CHECK_SCRIPT PYTHON RES_DIR
set -eu
client="$1"
page_writer="$2"
check="$3"
python="$4"
res_dir="$5"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The client needs libnuvesk_ocr and nothing else of ours or of its
# dependencies (sanitizer builds add their runtimes).
needed=$(readelf -d "$client" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' |
  grep -v -e '^libasan' -e '^libubsan' -e '^libtsan' | sort | tr '\n' ' ')
test "$needed" = "libc.so.6 libnuvesk_ocr.so.1 " || { echo "client needs: $needed"; exit 1; }

"$page_writer" "$dir"
"$client" "$dir/output" "res_dir=$res_dir,language=chs,mode=multi_row" "$dir/page.png" "$dir/page.jpg" > /dev/null
"$python" "$check" "$dir/output" "$dir/lines.txt"
