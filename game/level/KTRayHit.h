#pragma once
// What a ray cast of the grid hit: the kind of face, and the face index a hit carries while
// the cast chooses among its hits.

namespace KTRayHit {
// Hit kinds of CastRayEx. Every hit of a vertical cast counts as the ground.
constexpr int Ground = 1;
constexpr int Wall = 2;
constexpr int Top = 3;
constexpr int Underside = 4;

// Face indexes: k >= 0 is the wall that ends at outline vertex k (from vertex k - 1, or from the
// last vertex for k = 0).
constexpr int GroundFace = 0;
constexpr int TopFace = -1;
constexpr int UndersideFace = -2;
}  // namespace KTRayHit
