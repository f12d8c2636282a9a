-- Text work written as ordinary code: numbers formatted with string.format from float
-- arithmetic and written into a fixed-width buffer by cutting and joining it; 10 rounds
-- of 1,000. Units are numbers formatted.
local function bench()
  local total = 0
  for round = 1, 10 do
    local buf = string.rep(" ", 800)
    local v = round
    for i = 1, 1000 do
      local w = i * 0.5
      v = v + w * 3 - i
      local s = string.format("%.2f", w)
      local p = ((i - 1) % 100) * 8 + 1
      buf = string.sub(buf, 1, p - 1) .. s .. string.sub(buf, p + #s)
    end
    total = total + v + string.byte(buf, 3) + #(string.match(buf, "^ *(.-) *$"))
  end
  return total
end
return bench, 10000
