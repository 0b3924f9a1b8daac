#pragma once

// The framework's entry points that the engine calls. They are defined by the framework library,
// which links the engine in turn; declaring them here keeps the engine free of framework headers.
extern "C" {

// Starts the framework; only the first call in the process does anything.
void qvutil_framework_startup();
// Runs the framework's per-frame work: the queued functions, then the input and sound hooks.
void qvutil_process_framework_updates();
// Runs the tasks the framework's platform services queued for after the frame.
void qvutil_run_platform_main_queue();
// The test-suite hook, called right after the framework start.
void qvutil_run_testsuite();
}
