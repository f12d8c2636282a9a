// Writes financial.txt, the expectations of the financial built-ins, from the published
// spreadsheet-compatible implementation in the npm package @formulajs/formulajs.
// Each line: the function, its arguments (an array as values separated by commas), the
// expected result. NPV and IRR take every element of the array.
// Run: npm install --prefix /tmp/fjs @formulajs/formulajs
//      NODE_PATH=/tmp/fjs/node_modules node make_financial.cjs   (from this folder)
const fs = require("fs");
const path = require("path");
const F = require("@formulajs/formulajs");

const rows = [];
// A case whose reference value is an error (RATE without convergence) is left out.
const add = (name, args, value) => {
  if (value instanceof Error) return;
  if (typeof value !== "number" || !Number.isFinite(value)) throw new Error(`${name}(${args}) gave ${value}`);
  rows.push([name, ...args.map((a) => (Array.isArray(a) ? a.join(",") : String(a))), String(value)].join(" "));
};

const rates = [0.01, 0.05, 0.1, 0.0075, -0.02, 0.25];
const loans = [[12, 1000, 0], [36, 25000, 500], [360, 200000, 0], [5, -500, 100], [10, 0, 2000]];
for (const rate of rates) {
  for (const [nper, pv, fv] of loans) {
    for (const due of [0, 1]) {
      const pmt = F.PMT(rate, nper, pv, fv, due);
      add("PMT", [rate, nper, pv, fv, due], pmt);
      add("FV", [rate, nper, -100, pv, due], F.FV(rate, nper, -100, pv, due));
      add("PV", [rate, nper, -100, fv, due], F.PV(rate, nper, -100, fv, due));
      for (const per of [1, 2, Math.ceil(nper / 2), nper]) {
        add("IPMT", [rate, per, nper, pv, fv, due], F.IPMT(rate, per, nper, pv, fv, due));
        add("PPMT", [rate, per, nper, pv, fv, due], F.PPMT(rate, per, nper, pv, fv, due));
      }
      if (pv !== 0 && Math.abs(pmt) > 1e-9) add("RATE", [nper, pmt, pv, fv, due, 0.1], F.RATE(nper, pmt, pv, fv, due, 0.1));
    }
  }
}
const flows = [[-1000, 300, 400, 500], [-5000, 1000, 1500, 2000, 2500], [-100, 110], [-2000, 500, 500, 500, 500, 500, 500],
               [-10000, 3000, 4200, 6800], [-1500, 200, 300, 400, 500, 600]];
for (const values of flows) {
  for (const rate of [0.05, 0.1, 0.12]) add("NPV", [rate, values], F.NPV(rate, ...values));
  add("IRR", [values, 0.1], F.IRR(values, 0.1));
}
add("NPV", [0.1, [500]], F.NPV(0.1, 500));   // one element: the flow discounted once

fs.writeFileSync(path.join(__dirname, "financial.txt"), rows.join("\n") + "\n");
