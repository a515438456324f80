// The Linux edition's picture loading at scale: every file of a folder goes through the game's
// own loading code (gtk/decoder_process.h: the file rules, the header check, the confined
// decoder, the answer's check), in a worker process that stands for the game and that a
// supervisor restarts after a crash or a hang, so that one file's fault is recorded with that
// file and the run goes on.
//   tarvel_linux_loader_scale mutate <seed folder> <out folder> <count> <seed>
//   tarvel_linux_loader_scale run <folder> <results.tsv> <findings folder>
//   tarvel_linux_loader_scale scale <seed folder> <regressions folder> <out folder> <count> <seed>
//                                   <results.tsv> <findings folder>
//       the damaged copies, the seeds themselves and the kept regression cases, then the run
//   tarvel_linux_loader_scale worker <folder> <first index>   (started by run)
// A crash or hang of the worker, a file left in its temporary folder, open files or resident
// memory that grow beyond their bounds are faults: the file is copied into the findings folder
// and the exit code is 1.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glib.h>

#include "gtk/decoder_process.h"
#include "picture_mutations.h"

// Far beyond the decoder's own wall-clock limit: a load that has not ended by then hangs the game.
const int HANG_SECONDS = 30;
// What the worker's resident memory may grow by over its first file's, and its open files.
const long RESIDENT_GROWTH_BOUND_KB = 64 * 1024;
const int OPEN_FILES_GROWTH_BOUND = 4;

static std::vector<std::string> FilesOf(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        struct stat about;
        if (stat((folder + "/" + entry->d_name).c_str(), &about) == 0 && S_ISREG(about.st_mode)) {
            names.push_back(entry->d_name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

static int MutateFolder(const std::string& seeds, const std::string& out, unsigned count, unsigned seed)
{
    std::vector<Bytes> pictures;
    std::vector<std::string> stems;
    for (const std::string& name : FilesOf(seeds)) {
        Bytes bytes;
        if (ReadBytes(seeds + "/" + name, &bytes) && !bytes.empty()) {
            pictures.push_back(bytes);
            stems.push_back(name);
        }
    }
    if (pictures.empty()) {
        fprintf(stderr, "no seed pictures in %s\n", seeds.c_str());
        return 2;
    }
    g_mkdir_with_parents(out.c_str(), 0755);
    for (const std::string& old : FilesOf(out)) unlink((out + "/" + old).c_str());
    for (unsigned i = 0; i < count; ++i) {
        Bytes bytes;
        std::string name;
        const size_t which = MutateNth(pictures, seed, i, &bytes, &name);
        if (!WriteBytes(out + "/" + name + stems[which], bytes)) {
            fprintf(stderr, "cannot write %s\n", name.c_str());
            return 2;
        }
    }
    printf("mutate: %u files from %u seed pictures, seed %u\n", count, static_cast<unsigned>(pictures.size()), seed);
    return 0;
}

// ---- The worker: the game's loading code, one file after another --------------------------

static long ResidentKb()
{
    long kb = 0;
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    char line[256];
    while (fgets(line, sizeof line, status) != nullptr) {
        if (strncmp(line, "VmRSS:", 6) == 0) kb = atol(line + 6);
    }
    fclose(status);
    return kb;
}

static int CountEntries(const char* folder)
{
    DIR* dir = opendir(folder);
    if (dir == nullptr) return -1;
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) ++count;
    }
    closedir(dir);
    return count;
}

static bool loadEnded;
static int loadedWidth;
static int loadedHeight;

static void OnLoadEnded(int, cairo_surface_t* picture)
{
    loadEnded = true;
    loadedWidth = picture != nullptr ? cairo_image_surface_get_width(picture) : 0;
    loadedHeight = picture != nullptr ? cairo_image_surface_get_height(picture) : 0;
    if (picture != nullptr) cairo_surface_destroy(picture);
}

static int Worker(const std::string& folder, size_t first)
{
    std::vector<std::string> names = FilesOf(folder);
    const char* temporary = g_get_tmp_dir();
    for (size_t i = first; i < names.size(); ++i) {
        printf("begin\t%zu\n", i);
        fflush(stdout);
        const gint64 started = g_get_monotonic_time();
        loadEnded = false;
        StartPictureDecode((folder + "/" + names[i]).c_str(), static_cast<int>(i), OnLoadEnded);
        while (!loadEnded) g_main_context_iteration(nullptr, TRUE);
        const long ms = static_cast<long>((g_get_monotonic_time() - started) / 1000);
        printf("end\t%zu\t%s\t%d\t%d\t%ld\t%ld\t%d\t%d\n", i, loadedWidth > 0 ? "loaded" : "refused", loadedWidth,
               loadedHeight, ms, ResidentKb(), CountEntries("/proc/self/fd"), CountEntries(temporary));
        fflush(stdout);
    }
    return 0;
}

// ---- The supervisor ------------------------------------------------------------------------

struct WorkerProcess {
    pid_t pid;
    FILE* lines;
};

static bool StartWorker(const char* self, const std::string& folder, size_t first, WorkerProcess* worker)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        const std::string index = std::to_string(first);
        execl(self, self, "worker", folder.c_str(), index.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    worker->pid = pid;
    worker->lines = fdopen(pipeFds[0], "r");
    return worker->lines != nullptr;
}

static void StopWorker(WorkerProcess* worker)
{
    kill(worker->pid, SIGKILL);
    waitpid(worker->pid, nullptr, 0);
    fclose(worker->lines);
}

// The next line within the time, or false at its end or when the time ran out (timedOut).
static bool NextLine(WorkerProcess* worker, int seconds, std::string* line, bool* timedOut)
{
    *timedOut = false;
    line->clear();
    const int fd = fileno(worker->lines);
    while (true) {
        struct pollfd wait = {fd, POLLIN, 0};
        const int ready = poll(&wait, 1, seconds * 1000);
        if (ready == 0) {
            *timedOut = true;
            return false;
        }
        if (ready < 0 && errno == EINTR) continue;
        char c;
        const ssize_t got = read(fd, &c, 1);
        if (got <= 0) return false;
        if (c == '\n') return true;
        line->push_back(c);
    }
}

static std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    while (true) {
        const size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return fields;
        at = tab + 1;
    }
}

