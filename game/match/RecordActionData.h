#ifndef ASHVALE_MATCH_RECORDACTIONDATA_H
#define ASHVALE_MATCH_RECORDACTIONDATA_H

#include <cstdint>

namespace ashvale {

// One recorded action of a turn; saved as its eight int32 fields in this order.
struct RecordActionData {
    int32_t type = 0;
    // Unit ids; -1 none. For a created unit the passive field holds its template id.
    int32_t activeId = -1;
    int32_t passiveId = -1;
    // A player index as the type defines it; -1 none.
    int32_t player = -1;
    int32_t x = -1;
    int32_t y = -1;
    int32_t squadId = 0;
    int32_t aiState = 0;
};

} // namespace ashvale

#endif
