// The picture file loader in-process under Wine, at scale: every file of a folder is loaded with
// LoadPictureFile as the game does, each in a worker process that a supervisor restarts after a
// crash or a hang, so that one file's fault is recorded with that file and the run goes on.
//   tarvel_loader_scale mutate <seed folder> <out folder> <count> <seed>
//       writes <count> damaged copies of the seed pictures (cuts, bit flips, byte runs, chunk
//       swaps, header field edits), the same ones for the same seed
//   tarvel_loader_scale run <folder> <results.tsv> [seconds per file]
//       loads every file and writes one line per file; exit code 1 when any file crashed, hung,
//       took more memory than allowed or failed a check
//   tarvel_loader_scale scale <seed folder> <regressions folder> <out folder> <count> <seed> <results.tsv>
//       both: the damaged copies and the kept regression cases, then the run over them all
//   tarvel_loader_scale worker <folder> <first index>   (started by run)
// Each load is checked: a load gives a live bitmap of the size the header claims, held by the
// decoded picture, and its release gives back every GDI object and kernel handle; a refusal
// leaves no decoded picture and no GDI object or handle behind.
#include <windows.h>
#include <objbase.h>
#include <psapi.h>
#include <winternl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "metafile_fixtures.h"
#include "pictures/picture_file.h"
#include "pictures/picture_header.h"
#include "testkit/files.h"

static const DWORD DEFAULT_SECONDS_PER_FILE = 20;
// What a load may add to the worker's memory, as in the robustness runs: three times the file and
// 256 MB; beyond it the load is a balloon.
static const double MEMORY_SLACK_MB = 256.0;
// A worker whose peak has grown this far is started afresh, so that a later file's peak shows.
static const double WORKER_PEAK_RESTART_MB = 160.0;

// ---- Files ----------------------------------------------------------------------------------

static std::vector<std::string> FilesOf(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

static const char* FormatOf(const Bytes& b)
{
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return "bmp";
    if (b.size() >= 4 && memcmp(b.data(), "GIF8", 4) == 0) return "gif";
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "jpeg";
    if (b.size() >= 4 && memcmp(b.data(), "\x89PNG", 4) == 0) return "png";
    if (b.size() >= 4 && (memcmp(b.data(), "II*", 4) == 0 || memcmp(b.data(), "MM\0*", 4) == 0)) return "tiff";
    if (b.size() >= 4 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0) return "ico";
    if (b.size() >= 4 && memcmp(b.data(), "DDS ", 4) == 0) return "dds";
    if (b.size() >= 12 && memcmp(b.data(), "RIFF", 4) == 0 && memcmp(b.data() + 8, "WEBP", 4) == 0) return "webp";
    if (b.size() >= 4 && memcmp(b.data(), "\xD7\xCD\xC6\x9A", 4) == 0) return "wmf";
    if (b.size() >= 44 && memcmp(b.data() + 40, " EMF", 4) == 0) return "emf";
    return "other";
}

// ---- Mutations ------------------------------------------------------------------------------

// xorshift64*: the same stream for the same seed on every machine.
struct Random {
    unsigned long long state;
    unsigned long long Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ULL;
    }
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
};

// Where the headers are: most damage falls there, where the decoders' decisions are made.
static size_t Place(Random* r, size_t size)
{
    if (size == 0) return 0;
    return r->Below(2) == 0 ? r->Below(std::min<size_t>(size, 256)) : r->Below(size);
}

static void PutField(Bytes* b, size_t at, unsigned value, int bytes, bool bigEndian)
{
    for (int i = 0; i < bytes && at + i < b->size(); ++i) {
        int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        (*b)[at + i] = static_cast<unsigned char>(value >> shift);
    }
}

