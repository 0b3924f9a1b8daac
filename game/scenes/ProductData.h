#ifndef ASHVALE_SCENES_PRODUCTDATA_H
#define ASHVALE_SCENES_PRODUCTDATA_H

namespace ashvale {

// What this product hands to the product family's shared menu code at start-up.
class ProductData {
public:
    // Stores the cross-promotion, faction and popup records in valeshare::SharedData.
    static void fillSharedData();
};

} // namespace ashvale

#endif
