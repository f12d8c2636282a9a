#!/bin/sh
# Basic against Lua, the Lua half: runs each program's Lua version with lua5.4 in the
# same form (stored or printed), compares its checksum with the Basic run's
# (basic_vs_lua.txt, written by basic_vs_lua_bench.exe just before) and prints the ratio
# Basic / Lua per program and, per form, their geometric mean.
programs=@KVVB_BENCH_PROGRAMS@
bench=@KVVB_BENCH_FOLDER@
[ -f basic_vs_lua.txt ] || { echo "basic_vs_lua.txt is missing: run basic_vs_lua_bench.exe first"; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed"; exit 1; }
status=0
rm -f basic_vs_lua.ratios
while read -r name form basic checksum; do
  set -- $(lua5.4 "$bench/run_lua_program.lua" "$programs/$name.lua" "$form" | tail -n 1)
  lua=$1 luasum=$2
  if [ "$luasum" != "$checksum" ]; then
    echo "$name ($form): checksum $checksum differs from Lua's $luasum"
    status=1
  fi
  ratio=$(awk -v b="$basic" -v l="$lua" 'BEGIN { printf "%.2f", b / l }')
  printf '%-10s %-7s basic %9.1f ns/unit  lua %9.1f ns/unit  ratio %s\n' "$name" "$form" "$basic" "$lua" "$ratio"
  echo "$form $ratio" >> basic_vs_lua.ratios
done < basic_vs_lua.txt
awk '{ s[$1] += log($2); n[$1]++ }
     END { for (f in n) printf "geometric mean ratio, %s: %.2f over %d programs\n", f, exp(s[f] / n[f]), n[f] }' \
  basic_vs_lua.ratios
rm -f basic_vs_lua.ratios
exit $status