// The offsets of the fields that say sizes, counts and places in each format's header.
static void HeaderFields(const Bytes& b, std::vector<size_t>* fields, int* width, bool* bigEndian)
{
    std::string format = FormatOf(b);
    *width = 4;
    *bigEndian = false;
    if (format == "bmp") {
        static const size_t bmp[] = {2, 10, 14, 18, 22, 26, 28, 30, 34, 46, 50, 54, 58};
        fields->assign(bmp, bmp + sizeof bmp / sizeof bmp[0]);
    } else if (format == "gif") {
        *width = 2;
        static const size_t gif[] = {6, 8, 10};
        fields->assign(gif, gif + 3);
        for (size_t at = 13; at + 9 < b.size() && fields->size() < 12; ++at) {
            if (b[at] == 0x2C) {
                for (size_t k = 1; k < 10; k += 2) fields->push_back(at + k);
            }
        }
    } else if (format == "jpeg" || format == "png") {
        *bigEndian = true;
        *width = format == "jpeg" ? 2 : 4;
        for (size_t at = 2; at + 8 < b.size() && fields->size() < 24; ++at) {
            bool jpegSegment = format == "jpeg" && b[at] == 0xFF && b[at + 1] >= 0xC0 && b[at + 1] != 0xFF;
            if (jpegSegment) {
                for (size_t k = 2; k < 9; ++k) fields->push_back(at + k);
            }
        }
        if (format == "png") {
            static const size_t png[] = {8, 16, 20, 24, 33};
            fields->assign(png, png + 5);
        }
    }
    if (fields->empty()) {
        for (size_t at = 0; at < 64 && at < b.size(); at += 2) fields->push_back(at);
    }
}

static const unsigned INTERESTING[] = {0,       1,          2,          7,          8,          0x7F,
                                       0x80,    0xFF,       0x100,      0x7FFF,     0x8000,     0xFFFF,
                                       0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 20000};

static const char* Mutate(Random* r, Bytes* b)
{
    size_t size = b->size();
    switch (r->Below(6)) {
    case 0: {
        b->resize(Place(r, size));
        return "cut";
    }
    case 1: {
        size_t flips = 1 + r->Below(8);
        for (size_t i = 0; i < flips && size > 0; ++i)
            (*b)[Place(r, size)] ^= static_cast<unsigned char>(1 << r->Below(8));
        return "flips";
    }
    case 2: {
        static const int values[] = {0x00, 0xFF, 0x80, -1};
        int value = values[r->Below(4)];
        size_t at = Place(r, size);
        size_t length = 1 + r->Below(r->Below(2) == 0 ? 16 : 4096);
        for (size_t i = at; i < at + length && i < size; ++i) {
            (*b)[i] = static_cast<unsigned char>(value < 0 ? r->Next() : value);
        }
        return "run";
    }
    case 3: {
        if (size < 4) return "swap";
        size_t length = 1 + r->Below(std::min<size_t>(size / 2, 1024));
        size_t first = r->Below(size - length + 1);
        size_t second = r->Below(size - length + 1);
        Bytes held(b->begin() + first, b->begin() + first + length);
        // Moves the first chunk over the second one's place and the second over the first.
        Bytes other(b->begin() + second, b->begin() + second + length);
        std::copy(other.begin(), other.end(), b->begin() + first);
        std::copy(held.begin(), held.end(), b->begin() + second);
        return "swap";
    }
    case 4: {
        std::vector<size_t> fields;
        int width = 4;
        bool bigEndian = false;
        HeaderFields(*b, &fields, &width, &bigEndian);
        size_t edits = 1 + r->Below(3);
        for (size_t i = 0; i < edits; ++i) {
            unsigned value = INTERESTING[r->Below(sizeof INTERESTING / sizeof INTERESTING[0])];
            if (r->Below(4) == 0) value = static_cast<unsigned>(size + r->Below(3) - 1);
            PutField(b, fields[r->Below(fields.size())], value, width, bigEndian);
        }
        return "field";
    }
    default: {
        // A cut and a flip together: the damage of a download cut short.
        size_t keep = size / 2 + r->Below(size / 2 + 1);
        b->resize(keep);
        if (keep > 0) (*b)[Place(r, keep)] ^= static_cast<unsigned char>(1 << r->Below(8));
        return "cut-flip";
    }
    }
}

