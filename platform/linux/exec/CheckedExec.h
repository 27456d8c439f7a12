// Starts a program file as root exactly as it was checked: one look-up of its
// path, the check of its first bytes on the opened file, and a start of that
// same file, never through a shell. Plain C++ without Qt and safe between fork
// and exec (no allocation): the elevator's children and the starter that
// pkexec runs (vanta_runas) share it.
#pragma once

namespace platform::exec {

// Opens the file without following a link at its end and without blocking on
// a FIFO, and keeps it only when it is a regular file that begins as a
// program does (an ELF header or "#!"). Returns the descriptor, not closed on
// exec, or minus the error number: ENOEXEC for any other beginning, EACCES
// for what is no regular file.
int OpenProgram(const char* pszPath);

// Opens the file as OpenProgram does and starts that descriptor (fexecve).
// A file that the kernel refuses ends with ENOEXEC and is never handed to a
// shell. Returns the error number only when nothing was started.
int ExecProgram(const char* pszPath, char* const argv[], char* const envp[]);

} // namespace platform::exec
