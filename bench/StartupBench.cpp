// Start-up of the till host against a bare Qt WebEngine window on the same
// page in the same run: the time from process start until the demo page has
// written its first console messages (its load handler writes them and then
// asks for its feature list, which is what this program sees), and the memory
// of the program and all its engine processes once the page has settled
// (proportional set size, so libraries shared between processes count once).

#include "BenchRatio.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Used to pass this program's own environment on to each spawned program.
extern char** environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// kRounds counts only the measured rounds; main adds one warm-up round on top. kSettle is how long
// a program runs after the page asks for its features before its memory is read.
constexpr int kRounds = 5;
constexpr auto kSettle = std::chrono::seconds(4);

// If the file cannot be opened, nothing is copied and the result is an empty string. This matters
// for /proc entries of processes that end between listing and reading.
std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The demo page as the demo service serves it, and the moment it asks for its features.
class DemoPageServer {
public:
    // Serves index.html at the start address and a JSON array of the sorted .js names in features/
    // (a.js and b.js give ["a.js","b.js"]). It also answers the self-check with "ok" and serves
    // the folder's other files as they are. The constructor spins until the listener runs, so the
    // address is served before any program is started.
    explicit DemoPageServer(const fs::path& pageFolder)
    {
        const std::string index = readWhole(pageFolder / "index.html");
        std::string features = "[";
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(pageFolder / "features"))
            if (entry.path().extension() == ".js")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (size_t i = 0; i < names.size(); ++i)
            features += (i ? ",\"" : "\"") + names[i] + "\"";
        features += "]";
        server_.Get("/pos_az.php", [index](const httplib::Request&, httplib::Response& res) {
            res.set_content(index, "text/html; charset=utf-8");
        });
        // Only the first request after reset() is recorded, so later requests in the same run do
        // not move askedAt_. The time is taken on the server thread when the request arrives.
        server_.Get("/features/index.json", [this, features](const httplib::Request&, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!asked_) {
                    asked_ = true;
                    askedAt_ = Clock::now();
                }
            }
            // The waiter is notified after the lock is released and before the response is
            // written, so the moment it sees excludes sending the list.
            changed_.notify_all();
            res.set_content(features, "application/json");
        });
        server_.Post("/selfcheck",
                     [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        server_.set_mount_point("/", pageFolder.string());
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() must come before join(), because listen_after_bind blocks until the server stops.
    ~DemoPageServer()
    {
        server_.stop();
        thread_.join();
    }

    std::string startAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/pos_az.php?V=20230605"; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Called before each spawn, so a request left over from the previous program is not counted.
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        asked_ = false;
    }
    // When the page asked for its features, or nothing within the limit.
    bool waitAsked(Clock::time_point& at)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits at most 60 s. On a timeout it returns false and leaves `at` unchanged.
        if (!changed_.wait_for(lock, std::chrono::seconds(60), [this] { return asked_; }))
            return false;
        at = askedAt_;
        return true;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false;
    Clock::time_point askedAt_;
};

// Proportional set size of `pid` and every process below it, in KB.
long treePssKb(pid_t root)
{
    // Maps every numeric /proc entry to its parent pid. The stat line is read after the last ')',
    // because the command name in parentheses may itself contain spaces or ')'. The +2 skips ") ",
    // and the next two fields are the state and the parent pid.
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat = readWhole(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        parents[std::stoi(name)] = parent;
    }
    long total = 0;
    for (const auto& [pid, parent] : parents) {
        bool below = pid == root;
        // Walks up the parent chain until it reaches root, pid 1, or a pid missing from the map,
        // which yields 0 and ends the walk.
        for (pid_t p = parent; !below && p > 1; p = parents.count(p) ? parents[p] : 0)
            below = p == root;
        if (!below)
            continue;
        // Only the line starting exactly with "Pss:" counts; lines such as "Pss_Anon:" do not.
        // atol skips the spaces before the kB value. A process that ended meanwhile reads as empty
        // and adds nothing.
        std::istringstream rollup(readWhole("/proc/" + std::to_string(pid) + "/smaps_rollup"));
        for (std::string line; std::getline(rollup, line);)
            if (line.rfind("Pss:", 0) == 0)
                total += std::atol(line.c_str() + 4);
    }
    return total;
}

