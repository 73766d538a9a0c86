#pragma once
// The process's memory as the soak benchmarks read it: the pages it keeps resident, and the bytes
// it holds from malloc (what it has not freed), in kilobytes.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace kb::bench {

inline long ResidentKilobytes() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

inline long HeldKilobytes() {
  return static_cast<long>(mallinfo2().uordblks / 1024);
}

}  // namespace kb::bench
