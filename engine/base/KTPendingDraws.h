#ifndef KITE_BASE_KTPENDINGDRAWS_H
#define KITE_BASE_KTPENDINGDRAWS_H

namespace kite {

// Draws a renderer holds back to send to GL together. The renderer that queues them tells how
// to send them when it first queues one; GL state changes made below the renderer (the view's
// viewport and scissor box) send them first, so that they land under the state they were made in.
class KTPendingDraws {
public:
    using Flush = void (*)();

    static void setFlush(Flush flush) { s_flush = flush; }
    // Sends the held draws, if a renderer holds any.
    static void flush()
    {
        if (s_flush) {
            s_flush();
        }
    }

private:
    inline static Flush s_flush = nullptr;
};

} // namespace kite

#endif
