#pragma once
// The memory limits of Linux control groups that apply to this process.
#include <cstdint>

#include "common/datei.h"

// Bytes the memory limits of the process's control groups still leave: the
// least of limit minus use over its cgroup and every cgroup above it, in the
// cgroup v2 hierarchy (memory.max, memory.current) and in a cgroup v1 memory
// hierarchy (memory.limit_in_bytes, memory.usage_in_bytes). UINT64_MAX when no
// limit applies. `wurzel` is where the system's files are found ("/").
uint64_t cgroup_speicher_frei(const Pfad& wurzel);
