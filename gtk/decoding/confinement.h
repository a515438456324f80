#pragma once
// What the decoder takes away from itself once its loader is in memory, before it reads a byte
// of the file: the file system beyond its private temporary folder (Landlock, where the kernel
// has it), and (seccomp) sockets, new processes, starting programs and reaching into other
// processes.

// False when the restriction could not be put in place; a kernel without Landlock is no failure.
bool ConfineDecoder(const char* temporaryFolder);
