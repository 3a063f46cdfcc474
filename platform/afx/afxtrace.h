#pragma once
// Diagnostics of the window layer for developers, on standard error: programming faults such as a
// DDX binding to a missing control or a template that cannot be found. Never user data or secrets.

// Off unless the environment variable VODIDUVOR_TRACE_UI is set; faults are always written.
void AfxTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AfxTraceFault(const char* format, ...) __attribute__((format(printf, 1, 2)));
