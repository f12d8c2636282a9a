-- Runs one benchmark program under Lua: the file returns its bench function and units;
-- prints ns per unit and the result, on the last line. Timed as the Basic half times its
-- calls: five samples, each calling the function until 0.3 s of CPU time (os.clock) have
-- passed, and the fastest sample's time per call counts. With "printed" after the file,
-- each timed call prints the result as well, as the Basic half's printed form does.
local bench, units = dofile(arg[1])
if arg[2] == "printed" then
  local stored = bench
  bench = function()
    local value = stored()
    print(value)
    return value
  end
end
local samples, sampleSeconds = 5, 0.3
local best, result
local calls = 0
for sample = 1, samples do
  local start, made, spent = os.clock(), 0, 0
  repeat
    local value = bench()
    if result ~= nil and value ~= result then
      error(string.format("call %d gave %.10g after %.10g", calls + 1, value, result))
    end
    result = value
    calls = calls + 1
    made = made + 1
    spent = os.clock() - start
  until spent >= sampleSeconds
  local perCall = spent / made
  if best == nil or perCall < best then best = perCall end
end
print(string.format("%.3f %.10g", best * 1e9 / units, result))
