// The picture file loader against the decoder alone: LoadPictureFile on a file, and OleLoadPicture
// on a stream over the same bytes already in memory. The difference is the loader's own work:
// opening and reading the file into a new block and making a stream over it.
//   loader_bench.exe <picture file>...   (Linux paths are taken as paths on drive Z:)
#include <windows.h>
#include <objbase.h>
#include <olectl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "pictures/picture_file.h"
#include "bench/bench_stats.h"

static const int MIN_REPS = 9;
static const int MAX_REPS = 60;
static const double MIN_MEASURE_MS = 2500.0;

// The file's bytes in a block of their own, and a stream over it that leaves the block alone.
static bool ReadIntoStream(const char* path, IStream** stream, DWORD* size)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    *size = GetFileSize(file, NULL);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, *size);
    DWORD got = 0;
    bool read = block != NULL && ReadFile(file, GlobalLock(block), *size, &got, NULL) && got == *size;
    if (block != NULL) {
        GlobalUnlock(block);
    }
    CloseHandle(file);
    if (!read || FAILED(CreateStreamOnHGlobal(block, FALSE, stream))) {
        if (block != NULL) {
            GlobalFree(block);
        }
        return false;
    }
    return true;
}

// The loader's second half alone: the previous picture released, the bytes decoded, the bitmap taken.
static bool DecodeFromMemory(IStream* stream, DWORD size, IPicture** picture)
{
    LARGE_INTEGER zero = {};
    stream->Seek(zero, STREAM_SEEK_SET, NULL);
    if (*picture != NULL) {
        (*picture)->Release();
        *picture = NULL;
    }
    if (FAILED(
            OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<void**>(picture))) ||
        *picture == NULL) {
        return false;
    }
    OLE_HANDLE handle = 0;
    return SUCCEEDED((*picture)->get_Handle(&handle)) && handle != 0;
}

// The loader's first half alone, as it does it: the file read whole into a new movable block;
// the block is freed again outside the time.
static double TimeReadIntoNewBlock(const char* path, HGLOBAL* block)
{
    double start = NowMs();
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    DWORD size = GetFileSize(file, NULL);
    *block = GlobalAlloc(GMEM_MOVEABLE, size);
    DWORD got = 0;
    ReadFile(file, GlobalLock(*block), size, &got, NULL);
    GlobalUnlock(*block);
    CloseHandle(file);
    return NowMs() - start;
}

// Where the loader's own time goes: reading into a new block, and freeing that block, which the
// release of the stream does inside the loader.
static void MeasureLoaderParts(const char* path, const std::string& name)
{
    std::vector<double> reads;
    std::vector<double> frees;
    for (int i = 0; i < MIN_REPS * 2; ++i) {
        HGLOBAL block = NULL;
        reads.push_back(TimeReadIntoNewBlock(path, &block));
        double start = NowMs();
        GlobalFree(block);
        frees.push_back(NowMs() - start);
    }
    // The same read into a block whose pages are already in use, and a new block only written to:
    // what the read costs by itself and what new memory costs by itself.
    HGLOBAL reused = NULL;
    TimeReadIntoNewBlock(path, &reused);
    DWORD size = static_cast<DWORD>(GlobalSize(reused));
    std::vector<double> rereads;
    std::vector<double> touches;
    for (int i = 0; i < MIN_REPS * 2; ++i) {
        double start = NowMs();
        HANDLE file = CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
        DWORD got = 0;
        ReadFile(file, GlobalLock(reused), size, &got, NULL);
        GlobalUnlock(reused);
        CloseHandle(file);
        rereads.push_back(NowMs() - start);
        start = NowMs();
        HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memset(GlobalLock(fresh), 1, size);
        GlobalUnlock(fresh);
        touches.push_back(NowMs() - start);
        GlobalFree(fresh);
    }
    GlobalFree(reused);
    PrintFigure("loader_part", TextField("file", name) + TextField("part", "read_into_new_block") +
                                   SpreadFields("ms", SpreadOf(reads)));
    PrintFigure("loader_part",
                TextField("file", name) + TextField("part", "free_block") + SpreadFields("ms", SpreadOf(frees)));
    PrintFigure("loader_part", TextField("file", name) + TextField("part", "read_into_used_block") +
                                   SpreadFields("ms", SpreadOf(rereads)));
    PrintFigure("loader_part",
                TextField("file", name) + TextField("part", "write_new_block") + SpreadFields("ms", SpreadOf(touches)));
}

static std::string FormatOf(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? "?" : path.substr(dot + 1);
}

static void MeasureFile(const char* path)
{
    IStream* stream = NULL;
    DWORD size = 0;
    if (!ReadIntoStream(path, &stream, &size)) {
        PrintNote("%s could not be read; left out", path);
        return;
    }
    IPicture* decoded = NULL;
    HBITMAP loaded = NULL;
    bool good = LoadPictureFile(path, &loaded) && DecodeFromMemory(stream, size, &decoded);
    BITMAP format = {};
    if (good) {
        GetObjectA(loaded, sizeof(format), &format);
    }
    std::vector<double> loads;
    std::vector<double> decodes;
    double started = NowMs();
    for (int i = 0; good && i < MAX_REPS; ++i) {
        if (i >= MIN_REPS && NowMs() - started >= MIN_MEASURE_MS) {
            break;
        }
        // The order turns each time; each side releases its previous picture inside its own time.
        for (int turn = 0; turn < 2; ++turn) {
            double start = NowMs();
            if ((turn == 0) == (i % 2 == 0)) {
                good = good && LoadPictureFile(path, &loaded);
                loads.push_back(NowMs() - start);
            } else {
                good = good && DecodeFromMemory(stream, size, &decoded);
                decodes.push_back(NowMs() - start);
            }
        }
    }
    if (decoded != NULL) {
        decoded->Release();
    }
    ReleaseDecodedPicture();
    HGLOBAL block = NULL;
    GetHGlobalFromStream(stream, &block);
    stream->Release();
    GlobalFree(block);
    if (!good) {
        PrintNote("%s did not decode; left out", path);
        return;
    }
    std::vector<double> overheads;
    for (size_t i = 0; i < loads.size() && i < decodes.size(); ++i) {
        overheads.push_back(loads[i] - decodes[i]);
    }
    std::string name(path);
    name = name.substr(name.find_last_of("\\/") + 1);
    char dimensions[32];
    std::snprintf(dimensions, sizeof dimensions, "%ldx%ld", format.bmWidth, format.bmHeight);
    PrintFigure("loader", TextField("file", name) + TextField("format", FormatOf(name)) +
                              TextField("size", dimensions) + NumberField("bytes", size) +
                              SpreadFields("load_ms", SpreadOf(loads)) + SpreadFields("decode_ms", SpreadOf(decodes)) +
                              SpreadFields("overhead_ms", SpreadOf(overheads)) +
                              SpreadFields("ratio", SpreadOf(PairedRatios(loads, decodes))));
    MeasureLoaderParts(path, name);
}

int main(int argc, char** argv)
{
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    for (int i = 1; i < argc; ++i) {
        MeasureFile(DriverWindowsPath(argv[i]).c_str());
    }
    CoUninitialize();
    return 0;
}
