-- A floating-point loop: units are loop turns.
local function bench()
  local x = 0.0
  for d = 1.0, 1000000.0 do
    x = x + 1 / (d * d) + math.sqrt(d) * 0.000001
  end
  return x
end
return bench, 1000000
