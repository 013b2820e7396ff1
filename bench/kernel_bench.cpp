// vornstrip_kernel_bench: the filter kernels and the line-end translation alone, in bytes per
// second, beside memcpy of the same buffer, on the corpus and on the two worst cases.
//
// usage: vornstrip_kernel_bench [--size=BYTES] [Google Benchmark flags]
// The inputs are BYTES long (default 256 MiB), made as bench/run.sh makes them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corpus.h"
#include "filter/line_ends.h"
#include "filter/strip_block.h"
#include "strip/strip_file.h"
#include "filter/strip_kernels.h"

namespace {

std::size_t INPUT_SIZE = 256u << 20;

// One input, kept for the whole run, and what the filter leaves of it.
struct BENCH_INPUT {
  INPUT_KIND kind;
  std::vector<unsigned char> bytes;
  std::vector<unsigned char> kept;  // the filtered blocks one after the other, without CR LF
  std::vector<int> kept_lengths;    // the filtered length of each 512-byte block
};

std::vector<BENCH_INPUT>& INPUTS() {
  static std::vector<BENCH_INPUT> inputs;
  return inputs;
}

// The copy floor: the whole buffer copied once per iteration, in the same 512-byte blocks the
// kernels go through.
void BENCH_MEMCPY(benchmark::State& state, const BENCH_INPUT* input) {
  std::vector<unsigned char> work(input->bytes.size());
  for (auto _ : state) {
    for (std::size_t at = 0; at < work.size(); at += STRIP_BLOCK_SIZE) {
      const std::size_t length = std::min<std::size_t>(STRIP_BLOCK_SIZE, work.size() - at);
      std::memcpy(work.data() + at, input->bytes.data() + at, length);
    }
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * work.size()));
}

// A kernel over the whole buffer in 512-byte blocks, in place; the buffer is restored from the
// input between iterations, off the clock.
void BENCH_KERNEL(benchmark::State& state, const BENCH_INPUT* input, STRIP_KERNEL kernel) {
  std::vector<unsigned char> work(input->bytes.size());
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), input->bytes.data(), work.size());
    state.ResumeTiming();
    int advance_delete = 0;
    long kept = 0;
    for (std::size_t at = 0; at < work.size(); at += STRIP_BLOCK_SIZE) {
      const int length =
          static_cast<int>(std::min<std::size_t>(STRIP_BLOCK_SIZE, work.size() - at));
      kept += kernel.function(work.data() + at, length, advance_delete);
    }
    benchmark::DoNotOptimize(kept);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * work.size()));
}

// A line-end translation of the filtered blocks, one call per block as the output layer makes
// them, into a buffer with room for every byte doubled.
void BENCH_CR_LF(benchmark::State& state, const BENCH_INPUT* input, LINE_END_VERSION version) {
  std::vector<unsigned char> out(2 * input->kept.size() + 64);
  for (auto _ : state) {
    unsigned char* at = out.data();
    const unsigned char* from = input->kept.data();
    for (int length : input->kept_lengths) {
      at = version.function(at, from, static_cast<std::size_t>(length));
      from += length;
    }
    benchmark::DoNotOptimize(at);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->kept.size()));
}

// Reads --size=BYTES and removes it from the arguments Google Benchmark sees.
bool TAKE_SIZE(int& argc, char** argv) {
  int kept = 1;
  for (int at = 1; at < argc; ++at) {
    if (std::strncmp(argv[at], "--size=", 7) == 0) {
      char* end = nullptr;
      INPUT_SIZE = std::strtoull(argv[at] + 7, &end, 10);
      if (*end != '\0' || INPUT_SIZE == 0) return false;
    } else {
      argv[kept++] = argv[at];
    }
  }
  argc = kept;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!TAKE_SIZE(argc, argv)) {
    std::fprintf(stderr, "vornstrip_kernel_bench: --size wants a positive number of bytes\n");
    return 2;
  }
  for (INPUT_KIND kind : {INPUT_KIND::CORPUS, INPUT_KIND::ALL_01, INPUT_KIND::ALL_03}) {
    BENCH_INPUT input{kind, MAKE_INPUT(kind, INPUT_SIZE), {}, {}};
    std::vector<unsigned char> block(STRIP_BLOCK_SIZE);
    int advance_delete = 0;
    for (std::size_t at = 0; at < input.bytes.size(); at += STRIP_BLOCK_SIZE) {
      const int length =
          static_cast<int>(std::min<std::size_t>(STRIP_BLOCK_SIZE, input.bytes.size() - at));
      std::memcpy(block.data(), input.bytes.data() + at, static_cast<std::size_t>(length));
      const int left = STRIP_BLOCK_SCALAR(block.data(), length, advance_delete);
      input.kept.insert(input.kept.end(), block.begin(), block.begin() + left);
      input.kept_lengths.push_back(left);
    }
    INPUTS().push_back(std::move(input));
  }

  for (const BENCH_INPUT& input : INPUTS()) {
    const std::string name = INPUT_NAME(input.kind);
    benchmark::RegisterBenchmark(("memcpy/" + name).c_str(), BENCH_MEMCPY, &input)
        ->Unit(benchmark::kMillisecond);
    for (const STRIP_KERNEL& kernel : STRIP_KERNELS()) {
      benchmark::RegisterBenchmark(("strip_block/" + std::string(kernel.name) + "/" + name).c_str(),
                                   BENCH_KERNEL, &input, kernel)
          ->Unit(benchmark::kMillisecond);
    }
  }
  // Only the corpus leaves bytes to translate; the worst cases leave none.
  for (const LINE_END_VERSION& version : LINE_END_VERSIONS()) {
    benchmark::RegisterBenchmark(("cr_lf/" + std::string(version.name) + "/corpus").c_str(),
                                 BENCH_CR_LF, &INPUTS().front(), version)
        ->Unit(benchmark::kMillisecond);
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