// Copies the files of one folder into another, each name prefixed.
static bool CopyFolder(const std::string& from, const std::string& to, const std::string& prefix)
{
    for (const std::string& name : FilesOf(from)) {
        if (!CopyFileA((from + "\\" + name).c_str(), (to + "\\" + prefix + name).c_str(), FALSE)) return false;
    }
    return true;
}

static int MutateFolder(const std::string& seeds, const std::string& out, unsigned count, unsigned seed)
{
    std::vector<std::string> names = FilesOf(seeds);
    std::vector<Bytes> pictures;
    std::vector<std::string> stems;
    for (const std::string& name : names) {
        Bytes bytes;
        if (ReadBytes(seeds + "\\" + name, &bytes) && !bytes.empty()) {
            pictures.push_back(bytes);
            stems.push_back(name);
        }
    }
    if (pictures.empty()) {
        fprintf(stderr, "no seed pictures in %s\n", seeds.c_str());
        return 2;
    }
    CreateDirectoryA(out.c_str(), NULL);
    for (const std::string& old : FilesOf(out)) DeleteFileA((out + "\\" + old).c_str());
    for (unsigned i = 0; i < count; ++i) {
        Random r = {(static_cast<unsigned long long>(seed) << 32 | i) * 0x9E3779B97F4A7C15ULL | 1};
        r.Next();
        size_t which = i % pictures.size();
        Bytes bytes = pictures[which];
        const char* kind = Mutate(&r, &bytes);
        char name[64];
        snprintf(name, sizeof name, "%06u-%s-", i, kind);
        if (!WriteBytes(out + "\\" + name + stems[which], bytes)) {
            fprintf(stderr, "cannot write %s\n", name);
            return 2;
        }
    }
    printf("mutate: %u files from %u seed pictures, seed %u\n", count, static_cast<unsigned>(pictures.size()), seed);
    return 0;
}

// ---- Counting what a process holds ----------------------------------------------------------

// GDI objects live in the process's handle table that Wine keeps where Windows kept it: its
// address is in the PEB (64-bit) or, for a 32-bit program, in the 64-bit PEB that the 32-bit
// TEB's GdiBatchCount field points to through the 64-bit TEB. -1 when it cannot be found.
struct GdiEntry {
    unsigned long long object;
    unsigned long owner;
    unsigned short unique;
    unsigned char type;
    unsigned char flags;
    unsigned long long user;
};
static const int GDI_HANDLES = 65536;

// GCC takes mingw-w64's segment read inside NtCurrentTeb for an access to an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
static const GdiEntry* GdiTable()
{
#ifdef _WIN64
    const char* peb = reinterpret_cast<const char*>(NtCurrentTeb()->ProcessEnvironmentBlock);
    return *reinterpret_cast<const GdiEntry* const*>(peb + 0xF8);
#else
    const char* teb = reinterpret_cast<const char*>(NtCurrentTeb());
    ULONG_PTR teb64 = *reinterpret_cast<const ULONG_PTR*>(teb + 0xF70);
    if (teb64 == 0) return NULL;
    ULONG_PTR peb64 = static_cast<ULONG_PTR>(*reinterpret_cast<const unsigned long long*>(teb64 + 0x60));
    if (peb64 == 0) return NULL;
    return reinterpret_cast<const GdiEntry*>(
        static_cast<ULONG_PTR>(*reinterpret_cast<const unsigned long long*>(peb64 + 0xF8)));
#endif
}
#pragma GCC diagnostic pop

static long GdiObjectCount()
{
    const GdiEntry* table = GdiTable();
    if (table == NULL) return -1;
    long count = 0;
    for (int i = 0; i < GDI_HANDLES; ++i) count += table[i].type != 0;
    return count;
}

// Kernel handles of this process, from the system's handle list (GetProcessHandleCount gives 0
// under Wine).
struct HandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
};
typedef NTSTATUS(NTAPI* QuerySystemInformation)(ULONG, PVOID, ULONG, PULONG);

