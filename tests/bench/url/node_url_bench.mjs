// The same corpus through Node.js's built-in URL: ns per parse+serialize
// (new URL(s).href), the median of several rounds. Given the JSON output of
// url_bench, it also prints our figure and the ratio.
//   node node_url_bench.mjs CORPUS [URL_BENCH_JSON]
import { readFileSync } from "node:fs";

const [corpusPath, oursPath] = process.argv.slice(2);
const corpus = readFileSync(corpusPath, "utf8").split("\n").filter((line) => line.length > 0);

let rejected = 0;
for (const s of corpus) {
  try { new URL(s); } catch { rejected++; }
}

let sink = 0;
function round(repeats) {
  const start = process.hrtime.bigint();
  for (let r = 0; r < repeats; r++) {
    for (const s of corpus) sink += new URL(s).href.length;
  }
  return Number(process.hrtime.bigint() - start) / (repeats * corpus.length);
}

round(2000);  // warm-up: let the JIT settle
const rounds = [];
for (let i = 0; i < 7; i++) rounds.push(round(2000));
rounds.sort((a, b) => a - b);
const node = rounds[Math.floor(rounds.length / 2)];
console.log(`node ${process.version} URL: ${node.toFixed(0)} ns/URL (median of ${rounds.length} rounds, ` +
            `min ${rounds[0].toFixed(0)}, max ${rounds[rounds.length - 1].toFixed(0)}; ` +
            `${corpus.length} URLs, ${rejected} rejected)`);

if (oursPath) {
  const report = JSON.parse(readFileSync(oursPath, "utf8").replace(/\bNaN\b/g, "null"));
  const runs = report.benchmarks.filter((b) => b.run_name === "BM_ParseSerialize" && b.run_type === "iteration");
  const perUrl = runs.map((b) => 1e9 / b.items_per_second).sort((a, b) => a - b);
  const ours = perUrl[Math.floor(perUrl.length / 2)];
  console.log(`url library: ${ours.toFixed(0)} ns/URL (median of ${perUrl.length} runs)`);
  console.log(`ratio ours/node: ${(ours / node).toFixed(2)} (target: at most 0.50)`);
}
if (sink === 42) console.log("");  // keeps the work observable
