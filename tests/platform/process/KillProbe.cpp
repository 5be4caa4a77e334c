// A stand-in for the host executable in the process-ending test.
//   kill_probe sleep   — waits to be ended
//   kill_probe kill    — after a line on standard input, ends every process of its own executable
//   kill_probe args …  — prints its own arguments as the process table reads them, one a line

#include "platform/process/ProcessTable.h"

#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "args") == 0) {
        for (const auto& argument : process_table::ownArguments())
            std::cout << argument << "\n";
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "kill") == 0) {
        std::string line;
        std::getline(std::cin, line);
        process_table::KillProcessesOfExecutable(process_table::ownExecutable());
        return 3;  // never reached: the walk ends this process with code 0
    }
    sleep(60);
    return 4;
}
