#!/bin/sh
# Basic against Lua, the Lua half: runs each program's Lua version with lua5.4, compares
# its checksum with the Basic run's (basic_vs_lua.txt, written by basic_vs_lua_bench.exe
# just before) and prints the ratio Basic / Lua per program and their geometric mean.
programs=@KVVB_BENCH_PROGRAMS@
bench=@KVVB_BENCH_FOLDER@
[ -f basic_vs_lua.txt ] || { echo "basic_vs_lua.txt is missing: run basic_vs_lua_bench.exe first"; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed"; exit 1; }
status=0
rm -f basic_vs_lua.ratios
while read -r name basic checksum; do
  set -- $(lua5.4 "$bench/run_lua_program.lua" "$programs/$name.lua")
  lua=$1 luasum=$2
  if [ "$luasum" != "$checksum" ]; then
    echo "$name: checksum $checksum differs from Lua's $luasum"
    status=1
  fi
  ratio=$(awk -v b="$basic" -v l="$lua" 'BEGIN { printf "%.2f", b / l }')
  printf '%-10s basic %9.1f ns/unit  lua %9.1f ns/unit  ratio %s\n' "$name" "$basic" "$lua" "$ratio"
  echo "$ratio" >> basic_vs_lua.ratios
done < basic_vs_lua.txt
awk '{ s += log($1); n++ } END { if (n) printf "geometric mean ratio %.2f over %d programs\n", exp(s / n), n }' basic_vs_lua.ratios
rm -f basic_vs_lua.ratios
exit $status
