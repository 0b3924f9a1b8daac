#pragma once

namespace kite {

class KTDevice {
public:
    // Screen density in dots per inch, computed on the first call and kept for the process.
    static int getDPI();
    // Keeps the screen saver and display sleep away while true.
    static void setKeepScreenOn(bool keepOn);
};

}  // namespace kite