// A seconds value of -1 means the program never started or never asked for its features within the
// limit; pssKb then stays 0.
struct Sample {
    double seconds = -1;
    long pssKb = 0;
};

// The child gets this program's environment followed by extraEnv. posix_spawn is given args[0] as
// a path, with no PATH search. The clock starts just before the spawn, so the time covers process
// start-up, page load and the page's feature request.
Sample runOnce(DemoPageServer& server, const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv)
{
    server.reset();
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> args, env;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : envStrings)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    Sample sample;
    pid_t pid = 0;
    const Clock::time_point started = Clock::now();
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0)
        return sample;
    Clock::time_point asked;
    if (server.waitAsked(asked)) {
        sample.seconds = std::chrono::duration<double>(asked - started).count();
        std::this_thread::sleep_for(kSettle);
        sample.pssKb = treePssKb(pid);
    }
    // The program is stopped and reaped even when it never asked. On a spawn failure this step is
    // skipped and nothing is killed.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the engine's helpers end with it
    return sample;
}

// Sorts a copy and takes the upper middle for even sizes, so 5 rounds use index 2. The vector must
// not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main()
{
    const fs::path source = TILL_SOURCE_DIR;
    const fs::path binary = TILL_BINARY_DIR;
    DemoPageServer server(source / "examples" / "demo-page");

    // The host reads pos.ini beside its executable, so it runs from a folder of its own.
    const fs::path work = fs::temp_directory_path() / ("tillhost-startup-bench-" + std::to_string(getpid()));
    // The host's TMPDIR and registry point into this folder, so their files stay out of the system
    // and are removed together with it at the end.
    fs::create_directories(work / "tmp");
    fs::permissions(work / "tmp", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(binary / "bin" / "tillhost", work / "tillhost", fs::copy_options::overwrite_existing);
    // The section and key names are written as raw bytes. The lines end in CRLF: the first key
    // holds the start address, the second the server's base address.
    std::ofstream(work / "pos.ini", std::ios::binary)
        << "[\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3]\r\n"  // 系统设置
        << "url=" << server.startAddress() << "\r\n"
        << "\xB7\xFE\xCE\xF1\xB5\xD8\xD6\xB7=" << server.base() << "\r\n";  // 服务地址
    const std::vector<std::string> hostEnv = {"TMPDIR=" + (work / "tmp").string(),
                                              "TILLHOST_REGISTRY=" + (work / "registry.db").string()};

    std::vector<double> hostSeconds, bareSeconds, hostPss, barePss;
    // Each round runs the bare browser and then the host against the same server. The first round
    // is discarded. Any failure removes the work folder and exits with 1.
    for (int round = 0; round < kRounds + 1; ++round) {  // the first round warms the disk caches
        const Sample bare = runOnce(server, {(binary / "bench" / "bare_browser").string(), server.startAddress()}, {});
        const Sample host = runOnce(server, {(work / "tillhost").string()}, hostEnv);
        if (bare.seconds < 0 || host.seconds < 0) {
            std::fprintf(stderr, "start-up: a program did not load the page within 60 s\n");
            fs::remove_all(work);
            return 1;
        }
        if (round == 0)
            continue;
        bareSeconds.push_back(bare.seconds);
        hostSeconds.push_back(host.seconds);
        barePss.push_back(double(bare.pssKb));
        hostPss.push_back(double(host.pssKb));
    }
    fs::remove_all(work);

    std::printf("start-up on the demo page, median of %d rounds\n", kRounds);
    std::printf("  bare QWebEngineView: %7.0f ms to the first console message, %7.1f MB after the page settled\n",
                median(bareSeconds) * 1e3, median(barePss) / 1024);
    std::printf("  till host:           %7.0f ms to the first console message, %7.1f MB after the page settled\n",
                median(hostSeconds) * 1e3, median(hostPss) / 1024);
    // Both ratios divide medians taken over separate lists, not per-round ratios. Only the memory
    // ratio is handed to reportRatio.
    std::printf("  ratio host / bare: time %.2f, memory %.2f\n", median(hostSeconds) / median(bareSeconds),
                median(hostPss) / median(barePss));
    bench::reportRatio("startup_memory", median(hostPss) / median(barePss));
    return 0;
}