static long KernelHandleCount()
{
    static QuerySystemInformation query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    static std::vector<char> buffer(1 << 20);
    const ULONG SYSTEM_HANDLE_INFORMATION = 16;
    ULONG got = 0;
    if (query == NULL ||
        query(SYSTEM_HANDLE_INFORMATION, buffer.data(), static_cast<ULONG>(buffer.size()), &got) != 0) {
        return -1;
    }
    ULONG entries = *reinterpret_cast<const ULONG*>(buffer.data());
    const HandleEntry* list = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
    DWORD pid = GetCurrentProcessId();
    long count = 0;
    for (ULONG i = 0; i < entries; ++i) count += list[i].ownerPid == pid;
    return count;
}

static double Megabytes(SIZE_T bytes)
{
    return bytes / (1024.0 * 1024.0);
}

static void MemoryNow(double* workingSetMb, double* peakMb)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    *workingSetMb = Megabytes(counters.WorkingSetSize);
    *peakMb = Megabytes(counters.PeakWorkingSetSize);
}

// ---- The worker -----------------------------------------------------------------------------

static LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception)
{
    printf("crash\t%08lx\n", exception->ExceptionRecord->ExceptionCode);
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Loads one file and checks the outcome; the detail tells what failed, empty when all held.
static void LoadOnce(const std::string& path, const Bytes& bytes, const char** outcome, int* width, int* height,
                     std::string* detail)
{
    long gdiBefore = GdiObjectCount();
    long handlesBefore = KernelHandleCount();
    HBITMAP bitmap = NULL;
    bool loaded = LoadPictureFile(path.c_str(), &bitmap);
    *outcome = loaded ? "loaded" : "refused";
    *width = *height = 0;
    if (loaded) {
        BITMAP shape;
        bool alive = GetObjectType(bitmap) == OBJ_BITMAP && GetObjectA(bitmap, sizeof shape, &shape) != 0;
        if (!alive || !PictureBelongsToDecodedPicture(bitmap)) {
            *detail += "the bitmap handed out is not the decoded picture's live bitmap; ";
        } else {
            *width = shape.bmWidth;
            *height = shape.bmHeight;
        }
        long long claimedWidth = 0, claimedHeight = 0;
        bool claimed = PictureHeaderClaimedSize(bytes.data(), bytes.size(), &claimedWidth, &claimedHeight);
        if (alive && claimed && (claimedWidth != *width || claimedHeight != *height)) {
            *detail +=
                "the header claims " + std::to_string(claimedWidth) + " x " + std::to_string(claimedHeight) + "; ";
        }
        if (alive && !PictureSizeAllowed(*width, *height)) *detail += "a size beyond the loader's limits; ";
        ReleaseDecodedPicture();
        if (GetObjectType(bitmap) != 0) *detail += "the bitmap outlives the release of its picture; ";
    } else if (decodedPicture != NULL) {
        *detail += "a refused file left a decoded picture; ";
        ReleaseDecodedPicture();
    }
    long gdiAfter = GdiObjectCount();
    long handlesAfter = KernelHandleCount();
    if (gdiAfter != gdiBefore)
        *detail += "GDI objects " + std::to_string(gdiBefore) + " -> " + std::to_string(gdiAfter) + "; ";
    if (handlesAfter != handlesBefore) {
        *detail += "handles " + std::to_string(handlesBefore) + " -> " + std::to_string(handlesAfter) + "; ";
    }
}

// Each file is loaded twice: the first load may make what a decoder keeps for the process (its
// library, its caches); the second must give the same outcome and give back all it takes.
static void LoadAndCheck(const std::string& path, const Bytes& bytes, const char** outcome, int* width, int* height,
                         std::string* detail)
{
    std::string firstDetail;
    LoadOnce(path, bytes, outcome, width, height, &firstDetail);
    // Counts that change on the first load are the decoder's first use; anything else counts.
    size_t counts = firstDetail.find("GDI objects");
    if (counts == std::string::npos) counts = firstDetail.find("handles");
    *detail = firstDetail.substr(0, counts);
    const char* again = "refused";
    int againWidth = 0, againHeight = 0;
    LoadOnce(path, bytes, &again, &againWidth, &againHeight, detail);
    if (strcmp(again, *outcome) != 0 || againWidth != *width || againHeight != *height) {
        *detail += std::string("a second load gave another outcome: ") + again + " " + std::to_string(againWidth) +
                   " x " + std::to_string(againHeight) + "; ";
    }
}

static int Worker(const std::string& folder, size_t first)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(ReportCrash);
    if (FAILED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED))) return 2;
    std::vector<std::string> names = FilesOf(folder);
    double startWorkingSet = 0, peak = 0;
    MemoryNow(&startWorkingSet, &peak);
    for (size_t i = first; i < names.size(); ++i) {
        std::string path = folder + "\\" + names[i];
        Bytes bytes;
        ReadBytes(path, &bytes);
        double before = 0, peakBefore = 0;
        MemoryNow(&before, &peakBefore);
        printf("begin\t%u\n", static_cast<unsigned>(i));
        fflush(stdout);
        DWORD started = GetTickCount();
        const char* outcome = "refused";
        int width = 0, height = 0;
        std::string detail;
        LoadAndCheck(path, bytes, &outcome, &width, &height, &detail);
        DWORD took = GetTickCount() - started;
        double after = 0, peakAfter = 0;
        MemoryNow(&after, &peakAfter);
        // The peak is the process's: a file that did not raise it added at most the old peak.
        double added = (peakAfter > peakBefore ? peakAfter : peakBefore) - before;
        double allowed = 3 * Megabytes(bytes.size()) + MEMORY_SLACK_MB;
        if (added > allowed) detail += "memory balloon; ";
        printf("end\t%u\t%s\t%d\t%d\t%.1f\t%.1f\t%lu\t%s\n", static_cast<unsigned>(i), outcome, width, height, added,
               peakAfter, took, detail.c_str());
        fflush(stdout);
        if (peakAfter - startWorkingSet > WORKER_PEAK_RESTART_MB) {
            printf("restart\n");
            fflush(stdout);
            CoUninitialize();
            return 0;
        }
    }
    printf("done\n");
    fflush(stdout);
    CoUninitialize();
    return 0;
}

