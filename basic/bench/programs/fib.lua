-- Naive recursive Fibonacci of 25. Units are calls (242,785).
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local function bench()
  return fib(25)
end
return bench, 242785