struct Tally {
    unsigned files, loaded, refused, crashes, hangs, leftovers;
    long growthKb;
    int fdGrowth;
    long slowestMs;
    long loadedMs;
};

static void KeepFinding(const std::string& folder, const std::string& findings, const std::string& name)
{
    Bytes bytes;
    g_mkdir_with_parents(findings.c_str(), 0755);
    if (ReadBytes(folder + "/" + name, &bytes)) WriteBytes(findings + "/" + name, bytes);
}

static int Supervise(const char* self, const std::string& folder, const std::string& resultsPath,
                     const std::string& findings)
{
    std::vector<std::string> names = FilesOf(folder);
    FILE* results = fopen(resultsPath.c_str(), "w");
    if (results == nullptr) return 2;
    fprintf(results, "index\tfile\tformat\tbytes\toutcome\twidth\theight\tms\n");
    Tally t = {};
    size_t next = 0;
    while (next < names.size()) {
        WorkerProcess worker;
        if (!StartWorker(self, folder, next, &worker)) return 2;
        long baseKb = -1;
        int baseFds = -1;
        size_t current = next;
        bool begun = false;
        std::string line;
        bool timedOut = false;
        while (NextLine(&worker, HANG_SECONDS, &line, &timedOut)) {
            std::vector<std::string> f = Fields(line);
            if (f[0] == "begin" && f.size() == 2) {
                current = strtoul(f[1].c_str(), nullptr, 10);
                begun = true;
                continue;
            }
            if (f[0] != "end" || f.size() != 9) continue;
            begun = false;
            next = current + 1;
            ++t.files;
            const bool loaded = f[2] == "loaded";
            ++(loaded ? t.loaded : t.refused);
            const long ms = atol(f[5].c_str());
            const long kb = atol(f[6].c_str());
            const int fds = atoi(f[7].c_str());
            t.slowestMs = std::max(t.slowestMs, ms);
            if (loaded) t.loadedMs += ms;
            // The first file's figures are the worker's own: its later growth is the loads'.
            if (baseKb < 0) {
                baseKb = kb;
                baseFds = fds;
            }
            t.growthKb = std::max(t.growthKb, kb - baseKb);
            t.fdGrowth = std::max(t.fdGrowth, fds - baseFds);
            Bytes bytes;
            ReadBytes(folder + "/" + names[current], &bytes);
            fprintf(results, "%zu\t%s\t%s\t%zu\t%s\t%s\t%s\t%ld\n", current, names[current].c_str(), FormatOf(bytes),
                    bytes.size(), f[2].c_str(), f[3].c_str(), f[4].c_str(), ms);
            if (atoi(f[8].c_str()) != 0) {
                ++t.leftovers;
                fprintf(results, "%zu\t%s\tleft a file in the temporary folder\n", current, names[current].c_str());
                KeepFinding(folder, findings, names[current]);
                break;
            }
            if (kb - baseKb > RESIDENT_GROWTH_BOUND_KB || fds - baseFds > OPEN_FILES_GROWTH_BOUND) {
                KeepFinding(folder, findings, names[current]);
            }
        }
        StopWorker(&worker);
        if (begun) {
            ++t.files;
            ++(timedOut ? t.hangs : t.crashes);
            fprintf(results, "%zu\t%s\t-\t-\t%s\n", current, names[current].c_str(), timedOut ? "hang" : "crash");
            KeepFinding(folder, findings, names[current]);
            next = current + 1;
        } else if (next < names.size() && t.leftovers == 0 && !timedOut) {
            // The worker ended between files: a fault of its own.
            ++t.crashes;
            next = current + 1;
        }
        if (t.leftovers > 0) {
            next = std::max(next, current + 1);
        }
    }
    fclose(results);
    const bool good = t.crashes == 0 && t.hangs == 0 && t.leftovers == 0 && t.growthKb <= RESIDENT_GROWTH_BOUND_KB &&
                      t.fdGrowth <= OPEN_FILES_GROWTH_BOUND;
    printf(
        "loader at scale (linux): %u files, %u loaded, %u refused, %u crashes, %u hangs, %u left files behind; "
        "resident memory grew at most %.1f MB (bound %ld MB), open files at most %d (bound %d); slowest load %ld ms, "
        "loads that decoded %.1f ms on average: %s\n",
        t.files, t.loaded, t.refused, t.crashes, t.hangs, t.leftovers, t.growthKb / 1024.0,
        RESIDENT_GROWTH_BOUND_KB / 1024, t.fdGrowth, OPEN_FILES_GROWTH_BOUND, t.slowestMs,
        t.loaded > 0 ? static_cast<double>(t.loadedMs) / t.loaded : 0.0, good ? "passed" : "FAILED");
    return good ? 0 : 1;
}

