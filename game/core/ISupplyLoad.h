#ifndef ASHVALE_CORE_ISUPPLYLOAD_H
#define ASHVALE_CORE_ISUPPLYLOAD_H

namespace ashvale {

// What the unit marker reads of a unit's supply component.
class ISupplyLoad {
public:
    virtual ~ISupplyLoad() = default;
    virtual int getCurrentSupplyLoad() = 0;
    virtual int getMaxSupplyLoad() = 0;
};

} // namespace ashvale

#endif
