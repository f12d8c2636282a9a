-- A record sort written as ordinary code: 5,000 records (tables with an integer and a
-- string field), Shell sorted by the integer, moving whole records. Units are records
-- filled and sorted.
local function bench()
  local tbl, seed, sum = {}, 12345, 0
  for i = 1, 5000 do
    seed = (seed * 1103 + 12345) % 65536
    tbl[i] = {id = seed, label = "n" .. tostring(seed)}
  end
  local gap = 1
  while gap < 5000 // 3 do gap = gap * 3 + 1 end
  while gap > 0 do
    for i = gap + 1, 5000 do
      local held = tbl[i]
      local j = i
      while j > gap do
        if tbl[j - gap].id <= held.id then break end
        tbl[j] = tbl[j - gap]
        j = j - gap
      end
      tbl[j] = held
    end
    gap = gap // 3
  end
  for i = 1, 5000, 7 do
    sum = sum + tbl[i].id * i + #tbl[i].label
  end
  return sum + 0.0
end
return bench, 5000
