-- A parser written as ordinary code: a line of 2,000 fields built with tostring and ..,
-- walked field by field with find and sub, each field's key read with upper and sub and
-- its number with tonumber; repeated 5 times. Units are fields parsed.
local function bench()
  local text, total = "", 0
  for round = 1, 5 do
    text = ""
    for i = 1, 2000 do
      text = text .. "k" .. tostring(i * 7 + round) .. ","
    end
    local p = 1
    while true do
      local q = string.find(text, ",", p, true)
      if not q then break end
      local field = string.sub(text, p, q - 1)
      local key = string.upper(string.sub(field, 1, 1))
      if key == "K" then total = total + math.tointeger(string.sub(field, 2)) end
      p = q + 1
    end
  end
  return total + #text
end
return bench, 10000
