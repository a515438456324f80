/*
 * Opens the path once and checks the open descriptor with fstat, so the file judged is the file
 * read; every failure leaves the caller's vector empty.
 */
#include "gtk/decoding/picture_file_bytes.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ReadPictureFileBytes(const char* path, std::vector<unsigned char>* bytes)
{
    bytes->clear();
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    struct stat about;
    bool good = fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && about.st_size >= 0 &&
                static_cast<unsigned long long>(about.st_size) <= MAX_PICTURE_FILE_BYTES;
    if (good) {
        // Room for one byte more than fstat said shows a file that grew meanwhile: refused.
        bytes->resize(static_cast<size_t>(about.st_size) + 1);
        size_t got = 0;
        while (good && got < bytes->size()) {
            const ssize_t read_now = read(fd, bytes->data() + got, bytes->size() - got);
            if (read_now > 0) {
                got += static_cast<size_t>(read_now);
            } else if (read_now == 0) {
                // End of file before the size fstat gave is no failure: a file that shrank yields
                // the bytes read so far.
                break;
            } else if (errno != EINTR) {
                good = false;
            }
            // With 100 bytes reported the buffer holds 101, so a 101st byte read ends the loop as
            // a failure.
            if (got > static_cast<size_t>(about.st_size)) {
                good = false;
            }
        }
        bytes->resize(good ? got : 0);
    }
    close(fd);
    return good;
}
