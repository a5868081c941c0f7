#pragma once

#include <QList>
#include <QMap>

namespace corvane::hmi {

class PressureDisplayBackend;

// Hands one poll's one-dimensional tactile map to a display model. The keys
// are positions in the hand's list of tactile sensors (0 for the first), not
// sensor ids: the GrapnelG3 gives its faces at keys 0 and 1; every other
// product keys 0 to 6 as thumb to back, missing keys as empty lists, other
// keys ignored. For the KaldorM3 the points of keys 0 to 5 are also counted
// as its total; the back is not part of its picture.
void feedTactileMap(PressureDisplayBackend& backend, const QMap<int, QList<int>>& map, int productType);

} // namespace corvane::hmi
