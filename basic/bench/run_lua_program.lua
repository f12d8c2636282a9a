-- Runs one benchmark program under Lua: the file returns its bench function and units;
-- prints ns per unit (CPU time of the fastest of five calls, as the Basic half takes)
-- and the result, on the last line. With "printed" after the file, each timed call
-- prints the result as well, as the Basic half's printed form does.
local bench, units = dofile(arg[1])
if arg[2] == "printed" then
  local stored = bench
  bench = function()
    local value = stored()
    print(value)
    return value
  end
end
local best, result
for call = 1, 5 do
  local start = os.clock()
  local value = bench()
  local seconds = os.clock() - start
  if result ~= nil and value ~= result then
    error(string.format("call %d gave %.10g after %.10g", call, value, result))
  end
  result = value
  if best == nil or seconds < best then best = seconds end
end
print(string.format("%.3f %.10g", best * 1e9 / units, result))
