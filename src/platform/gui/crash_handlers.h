#pragma once
// Process-wide failure handling: a crash or an unhandled exception ends the process at once and
// quietly, without a core dump, a report or any output.

// Installs handlers for the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) that end the
// process with _exit(128 + signal).
void InstallCrashHandlers();
// The terminate handler: discards an exception in flight and aborts (which the SIGABRT handler
// turns into a quiet exit).
[[noreturn]] void TerminateHandler();