// ---- The supervisor -------------------------------------------------------------------------

struct WorkerProcess {
    PROCESS_INFORMATION process;
    HANDLE output;
    std::string pending;
};

static bool StartWorker(const std::string& folder, size_t first, WorkerProcess* worker)
{
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, MAX_PATH);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE readEnd = NULL, writeEnd = NULL;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string command = "\"" + std::string(self) + "\" worker \"" + folder + "\" " + std::to_string(first);
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    BOOL started = CreateProcessA(NULL, line.data(), NULL, NULL, TRUE, 0, NULL, NULL, &startup, &worker->process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return false;
    }
    worker->output = readEnd;
    worker->pending.clear();
    return true;
}

static void StopWorker(WorkerProcess* worker, bool kill)
{
    if (kill) TerminateProcess(worker->process.hProcess, 9);
    WaitForSingleObject(worker->process.hProcess, 10000);
    CloseHandle(worker->process.hProcess);
    CloseHandle(worker->process.hThread);
    CloseHandle(worker->output);
}

// The next whole line from the worker; false when none came within the time or the worker ended
// (*ended then says so).
static bool NextLine(WorkerProcess* worker, DWORD timeoutMs, std::string* line, bool* ended)
{
    DWORD start = GetTickCount();
    *ended = false;
    for (;;) {
        size_t newline = worker->pending.find('\n');
        if (newline != std::string::npos) {
            *line = worker->pending.substr(0, newline);
            worker->pending.erase(0, newline + 1);
            if (!line->empty() && (*line)[line->size() - 1] == '\r') line->erase(line->size() - 1);
            return true;
        }
        DWORD available = 0;
        if (!PeekNamedPipe(worker->output, NULL, 0, NULL, &available, NULL)) {
            *ended = true;
            return false;
        }
        if (available > 0) {
            char chunk[4096];
            DWORD got = 0;
            if (!ReadFile(worker->output, chunk, std::min<DWORD>(available, sizeof chunk), &got, NULL)) {
                *ended = true;
                return false;
            }
            worker->pending.append(chunk, got);
            continue;
        }
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(1);
    }
}

