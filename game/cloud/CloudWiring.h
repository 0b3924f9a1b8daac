#ifndef ASHVALE_CLOUD_CLOUDWIRING_H
#define ASHVALE_CLOUD_CLOUDWIRING_H

namespace ashvale {

// Joins the cloud saves to the shell and the main menu (CloudLinks): their start and end, the
// settings popup and the offer to switch them on. Done when the program's objects are made, in
// every program linking this file; the application calls it too, which links it.
class CloudWiring {
public:
    static void install();
};

} // namespace ashvale

#endif
