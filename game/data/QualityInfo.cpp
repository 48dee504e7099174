/*
 * Ties the two weight members of QualityInfo to the JSON keys BaseRate and GrowRate.
 */
#include "game/data/QualityInfo.h"

#include "game/core/JsonRead.h"

namespace game {
namespace {

template <class Io, class R>
void Fields(Io& io, R& r) {
    io("BaseRate", r.BaseRate);
    io("GrowRate", r.GrowRate);
}

}  // namespace

REDOUBT_JSON_BINDING(QualityInfo)

}  // namespace game
