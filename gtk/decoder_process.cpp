#include "gtk/decoder_process.h"

#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <gio/gunixoutputstream.h>
#include <glib-unix.h>
#include <glib/gstdio.h>

#include "gtk/decoding/decoder_answer.h"
#include "gtk/decoding/decoder_input.h"
#include "gtk/decoding/picture_file_bytes.h"

static const char DECODER_PROGRAM[] = "tarvel-shuffle-decoder";
static const char TEMPORARY_FOLDER_PATTERN[] = "tarvel-shuffle-XXXXXX";
// glibc's allocator keeps an arena a thread, each reserving 64 MB of address space: the threads
// of the AV1 and HEVC decoders would spend the address-space limit on reservations.
static const char ALLOCATOR_ARENAS[] = "MALLOC_ARENA_MAX=2";
const size_t WRITE_CHUNK = 1 << 16;

namespace {

struct DecodeRun {
    unsigned id;
    int loadNumber;
    PictureDecodeEnded ended;
    GSubprocess* child;
    GCancellable* waiting;
    char* folder;
    std::vector<unsigned char> input;
    size_t written;
    int inFd;
    int outFd;
    guint inSource;
    guint outSource;
    guint timer;
    unsigned char header[DECODER_ANSWER_HEADER_BYTES];
    size_t headerGot;
    bool headerRead;
    DecoderAnswer answer;
    cairo_surface_t* picture;
    std::vector<unsigned char> row;
    size_t rowGot;
    unsigned rowsDone;
    bool answerEnded;
    bool childEnded;
    bool childSucceeded;
};

}  // namespace

// The one load that runs; callbacks find it by its id, so that one for an ended load does nothing.
static DecodeRun* running;
static unsigned lastRunId;

static char* DecoderProgramPath()
{
    char* self = g_file_read_link("/proc/self/exe", nullptr);
    if (self == nullptr) {
        return nullptr;
    }
    char* folder = g_path_get_dirname(self);
    char* path = g_build_filename(folder, TARVEL_DECODER_RELATIVE_DIR, DECODER_PROGRAM, nullptr);
    g_free(folder);
    g_free(self);
    return path;
}

// In the child, between fork and exec: the limits hold from the decoder's first instruction.
static void SetDecoderLimits(gpointer)
{
    const struct {
        int resource;
        rlim_t soft;
        rlim_t hard;
    } limits[] = {
        {RLIMIT_AS, DECODER_ADDRESS_SPACE_BYTES, DECODER_ADDRESS_SPACE_BYTES},
        {RLIMIT_CPU, DECODER_PROCESSOR_SECONDS, DECODER_PROCESSOR_SECONDS + 1},
        {RLIMIT_FSIZE, 0, 0},
        {RLIMIT_NOFILE, DECODER_OPEN_FILES, DECODER_OPEN_FILES},
        {RLIMIT_CORE, 0, 0},
    };
    for (const auto& limit : limits) {
        const struct rlimit value = {limit.soft, limit.hard};
        if (setrlimit(limit.resource, &value) != 0) {
            _exit(127);
        }
    }
    // The decoder goes with the game.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

static void RemoveFolder(const char* folder)
{
    GDir* dir = g_dir_open(folder, 0, nullptr);
    if (dir != nullptr) {
        const char* name;
        while ((name = g_dir_read_name(dir)) != nullptr) {
            char* path = g_build_filename(folder, name, nullptr);
            if (g_file_test(path, G_FILE_TEST_IS_DIR) && !g_file_test(path, G_FILE_TEST_IS_SYMLINK)) {
                RemoveFolder(path);
            } else {
                g_unlink(path);
            }
            g_free(path);
        }
        g_dir_close(dir);
    }
    g_rmdir(folder);
}

static void RemoveSource(guint* source)
{
    if (*source != 0) {
        g_source_remove(*source);
        *source = 0;
    }
}

// Every trace of the run goes: its sources, pipes, decoder (killed and reaped) and folder.
static void EndRun(DecodeRun* run)
{
    RemoveSource(&run->inSource);
    RemoveSource(&run->outSource);
    RemoveSource(&run->timer);
    if (run->child != nullptr) {
        g_cancellable_cancel(run->waiting);
        if (!run->childEnded) {
            g_subprocess_force_exit(run->child);
            g_subprocess_wait(run->child, nullptr, nullptr);
        }
        g_object_unref(run->child);
        g_object_unref(run->waiting);
    }
    if (run->folder != nullptr) {
        RemoveFolder(run->folder);
        g_free(run->folder);
    }
    if (run->picture != nullptr) {
        cairo_surface_destroy(run->picture);
    }
    delete run;
}

// The load ends with the picture, or none; the caller hears of it unless it was dropped.
static void FinishRun(DecodeRun* run, bool decoded)
{
    cairo_surface_t* picture = nullptr;
    if (decoded) {
        cairo_surface_mark_dirty(run->picture);
        picture = run->picture;
        run->picture = nullptr;
    }
    const int loadNumber = run->loadNumber;
    const PictureDecodeEnded ended = run->ended;
    running = nullptr;
    EndRun(run);
    ended(loadNumber, picture);
}

static DecodeRun* RunWithId(gpointer id)
{
    return running != nullptr && running->id == GPOINTER_TO_UINT(id) ? running : nullptr;
}

// Once the decoder has ended and its answer has been read to the end, the load is decided.
static void DecideWhenDone(DecodeRun* run)
{
    if (run->answerEnded && run->childEnded) {
        const bool whole = run->headerRead && run->rowsDone == run->answer.height && run->rowGot == 0;
        FinishRun(run, whole && run->childSucceeded);
    }
}

static void OnDecoderEnded(GObject* child, GAsyncResult* result, gpointer id)
{
    if (!g_subprocess_wait_finish(G_SUBPROCESS(child), result, nullptr)) {
        return;
    }
    DecodeRun* run = RunWithId(id);
    if (run == nullptr) {
        return;
    }
    run->childEnded = true;
    run->childSucceeded = g_subprocess_get_if_exited(run->child) && g_subprocess_get_exit_status(run->child) == 0;
    DecideWhenDone(run);
}

// A row of red, green, blue and alpha onto the black that shows through transparent parts,
// rounded as gdk-pixbuf draws onto cairo.
static void StoreRow(DecodeRun* run)
{
    unsigned char* data = cairo_image_surface_get_data(run->picture);
    const int stride = cairo_image_surface_get_stride(run->picture);
    auto* to = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(run->rowsDone) * stride);
    const unsigned char* from = run->row.data();
    for (unsigned x = 0; x < run->answer.width; ++x, from += DECODER_BYTES_PER_PIXEL) {
        uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c) {
            const unsigned t = from[c] * from[3] + 0x80;
            pixel = (pixel << 8) | (((t >> 8) + t) >> 8);
        }
        to[x] = pixel;
    }
}

