-- Runs one benchmark program under Lua: the file returns its bench function and units;
-- prints ns per unit (CPU time of the call) and the result.
local bench, units = dofile(arg[1])
local start = os.clock()
local result = bench()
local seconds = os.clock() - start
print(string.format("%.3f %.10g", seconds * 1e9 / units, result))
