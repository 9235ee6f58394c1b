#!/bin/sh
# Writes a small Chinese folder with imetool and runs the C owner program
# over it.
set -eu
imetool="$1"
program="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

mkdir "$dir/zh"
printf '中\t20\n国\t15\n中国\t30\n人\t25\n中国人\t12\n我\t50\n们\t10\n我们\t40\n是\t60\n时\t30\n时间\t40\n事件\t36\n事\t20\n间\t5\n件\t5\n' \
  > "$dir/zh/words.tsv"
"$imetool" imlx-make --lang zh "$dir/zh/words.tsv" "$dir/zh/zh.imlx" > /dev/null
printf "中\tzhong\n国\tguo\n中国\tzhong'guo\n人\tren\n中国人\tzhong'guo'ren\n我\two\n们\tmen\n我们\two'men\n是\tshi\n时\tshi\n时间\tshi'jian\n事件\tshi'jian\n事\tshi\n间\tjian\n件\tjian\n" \
  > "$dir/zh/zh_translit.tsv"
printf '中\tzhong\t5\n国\tguo\t5\n人\tren\t5\n我\two\t5\n们\tmen\t5\n是\tshi\t5\n时\tshi\t4\n事\tshi\t3\n间\tjian\t5\n件\tjian\t4\n' > "$dir/zh/zh_reading.tsv"

"$program" "$dir"
