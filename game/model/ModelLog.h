#ifndef ASHVALE_MODEL_MODELLOG_H
#define ASHVALE_MODEL_MODELLOG_H

namespace ashvale {

// The match model's log: a line a call, written as printf writes. The game hands the lines to its
// own log (its filter keeps errors and warnings in a quiet start); the model alone, in a test or a
// tool, prints them on the standard output.
class ModelLog {
public:
    using Sink = void (*)(const char* line);

    static void write(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Null: the standard output.
    static void setSink(Sink sink);
};

} // namespace ashvale

#endif
