#pragma once

namespace kite {

// Which log lines reach the terminal. Warnings ("Warning: ...") and errors ("Error: ...") always
// do; every other line is a detail, shown while the log is verbose. The log is verbose unless the
// program says otherwise (the game is quiet unless started with --verbose, so that a clean start
// prints a few lines). Notices are the few lines a quiet start prints.
class KTLogFilter {
public:
    KTLogFilter() = delete;

    static void setVerbose(bool verbose);
    static bool isVerbose();
    // Whether a formatted line (without the "Kite: " prefix) is printed.
    static bool shows(const char* text);
    // Prints "Kite: " and the formatted text as one line, verbose or not.
    static void notice(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace kite
