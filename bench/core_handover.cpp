// What it costs two processors to work on the same memory in turn, as the
// multi-core device's threads do when one draws rows of a surface that the
// other drew or read a moment before: a buffer read and rewritten (each 64-bit
// word incremented, as a blend reads and writes a pixel) by the first two
// processors the program may run on, taking turns, against the same passes
// made by one of them alone. Independent work that shares nothing scales with
// the processors; this is the part that does not, and on a virtual machine it
// moves with where the host runs the two processors.
//
//   bench_core_handover [passes]   # 400
//
// Prints, for each buffer size, the passes per second alone and in turn, and
// their ratio (1.00: handing memory over costs nothing).
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The first `count` processors of the ones this program may run on, or fewer.
std::vector<int> allowedProcessors(int count) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  std::vector<int> out;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return out;
  for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(out.size()) < count; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) out.push_back(cpu);
  }
  return out;
}

bool pinTo(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
}

// One pass over the buffer: every word read and written back incremented.
void pass(std::vector<uint64_t>& words) {
  for (uint64_t& w : words) w += 1;
}

// Seconds for `passes` passes by this thread alone.
double alone(std::vector<uint64_t>& words, int passes) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < passes; ++i) pass(words);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds for `passes` (even) passes made in turn by this thread (on `first`) and a
// second one on `second`: pass i by the first when i is even. The turn is
// handed over through one atomic word, spinning, so that no sleep or wake-up
// is counted, only the memory moving.
double inTurn(std::vector<uint64_t>& words, int passes, int first, int second) {
  std::atomic<int> turn{0};
  std::thread other([&] {
    pinTo(second);
    for (int i = 1; i < passes; i += 2) {
      while (turn.load(std::memory_order_acquire) != i) {
      }
      pass(words);
      turn.store(i + 1, std::memory_order_release);
    }
  });
  pinTo(first);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < passes; i += 2) {
    while (turn.load(std::memory_order_acquire) != i) {
    }
    pass(words);
    turn.store(i + 1, std::memory_order_release);
  }
  while (turn.load(std::memory_order_acquire) != passes) {
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  other.join();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int passes = 400;
  if (argc > 1) {
    char* end = nullptr;
    long value = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || value < 2 || value > 1000000) {
      std::fprintf(stderr, "bench_core_handover: passes must be a whole number from 2 to 1000000, not '%s'\n", argv[1]);
      return 2;
    }
    passes = static_cast<int>(value);
  }
  passes += passes % 2;  // each thread makes the same number
  const std::vector<int> cpus = allowedProcessors(2);
  if (cpus.size() < 2) {
    std::fprintf(stderr, "bench_core_handover: this program may run on one processor only; nothing to hand over\n");
    return 2;
  }
  std::printf("core handover: processors %d and %d, %d passes a size\n", cpus[0], cpus[1], passes);
  std::printf("%-8s %14s %14s %8s\n", "buffer", "alone", "in turn", "ratio");
  for (size_t kib : {256u, 1024u, 4096u}) {
    std::vector<uint64_t> words(kib * 1024 / sizeof(uint64_t), 0);
    pinTo(cpus[0]);
    pass(words);  // the pages are there before anything is timed
    const double one = alone(words, passes);
    const double two = inTurn(words, passes, cpus[0], cpus[1]);
    std::printf("%5zu KiB %10.0f p/s %10.0f p/s %8.2f\n", kib, passes / one, passes / two, one / two);
  }
  return 0;
}
