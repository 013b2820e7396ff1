// vornstrip_core_latency: how far apart this machine's cores are. Two threads, each held to one
// core, pass a cache line back and forth; the one-way time of each pair of cores is printed as the
// least and the most over all pairs, and how many pairs answer about as fast as the fastest (the
// cores that share a cache). The stripper's threads hand buffers to one another, so a machine
// whose cores sit on different dies, which the system may not say (a virtual machine tells of one
// cache for all), pays for each line that crosses between dies, on the cores the scheduler picks.
//
// usage: vornstrip_core_latency
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr long ROUND_TRIPS = 20000;

alignas(64) std::atomic<long> BALL{0};

bool HOLD_TO_CORE(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

// The one-way time between `first` and `second` in nanoseconds; negative when either cannot be
// held to.
double ONE_WAY_NS(int first, int second) {
  BALL.store(0);
  std::atomic<bool> held{true};
  std::thread other([&] {
    if (!HOLD_TO_CORE(second)) held = false;
    for (long turn = 1; turn < 2 * ROUND_TRIPS; turn += 2) {
      while (BALL.load(std::memory_order_acquire) != turn) {
        if (!held) return;
      }
      BALL.store(turn + 1, std::memory_order_release);
    }
  });
  if (!HOLD_TO_CORE(first)) held = false;
  const auto start = std::chrono::steady_clock::now();
  for (long turn = 0; turn < 2 * ROUND_TRIPS && held; turn += 2) {
    while (BALL.load(std::memory_order_acquire) != turn) {
      if (!held) break;
    }
    BALL.store(turn + 1, std::memory_order_release);
  }
  const auto end = std::chrono::steady_clock::now();
  other.join();
  if (!held) return -1;
  return std::chrono::duration<double, std::nano>(end - start).count() / (2.0 * ROUND_TRIPS);
}

}  // namespace

int main() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  std::vector<int> cores;
  for (int core = 0; core < CPU_SETSIZE; ++core) {
    if (CPU_ISSET(core, &allowed)) cores.push_back(core);
  }
  if (cores.size() < 2) {
    std::printf("one core: no pair to measure\n");
    return 0;
  }
  std::vector<double> times;
  for (std::size_t i = 0; i < cores.size(); ++i) {
    for (std::size_t j = i + 1; j < cores.size(); ++j) {
      const double ns = ONE_WAY_NS(cores[i], cores[j]);
      if (ns >= 0) times.push_back(ns);
    }
  }
  if (times.empty()) return 1;
  const auto [least, most] = std::minmax_element(times.begin(), times.end());
  const long near =
      std::count_if(times.begin(), times.end(), [&](double ns) { return ns < 2 * *least; });
  std::printf(
      "one-way time between cores %.0f to %.0f ns; %ld of %zu pairs within twice the least\n",
      *least, *most, near, times.size());
  return 0;
}
