// Set-up steps every triangle drawer shares (internal to raster/).
#pragma once

#include <cstdint>
#include <utility>

#include "raster/raster.h"

namespace raster_detail {

// Orders three vertices by screen y with the exchange sequence: 1-2, then 2-3 and start
// again, until neither exchanges. Vertices with equal y keep their input order, and
// every attribute moves with its vertex.
template <typename Vertex>
void orderByY(Vertex& v1, Vertex& v2, Vertex& v3) {
    for (;;) {
        if (screenY(v1.p) > screenY(v2.p)) std::swap(v1, v2);
        if (screenY(v2.p) > screenY(v3.p)) {
            std::swap(v2, v3);
            continue;
        }
        return;
    }
}

// A triangle whose three x or three y are all negative draws nothing.
template <typename Vertex>
bool offScreenLeftOrAbove(const Vertex& v1, const Vertex& v2, const Vertex& v3) {
    bool allLeft = screenX(v1.p) < 0 && screenX(v2.p) < 0 && screenX(v3.p) < 0;
    bool allAbove = screenY(v1.p) < 0 && screenY(v2.p) < 0 && screenY(v3.p) < 0;
    return allLeft || allAbove;
}

}  // namespace raster_detail