static std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

struct Totals {
    unsigned files, loaded, refused, crashes, hangs, balloons, failed, restarts;
    double peakMb, mostAddedMb;
};

static int Supervise(const std::string& folder, const std::string& resultsPath, DWORD secondsPerFile)
{
    std::vector<std::string> names = FilesOf(folder);
    FILE* results = fopen(resultsPath.c_str(), "w");
    if (results == NULL) {
        fprintf(stderr, "cannot write %s\n", resultsPath.c_str());
        return 2;
    }
    fprintf(results, "file\tformat\tbytes\toutcome\twidth\theight\tadded_mb\tms\tdetail\n");
    Totals totals = {};
    std::vector<std::string> formats(names.size());
    std::vector<size_t> sizes(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        Bytes bytes;
        ReadBytes(folder + "\\" + names[i], &bytes);
        formats[i] = FormatOf(bytes);
        sizes[i] = bytes.size();
    }
    DWORD started = GetTickCount();
    size_t next = 0;
    while (next < names.size()) {
        WorkerProcess worker;
        if (!StartWorker(folder, next, &worker)) {
            fprintf(stderr, "cannot start a worker (error %lu)\n", GetLastError());
            fclose(results);
            return 2;
        }
        long current = -1;
        bool finished = false;
        bool reported = false;
        for (;;) {
            std::string line;
            bool ended = false;
            if (!NextLine(&worker, secondsPerFile * 1000, &line, &ended)) {
                bool hung = !ended;
                StopWorker(&worker, hung);
                if (current >= 0) {
                    const char* what = hung ? "hang" : "crash";
                    (hung ? totals.hangs : totals.crashes)++;
                    ++totals.files;
                    fprintf(results, "%s\t%s\t%u\t%s\t0\t0\t0\t0\t%s\n", names[current].c_str(),
                            formats[current].c_str(), static_cast<unsigned>(sizes[current]), what,
                            hung ? "no answer within the time bound: worker stopped" : "the worker ended");
                    printf("%s: %s\n", what, names[current].c_str());
                    next = current + 1;
                } else if (!finished && !reported) {
                    fprintf(stderr, "a worker ended before its first file\n");
                    fclose(results);
                    return 2;
                }
                break;
            }
            std::vector<std::string> f = Fields(line);
            reported = true;
            if (f[0] == "begin" && f.size() >= 2) {
                current = atol(f[1].c_str());
            } else if (f[0] == "crash" && current >= 0) {
                fprintf(results, "%s\t%s\t%u\tcrash\t0\t0\t0\t0\texception %s\n", names[current].c_str(),
                        formats[current].c_str(), static_cast<unsigned>(sizes[current]),
                        f.size() > 1 ? f[1].c_str() : "?");
                printf("crash: %s (exception %s)\n", names[current].c_str(), f.size() > 1 ? f[1].c_str() : "?");
                ++totals.crashes;
                ++totals.files;
                next = current + 1;
                current = -1;
            } else if (f[0] == "end" && f.size() >= 9) {
                size_t i = atol(f[1].c_str());
                std::string detail = f.size() > 8 ? f[8] : "";
                bool balloon = detail.find("memory balloon") != std::string::npos;
                ++totals.files;
                if (f[2] == "loaded")
                    ++totals.loaded;
                else
                    ++totals.refused;
                if (balloon)
                    ++totals.balloons;
                else if (!detail.empty())
                    ++totals.failed;
                totals.peakMb = std::max(totals.peakMb, atof(f[6].c_str()));
                totals.mostAddedMb = std::max(totals.mostAddedMb, atof(f[5].c_str()));
                fprintf(results, "%s\t%s\t%u\t%s\t%s\t%s\t%s\t%s\t%s\n", names[i].c_str(), formats[i].c_str(),
                        static_cast<unsigned>(sizes[i]),
                        detail.empty() ? f[2].c_str() : (balloon ? "balloon" : "failed"), f[3].c_str(), f[4].c_str(),
                        f[5].c_str(), f[7].c_str(), detail.c_str());
                if (!detail.empty()) printf("%s: %s: %s\n", f[2].c_str(), names[i].c_str(), detail.c_str());
                next = i + 1;
                current = -1;
            } else if (f[0] == "restart") {
                ++totals.restarts;
            } else if (f[0] == "done") {
                finished = true;
                next = names.size();
            }
        }
    }
    double seconds = (GetTickCount() - started) / 1000.0;
    fprintf(results,
            "# totals\tfiles %u\tloaded %u\trefused %u\tcrashes %u\thangs %u\tballoons %u\tfailed %u\t"
            "peak %.0f MB\tmost added %.0f MB\t%.1f s\t%.1f files a second\tworker restarts %u\n",
            totals.files, totals.loaded, totals.refused, totals.crashes, totals.hangs, totals.balloons, totals.failed,
            totals.peakMb, totals.mostAddedMb, seconds, seconds > 0 ? totals.files / seconds : 0.0, totals.restarts);
    fclose(results);
    printf(
        "loader at scale: %u files, %u loaded, %u refused, %u crashes, %u hangs, %u balloons, %u failed checks; "
        "peak %.0f MB (most added by one file %.0f MB); %.1f s, %.1f files a second; %u worker restarts\n",
        totals.files, totals.loaded, totals.refused, totals.crashes, totals.hangs, totals.balloons, totals.failed,
        totals.peakMb, totals.mostAddedMb, seconds, seconds > 0 ? totals.files / seconds : 0.0, totals.restarts);
    bool good = totals.files == names.size() && totals.crashes == 0 && totals.hangs == 0 && totals.balloons == 0 &&
                totals.failed == 0;
    return good ? 0 : 1;
}