// The header, once whole, is checked before the picture it announces is allocated.
static bool TakeHeader(DecodeRun* run)
{
    if (!ReadDecoderAnswerHeader(run->header, sizeof run->header, &run->answer)) {
        return false;
    }
    run->picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, run->answer.width, run->answer.height);
    if (cairo_surface_status(run->picture) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    cairo_surface_flush(run->picture);
    run->row.resize(run->answer.stride);
    run->headerRead = true;
    return true;
}

// Reads what the decoder has written so far: false when the answer is wrong.
static bool ReadAnswer(DecodeRun* run)
{
    while (true) {
        unsigned char* into;
        size_t wanted;
        unsigned char beyond;
        if (!run->headerRead) {
            into = run->header + run->headerGot;
            wanted = sizeof run->header - run->headerGot;
        } else if (run->rowsDone < run->answer.height) {
            into = run->row.data() + run->rowGot;
            wanted = run->row.size() - run->rowGot;
        } else {
            // Anything after the last row is wrong.
            into = &beyond;
            wanted = 1;
        }
        const ssize_t got = read(run->outFd, into, wanted);
        if (got == 0) {
            run->answerEnded = true;
            return true;
        }
        if (got < 0) {
            return errno == EAGAIN || errno == EINTR;
        }
        if (!run->headerRead) {
            run->headerGot += got;
            if (run->headerGot == sizeof run->header && !TakeHeader(run)) return false;
        } else if (run->rowsDone < run->answer.height) {
            run->rowGot += got;
            if (run->rowGot == run->row.size()) {
                StoreRow(run);
                run->rowGot = 0;
                ++run->rowsDone;
            }
        } else {
            return false;
        }
    }
}

