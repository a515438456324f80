#include "gtk/decoding/confinement.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The kernel's ruleset record as it has grown: the file system rights from version 1, the
// network's from 4, the scopes from 6. An older kernel takes the shorter record.
struct RulesetRecord {
    uint64_t handledFileAccess;
    uint64_t handledNetworkAccess;
    uint64_t scoped;
};

// Landlock's rights over files, by the version that brought the last of them (execute to make
// symbolic links in version 1, then refer, truncate, and device ioctl in version 5).
const uint64_t FILE_RIGHTS_VERSION_1 = (1ULL << 13) - 1;
const uint64_t FILE_RIGHTS_VERSION_2 = (1ULL << 14) - 1;
const uint64_t FILE_RIGHTS_VERSION_3 = (1ULL << 15) - 1;
const uint64_t FILE_RIGHTS_VERSION_5 = (1ULL << 16) - 1;
const uint64_t NETWORK_BIND_AND_CONNECT_TCP = 3;
const uint64_t SCOPE_ABSTRACT_SOCKETS_AND_SIGNALS = 3;
// In the private temporary folder: read, write, list, remove and make plain files.
const uint64_t TEMPORARY_FOLDER_RIGHTS = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
                                         LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                                         LANDLOCK_ACCESS_FS_MAKE_REG;

static uint64_t FileRightsOf(long version)
{
    if (version >= 5) return FILE_RIGHTS_VERSION_5;
    if (version >= 3) return FILE_RIGHTS_VERSION_3;
    if (version == 2) return FILE_RIGHTS_VERSION_2;
    return FILE_RIGHTS_VERSION_1;
}

static bool RestrictFileSystem(const char* temporaryFolder)
{
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version < 1) {
        // No Landlock in this kernel: seccomp and the limits still hold.
        return errno == ENOSYS || errno == EOPNOTSUPP;
    }
    RulesetRecord record = {FileRightsOf(version), NETWORK_BIND_AND_CONNECT_TCP, SCOPE_ABSTRACT_SOCKETS_AND_SIGNALS};
    size_t recordSize = offsetof(RulesetRecord, handledNetworkAccess);
    if (version >= 6) {
        recordSize = sizeof record;
    } else if (version >= 4) {
        recordSize = offsetof(RulesetRecord, scoped);
    }
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &record, recordSize, 0));
    if (ruleset < 0) {
        return false;
    }
    bool good = true;
    if (temporaryFolder != nullptr && *temporaryFolder != '\0') {
        struct landlock_path_beneath_attr beneath = {};
        beneath.allowed_access = TEMPORARY_FOLDER_RIGHTS & record.handledFileAccess;
        beneath.parent_fd = open(temporaryFolder, O_PATH | O_CLOEXEC | O_DIRECTORY);
        good = beneath.parent_fd >= 0 &&
               syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
        if (beneath.parent_fd >= 0) close(beneath.parent_fd);
    }
    good = good && syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    close(ruleset);
    return good;
}

// Calls that no picture loader makes: they answer "not permitted".
static const int DENIED_CALLS[] = {
    SCMP_SYS(socket),   SCMP_SYS(socketpair), SCMP_SYS(connect),          SCMP_SYS(bind),
    SCMP_SYS(listen),   SCMP_SYS(accept),     SCMP_SYS(accept4),          SCMP_SYS(execve),
    SCMP_SYS(execveat), SCMP_SYS(ptrace),     SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev),
};

static bool RestrictCalls()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) {
        return false;
    }
    bool good = true;
    for (int call : DENIED_CALLS) {
        good = good && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0) == 0;
    }
    // Threads, which the AV1 and HEVC decoders start, but no new process: a process would
    // outlive the decoder that the game kills. clone3's flags are out of a filter's reach, so it
    // is said to be missing, and the C library falls back on clone.
    good = good && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                                    SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)) == 0;
    good = good && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    good = good && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(fork), 0) == 0;
    good = good && seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(vfork), 0) == 0;
    good = good && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return good;
}

bool ConfineDecoder(const char* temporaryFolder)
{
    // Both restrictions need it, and it keeps a program it could start from gaining rights.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return false;
    }
    return RestrictFileSystem(temporaryFolder) && RestrictCalls();
}
