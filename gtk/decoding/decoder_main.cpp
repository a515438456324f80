// The confined picture decoder: decodes one picture file's bytes from standard input with the
// gdk-pixbuf loader named by its one argument and answers as gtk/decoding/decoder_answer.h says.
// The game starts it with its limits already set (memory, processor time, file size, open
// files); it loads its loader, takes away the file system and the network from itself, and only
// then reads the file. Every failure ends it with a nonzero exit code and no answer.
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "gtk/decoding/confinement.h"
#include "gtk/decoding/decoder_answer.h"
#include "gtk/decoding/picture_file_bytes.h"
#include "pictures/picture_header.h"

const int EXIT_DECODED = 0;
const int EXIT_NOT_DECODED = 1;
const int EXIT_BAD_CALL = 2;
const int EXIT_NOT_CONFINED = 3;
const size_t READ_CHUNK = 1 << 16;

// The whole of standard input, at most the game's bound on a file.
static bool ReadInput(std::vector<unsigned char>* bytes)
{
    size_t got = 0;
    while (true) {
        if (bytes->size() < got + READ_CHUNK) bytes->resize(got + READ_CHUNK);
        const ssize_t now = read(STDIN_FILENO, bytes->data() + got, READ_CHUNK);
        if (now == 0) break;
        if (now < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<size_t>(now);
        if (got > MAX_PICTURE_FILE_BYTES) return false;
    }
    bytes->resize(got);
    return true;
}

static bool WriteAll(const unsigned char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t now = write(STDOUT_FILENO, bytes, size);
        if (now < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += now;
        size -= static_cast<size_t>(now);
    }
    return true;
}

// The loaders that honour it stop before they allocate a picture beyond the limits.
static void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer tooLarge)
{
    if (!PictureSizeAllowed(width, height)) {
        *static_cast<bool*>(tooLarge) = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

// The header, then each row as red, green, blue and alpha.
static bool WriteAnswer(const GdkPixbuf* picture)
{
    const int width = gdk_pixbuf_get_width(picture);
    const int height = gdk_pixbuf_get_height(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    if (!PictureSizeAllowed(width, height) || gdk_pixbuf_get_bits_per_sample(picture) != 8 ||
        (channels != 3 && channels != 4) || gdk_pixbuf_get_colorspace(picture) != GDK_COLORSPACE_RGB) {
        return false;
    }
    unsigned char header[DECODER_ANSWER_HEADER_BYTES];
    WriteDecoderAnswerHeader(width, height, header);
    if (!WriteAll(header, sizeof header)) return false;
    const guint8* pixels = gdk_pixbuf_read_pixels(picture);
    const int rowstride = gdk_pixbuf_get_rowstride(picture);
    std::vector<unsigned char> row(static_cast<size_t>(width) * DECODER_BYTES_PER_PIXEL);
    for (int y = 0; y < height; ++y) {
        const guint8* from = pixels + static_cast<size_t>(y) * rowstride;
        for (int x = 0; x < width; ++x) {
            unsigned char* to = row.data() + static_cast<size_t>(x) * DECODER_BYTES_PER_PIXEL;
            to[0] = from[x * channels];
            to[1] = from[x * channels + 1];
            to[2] = from[x * channels + 2];
            to[3] = channels == 4 ? from[x * channels + 3] : 0xFF;
        }
        if (!WriteAll(row.data(), row.size())) return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 2 || !DecoderLoaderOffered(argv[1])) {
        return EXIT_BAD_CALL;
    }
    // Made first, so that its module and the libraries it needs are in memory before the
    // restriction takes the file system away.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(argv[1], nullptr);
    if (loader == nullptr) {
        return EXIT_NOT_DECODED;
    }
    if (!ConfineDecoder(getenv("TMPDIR"))) {
        return EXIT_NOT_CONFINED;
    }
    std::vector<unsigned char> bytes;
    if (!ReadInput(&bytes) || bytes.empty()) {
        return EXIT_NOT_DECODED;
    }
    bool tooLarge = false;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &tooLarge);
    const gboolean written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
    const gboolean closed = gdk_pixbuf_loader_close(loader, nullptr);
    const GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader);
    if (!written || !closed || tooLarge || picture == nullptr || !WriteAnswer(picture)) {
        return EXIT_NOT_DECODED;
    }
    return EXIT_DECODED;
}