static gboolean OnAnswerReadable(gint, GIOCondition, gpointer id)
{
    DecodeRun* run = RunWithId(id);
    if (run == nullptr) {
        return G_SOURCE_REMOVE;
    }
    if (!ReadAnswer(run)) {
        run->outSource = 0;
        FinishRun(run, false);
        return G_SOURCE_REMOVE;
    }
    if (run->answerEnded) {
        run->outSource = 0;
        DecideWhenDone(run);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

static void CloseInput(DecodeRun* run)
{
    GOutputStream* input = g_subprocess_get_stdin_pipe(run->child);
    g_output_stream_close(input, nullptr, nullptr);
}

// The file's bytes go to the decoder as it takes them; a decoder that has stopped reading has
// ended, and its answer, or none, tells the outcome.
static gboolean OnInputWritable(gint, GIOCondition, gpointer id)
{
    DecodeRun* run = RunWithId(id);
    if (run == nullptr) {
        return G_SOURCE_REMOVE;
    }
    while (run->written < run->input.size()) {
        const size_t chunk = MIN(WRITE_CHUNK, run->input.size() - run->written);
        const ssize_t put = write(run->inFd, run->input.data() + run->written, chunk);
        if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
            return G_SOURCE_CONTINUE;
        }
        if (put <= 0) {
            break;
        }
        run->written += put;
    }
    run->inSource = 0;
    CloseInput(run);
    std::vector<unsigned char>().swap(run->input);
    return G_SOURCE_REMOVE;
}

// At the wall-clock limit, or for a file refused at once: the load fails.
static gboolean FailOnTimer(gpointer id)
{
    DecodeRun* run = RunWithId(id);
    if (run != nullptr) {
        run->timer = 0;
        FinishRun(run, false);
    }
    return G_SOURCE_REMOVE;
}

static bool StartDecoder(DecodeRun* run, const char* loaderName)
{
    char* program = DecoderProgramPath();
    run->folder = g_dir_make_tmp(TEMPORARY_FOLDER_PATTERN, nullptr);
    if (program == nullptr || run->folder == nullptr) {
        g_free(program);
        return false;
    }
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
        G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    // Nothing of the game's environment but where gdk-pixbuf's loaders are, when it is set.
    char* temporary = g_strconcat("TMPDIR=", run->folder, nullptr);
    const char* moduleFile = g_getenv("GDK_PIXBUF_MODULE_FILE");
    char* modules = moduleFile != nullptr ? g_strconcat("GDK_PIXBUF_MODULE_FILE=", moduleFile, nullptr) : nullptr;
    const char* environment[] = {temporary, ALLOCATOR_ARENAS, modules, nullptr};
    g_subprocess_launcher_set_environ(launcher, const_cast<char**>(environment));
    g_subprocess_launcher_set_child_setup(launcher, SetDecoderLimits, nullptr, nullptr);
    g_subprocess_launcher_set_cwd(launcher, run->folder);
    run->child = g_subprocess_launcher_spawn(launcher, nullptr, program, loaderName, nullptr);
    g_object_unref(launcher);
    g_free(temporary);
    g_free(modules);
    g_free(program);
    if (run->child == nullptr) {
        return false;
    }
    run->waiting = g_cancellable_new();
    gpointer id = GUINT_TO_POINTER(run->id);
    g_subprocess_wait_async(run->child, run->waiting, OnDecoderEnded, id);
    run->inFd = g_unix_output_stream_get_fd(G_UNIX_OUTPUT_STREAM(g_subprocess_get_stdin_pipe(run->child)));
    run->outFd = g_unix_input_stream_get_fd(G_UNIX_INPUT_STREAM(g_subprocess_get_stdout_pipe(run->child)));
    if (!g_unix_set_fd_nonblocking(run->inFd, TRUE, nullptr) || !g_unix_set_fd_nonblocking(run->outFd, TRUE, nullptr)) {
        return false;
    }
    run->inSource = g_unix_fd_add(run->inFd, G_IO_OUT, OnInputWritable, id);
    run->outSource =
        g_unix_fd_add(run->outFd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnAnswerReadable, id);
    run->timer = g_timeout_add(DECODER_WALL_CLOCK_MS, FailOnTimer, id);
    return true;
}

void StartPictureDecode(const char* path, int loadNumber, PictureDecodeEnded ended)
{
    // A decoder that ends before it has read the whole file must not end the game with it.
    signal(SIGPIPE, SIG_IGN);
    DropPictureDecode();
    DecodeRun* run = new DecodeRun();
    run->id = ++lastRunId;
    run->loadNumber = loadNumber;
    run->ended = ended;
    run->inFd = -1;
    run->outFd = -1;
    running = run;
    const char* loaderName = nullptr;
    const bool started = ReadPictureFileBytes(path, &run->input) && PrepareDecoderInput(&run->input, &loaderName) &&
                         StartDecoder(run, loaderName);
    if (!started) {
        // Refused at once: the end is still told from the main loop, as for any other load.
        RemoveSource(&run->inSource);
        RemoveSource(&run->outSource);
        RemoveSource(&run->timer);
        run->timer = g_idle_add(FailOnTimer, GUINT_TO_POINTER(run->id));
    }
}

void DropPictureDecode()
{
    if (running != nullptr) {
        DecodeRun* run = running;
        running = nullptr;
        EndRun(run);
    }
}

bool PictureDecodeRunning()
{
    return running != nullptr;
}
