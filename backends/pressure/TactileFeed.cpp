/*
 * Splits one poll's map of sensor lists into the regions a display model expects, with the
 * product's tactile kind choosing between two gripper faces and seven hand regions.
 */
#include "backends/pressure/TactileFeed.h"

#include "backends/pressure/PressureDisplayBackend.h"

#include "connection/ProductCatalog.h"

namespace corvane::hmi {

void feedTactileMap(PressureDisplayBackend& backend, const QMap<int, QList<int>>& map, int productType)
{
    const TactileKind tactile = productFacts(ProductType(uint8_t(productType))).tactile;
    if (tactile == TactileKind::GripperFaces) {
        backend.setGripperFaceData(map.value(0), map.value(1));
        return;
    }
    const QList<int> thumb = map.value(0);
    const QList<int> indexFinger = map.value(1);
    const QList<int> middle = map.value(2);
    const QList<int> ring = map.value(3);
    const QList<int> pinky = map.value(4);
    const QList<int> palm = map.value(5);
    backend.setRegionData(thumb, indexFinger, middle, ring, pinky, palm, map.value(6));
    if (tactile == TactileKind::RawMatrix) {
        // Taken from the same lists just handed over: six lists of 10 points give 60, whatever key
        // 6 holds.
        const auto total = thumb.size() + indexFinger.size() + middle.size() + ring.size() + pinky.size() + palm.size();
        backend.setKm3TotalPoints(static_cast<int>(total));
    }
}

} // namespace corvane::hmi
