-- String building by single characters to 10,000 characters, then scans with sub and
-- find; repeated 10 times. Units are characters appended.
local function bench()
  local s, count = "", 0
  for round = 1, 10 do
    s = ""
    for i = 1, 10000 do
      s = s .. string.char(65 + i % 26)
    end
    for i = 1, 10000 do
      if string.sub(s, i, i) == "Z" then count = count + 1 end
    end
    local p = 1
    while true do
      p = string.find(s, "XYZ", p, true)
      if not p then break end
      count = count + p
      p = p + 1
    end
  end
  return count + #s
end
return bench, 100000