// The metafiles are written through GDI into the seed folder; the other seeds are files there.
static int MutateWithMetafiles(const std::string& seeds, const std::string& out, unsigned count, unsigned seed)
{
    if (!WriteEnhancedMetafile(seeds + "\\metafile.emf", 160, 120) ||
        !WritePlaceableMetafile(seeds + "\\metafile.wmf", 160, 120)) {
        fprintf(stderr, "cannot write the metafile seeds\n");
        return 2;
    }
    return MutateFolder(seeds, out, count, seed);
}

// Windows form of a path from the command line: an absolute Linux path is on drive Z:.
static std::string WindowsPath(const char* path)
{
    std::string windows = path;
    if (!windows.empty() && windows[0] == '/') windows = "Z:" + windows;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    while (windows.size() > 3 && windows[windows.size() - 1] == '\\') windows.erase(windows.size() - 1);
    return windows;
}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "mutate" && argc == 6) {
        return MutateWithMetafiles(WindowsPath(argv[2]), WindowsPath(argv[3]), atol(argv[4]), atol(argv[5]));
    }
    if (mode == "scale" && argc == 8) {
        std::string out = WindowsPath(argv[4]);
        int made = MutateWithMetafiles(WindowsPath(argv[2]), out, atol(argv[5]), atol(argv[6]));
        if (made != 0) return made;
        if (!CopyFolder(WindowsPath(argv[3]), out, "regression-")) {
            fprintf(stderr, "cannot copy the regression cases\n");
            return 2;
        }
        return Supervise(out, WindowsPath(argv[7]), DEFAULT_SECONDS_PER_FILE);
    }
    if (mode == "run" && (argc == 4 || argc == 5)) {
        DWORD seconds = argc == 5 ? atol(argv[4]) : DEFAULT_SECONDS_PER_FILE;
        return Supervise(WindowsPath(argv[2]), WindowsPath(argv[3]), seconds);
    }
    if (mode == "worker" && argc == 4) return Worker(argv[2], atol(argv[3]));
    fprintf(stderr,
            "usage: tarvel_loader_scale mutate <seed folder> <out folder> <count> <seed>\n"
            "       tarvel_loader_scale run <folder> <results.tsv> [seconds per file]\n");
    return 2;
}
