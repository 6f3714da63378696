/*
 * Reads processor time and machine load from /proc. process_cpu_ms takes fields 14 and 15 of
 * /proc/<pid>/stat (user and system time in clock ticks) and turns their sum into milliseconds;
 * load_average takes the first number of /proc/loadavg.
 */
#include "tools/frame_counter/process_cpu.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

double process_cpu_ms(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return -1;
    // The command name (field 2) is in brackets and may hold spaces; the
    // fields after its closing bracket start with field 3.
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long user = 0, system = 0;
    // Searching from the last bracket keeps a bracket or space inside the command name from
    // shifting the field count; if the line has fewer than 15 fields the stream fails and the
    // check below yields -1.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            user = std::stoull(field);
        else if (number == 15)
            system = std::stoull(field);
    }
    if (!fields)
        return -1;
    long ticks = sysconf(_SC_CLK_TCK);
    // Example: 250 ticks at 100 ticks per second give 2500 ms; 100 is used when sysconf reports no
    // tick rate.
    return static_cast<double>(user + system) * 1000.0 / static_cast<double>(ticks > 0 ? ticks : 100);
}

double load_average()
{
    double load = -1;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
    return load;
}
