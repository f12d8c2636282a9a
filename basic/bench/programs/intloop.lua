-- An integer loop: units are loop turns.
local function bench()
  local s = 0
  for i = 1, 3000000 do
    s = (s + i * 7) % 1000003
  end
  return s
end
return bench, 3000000
