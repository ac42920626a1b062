// Time per URL to parse and serialize the mixed corpus in corpus.txt, and
// the time for 64 KiB and 1 MiB inputs of several shapes (equal bytes per
// second at both sizes means no quadratic step).

#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "url/url.h"

namespace {

// URL_BENCH_CORPUS has to be a string literal, since the error message is joined to it at compile
// time. Blank lines are dropped, so they don't count as URLs.
std::vector<std::string> load_corpus() {
  std::ifstream file(URL_BENCH_CORPUS);
  if (!file) throw std::runtime_error("cannot open " URL_BENCH_CORPUS);
  std::vector<std::string> urls;
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) urls.push_back(line);
  return urls;
}

void BM_ParseSerialize(benchmark::State& state) {
  const std::vector<std::string> corpus = load_corpus();
  std::size_t bytes = 0, rejected = 0;
  for (const auto& s : corpus) bytes += s.size();
  for (auto _ : state) {
    // Starting again at zero on each pass keeps the counter to one pass over the corpus, however
    // many iterations run.
    rejected = 0;
    for (const auto& s : corpus) {
      auto u = url::parse(s);
      if (u)
        benchmark::DoNotOptimize(u->href().data());
      else
        ++rejected;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["urls"] = static_cast<double>(corpus.size());
  state.counters["rejected"] = static_cast<double>(rejected);
}
BENCHMARK(BM_ParseSerialize);

// A large input of one shape, built for a size.
using Shape = std::string (*)(std::size_t);

// Adds whole units only, so the result can fall short of size: "a/../" for 65536 gives 13107
// units, 65535 bytes. The unit must not be empty, or the loop would never end.
std::string repeated(std::string_view unit, std::size_t size) {
  std::string out;
  while (out.size() + unit.size() <= size) out += unit;
  return out;
}

void run_large(benchmark::State& state, Shape shape) {
  const std::string input = shape(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto u = url::parse(input);
    if (!u)
      state.SkipWithError("the input did not parse");
    else
      benchmark::DoNotOptimize(u->href().data());
  }
  // Counts the input's real length, as prefixes and whole units make it differ from the size asked
  // for.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// The expression is pasted into a lambda whose parameter is n, so it must use that name. The
// second size is 16 times the first: linear work takes about 16 times as long, quadratic about
// 256.
#define LARGE_INPUT(name, expression)                                          \
  void BM_Large_##name(benchmark::State& state) {                              \
    run_large(state, [](std::size_t n) -> std::string { return expression; }); \
  }                                                                            \
  BENCHMARK(BM_Large_##name)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)

LARGE_INPUT(path, "https://x/" + std::string(n, 'a'));
LARGE_INPUT(query_to_encode, "https://x/?" + repeated("a b\"", n));
LARGE_INPUT(invalid_utf8, "https://x/" + std::string(n, '\xFF'));
// Each unit adds a segment and takes it away again, so the path stays short while the input grows.
LARGE_INPUT(dot_segments, "https://x/" + repeated("a/../", n));
LARGE_INPUT(userinfo_ats, "https://" + repeated("u@", n) + "h/");
LARGE_INPUT(ascii_host, "https://" + repeated("abc.", n) + "com/");
LARGE_INPUT(idna_host, "https://" + repeated("b\u00FCcher.", n) + "de/");
LARGE_INPUT(opaque_path, "data:text/plain," + repeated("x y", n));

}  // namespace

BENCHMARK_MAIN();
