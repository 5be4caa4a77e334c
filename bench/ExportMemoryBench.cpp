// Peak memory of an export by its format: the A4 sales list sample with 2,500
// and 10,000 rows, rendered by tillreport to each output type in a process of
// its own, so each figure is that export's alone (peak resident set, from
// wait4).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Outcome of one child export. ok is set only when the child exited normally with status 0, so a
// failed exec (status 127) or a crash counts as failed. If fork or wait4 fails, the zero defaults
// stay in place.
struct Run {
    bool ok = false;
    long peakKb = 0;
    double seconds = 0;
};

// Day numbers spread evenly over 1..31 by 1 + i*31/rows: with 2,500 rows, i=0 gives 01 and i=2499
// gives 1+77469/2500 = 31. qty cycles 1..3 and amount 1.5..9.5, and every row except the first is
// prefixed with a comma.
std::string salesBody(int rows)
{
    std::string json = R"({"shop":"一号店","period":"2023-12-01 至 2023-12-31","sales":[)";
    for (int i = 0; i < rows; ++i) {
        char row[160];
        std::snprintf(row, sizeof row, R"(%s{"date":"2023-12-%02d","goods":"商品%d","qty":%d,"amount":%d.5})",
                      i ? "," : "", 1 + i * 31 / rows, i, 1 + i % 3, 1 + i % 9);
        json += row;
    }
    return json + "]}";
}

// Times one export in a child process. The child gets the template, the body file and the output
// path as its arguments, and wait4 reports that child's own resource use, not this process's.
Run render(const std::string& tool, const std::string& templatePath, const std::string& body, const std::string& out)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The tool's own reason, if any, stays on stderr; its pictures are not wanted.
        execl(tool.c_str(), tool.c_str(), templatePath.c_str(), body.c_str(), out.c_str(), static_cast<char*>(nullptr));
        // _exit instead of exit keeps the forked child from running the parent's atexit handlers
        // or flushing its copied stdio buffers.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    Run run;
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // On Linux ru_maxrss is in kilobytes, which is why main divides by 1024 to print MB.
        run.peakKb = usage.ru_maxrss;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

}  // namespace

int main()
{
    namespace fs = std::filesystem;
    const std::string tool = std::string(TILL_BINARY_DIR) + "/bin/tillreport";
    const std::string templatePath = std::string(TILL_SOURCE_DIR) + "/examples/templates/saleslist-a4.rmf";
    // The pid in the name keeps two runs at the same time from sharing or removing each other's
    // files.
    const fs::path work = fs::temp_directory_path() / ("bench_export_memory." + std::to_string(getpid()));
    fs::create_directories(work);
    // Set before any fork, so every child inherits it and renders without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::printf("%-6s %7s %12s %9s %12s\n", "format", "rows", "peak RSS MB", "seconds", "output MB");
    for (const int rows : {2500, 10000}) {
        const fs::path body = work / ("body" + std::to_string(rows) + ".json");
        // The body is written once per row count, and all seven formats read it.
        std::ofstream(body) << salesBody(rows);
        for (const char* extension : {"pdf", "tif", "png", "jpg", "html", "csv", "xlsx"}) {
            // Each format gets its own folder, so the size sum below covers only the files this
            // export left there.
            const fs::path folder = work / (std::string(extension) + std::to_string(rows));
            fs::create_directories(folder);
            const Run run = render(tool, templatePath, body.string(),
                                   (folder / (std::string("out.") + extension)).string());
            std::uintmax_t bytes = 0;
            for (const auto& file : fs::directory_iterator(folder))
                bytes += file.file_size();
            std::printf("%-6s %7d %12.1f %9.2f %12.1f%s\n", extension, rows, run.peakKb / 1024.0, run.seconds,
                        bytes / 1048576.0, run.ok ? "" : "  (failed)");
            // Each folder is removed right after it is measured, so disk use stays at one export's
            // output.
            fs::remove_all(folder);
        }
    }
    fs::remove_all(work);
    return 0;
}
