// The corpus through Node.js's built-in URL (new URL(s).href), timed the way
// url_bench times our parser: prints "<ns per URL> <URLs rejected>".
//   node node_url_bench.mjs CORPUS
import { readFileSync } from "node:fs";

const corpus = readFileSync(process.argv[2], "utf8").split("\n").filter((line) => line.length > 0);

let rejected = 0;
for (const s of corpus) {
  try { new URL(s); } catch { rejected++; }
}

let sink = 0;
function timePasses(passes) {
  const start = process.hrtime.bigint();
  for (let p = 0; p < passes; p++) {
    for (const s of corpus) sink += new URL(s).href.length;
  }
  return Number(process.hrtime.bigint() - start);
}

timePasses(3000);  // warm-up, so the JIT has settled
// About half a second of passes, as url_bench runs.
let passes = 1000;
let elapsed = timePasses(passes);
while (elapsed < 5e8) {
  passes *= 2;
  elapsed = timePasses(passes);
}
console.log(`${(elapsed / (passes * corpus.length)).toFixed(1)} ${rejected}`);
if (sink === 0) process.exitCode = 1;  // keeps the work observable
