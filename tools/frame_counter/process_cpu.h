// Processor time of a process (all its threads), read from /proc, so the
// counter can tell how much of the machine the watched program used.
#pragma once

#include <sys/types.h>

// User plus system time of pid in milliseconds; -1 when it cannot be read
// (no such process).
double process_cpu_ms(pid_t pid);

// The one-minute load average of the machine; -1 when unknown.
double load_average();