static int Scale(const char* self, char** argv)
{
    const std::string out = argv[4];
    const int made =
        MutateFolder(argv[2], out, static_cast<unsigned>(atol(argv[5])), static_cast<unsigned>(atol(argv[6])));
    if (made != 0) return made;
    // The seed pictures themselves and the kept regression cases join the damaged files.
    for (const std::string& name : FilesOf(argv[2])) {
        Bytes bytes;
        if (ReadBytes(std::string(argv[2]) + "/" + name, &bytes)) WriteBytes(out + "/seed-" + name, bytes);
    }
    const std::string regressions = argv[3];
    for (const std::string& name : FilesOf(regressions)) {
        Bytes bytes;
        if (name != "README.txt" && ReadBytes(regressions + "/" + name, &bytes)) {
            WriteBytes(out + "/regression-" + name, bytes);
        }
    }
    return Supervise(self, out, argv[7], argv[8]);
}

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    char* self = g_file_read_link("/proc/self/exe", nullptr);
    if (self == nullptr) return 2;
    if (mode == "mutate" && argc == 6) {
        return MutateFolder(argv[2], argv[3], static_cast<unsigned>(atol(argv[4])),
                            static_cast<unsigned>(atol(argv[5])));
    }
    if (mode == "run" && argc == 5) return Supervise(self, argv[2], argv[3], argv[4]);
    if (mode == "scale" && argc == 9) return Scale(self, argv);
    if (mode == "worker" && argc == 4) return Worker(argv[2], strtoul(argv[3], nullptr, 10));
    fprintf(stderr, "usage: see the head of tests/linux-loader/linux_loader_scale.cpp\n");
    return 2;
}
