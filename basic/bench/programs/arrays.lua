-- A 30,000-element array filled and summed 20 times. Units are element visits.
local function bench()
  local a, sum = {}, 0
  for round = 1, 20 do
    for i = 1, 30000 do
      a[i] = (i * round) % 1000
    end
    for i = 1, 30000 do
      sum = sum + a[i]
    end
  end
  return sum
end
return bench, 1200000
